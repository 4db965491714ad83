/*
 * Draws the round statistics as bars, counts, ages and streaks, all through Render, which
 * recomputes everything from the recorder on each call. Opening the panel, choosing a valid window
 * and a newly recorded round while the panel is active each lead there. The chosen window limits
 * the counts and shares only; ages and streaks come from the statistics as a whole.
 */
#include "game/Zorel_StatisticsPanel.h"

#include <algorithm>
#include <string>

#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"
#include "game/ItemNames.h"
#include "game/Zorel_RoundRecorder.h"

namespace Zorel::Gameplay {

namespace {

template <class T>
T* At(const std::vector<T*>& list, size_t index)
{
    // A list shorter than the ten outcomes and an empty slot both give null, which callers skip.
    return index < list.size() ? list[index] : nullptr;
}

void SetText(Engine::UI::Text* label, const std::string& text)
{
    if (label != nullptr && label->text != text)
        label->text = text;
}

std::string SinceText(const std::optional<int64_t>& since, size_t kept)
{
    // No age means "-" while no round is kept at all, but "not seen" once rounds exist without
    // this number.
    if (!since)
        return kept == 0 ? "-" : "not seen";
    if (*since == 0)
        return "last round";
    return std::to_string(*since) + (*since == 1 ? " round ago" : " rounds ago");
}

std::string StreakText(const RoundStatistics& statistics)
{
    if (statistics.Rounds().empty())
        return "No results seen yet";
    const auto item = statistics.ItemStreak();
    const auto side = statistics.SideStreak();
    return "Current streaks: " + std::string(ItemDisplayName(item.winNo)) + " \u00d7" + std::to_string(item.length) +
           ", " + (side.winNo == 8 ? "veg side" : "non-veg side") + " \u00d7" + std::to_string(side.length);
}

} // namespace

void Zorel_StatisticsPanel::Awake() { Instance.Set(this); }

void Zorel_StatisticsPanel::OnDestroy() { Instance.ClearIf(this); }

void Zorel_StatisticsPanel::Start()
{
    // If no recorder is registered at this point, the panel gets no updates and redraws only on
    // opening or a window choice.
    if (auto* recorder = Zorel_RoundRecorder::Instance.Get())
        recorder->onRecorded += Engine::Bind(this, &Zorel_StatisticsPanel::OnRecorded);
}

void Zorel_StatisticsPanel::OpenStatistics()
{
    // Rounds recorded while the panel was hidden were not drawn, so it is redrawn before it is
    // shown.
    Render();
    if (StatisticsPanel != nullptr)
        StatisticsPanel->SetActive(true);
}

void Zorel_StatisticsPanel::CloseStatistics()
{
    if (StatisticsPanel != nullptr)
        StatisticsPanel->SetActive(false);
}

void Zorel_StatisticsPanel::ShowWindow(int rounds)
{
    if (std::find(kWindows.begin(), kWindows.end(), rounds) == kWindows.end())
        return;
    window = rounds;
    Render();
}

void Zorel_StatisticsPanel::OnRecorded()
{
    if (StatisticsPanel != nullptr && StatisticsPanel->activeSelf())
        Render();
}

void Zorel_StatisticsPanel::Render()
{
    static const RoundStatistics kNone;
    auto* recorder = Zorel_RoundRecorder::Instance.Get();
    const RoundStatistics& statistics = recorder != nullptr ? recorder->Statistics() : kNone;
    const auto counted = statistics.Over(static_cast<size_t>(window));
    const auto since = statistics.RoundsSince();
    // The floor of 1 avoids dividing by zero when nothing is counted. With a highest count of 8, a
    // count of 4 fills half its bar.
    const int most = std::max(1, *std::max_element(counted.counts.begin(), counted.counts.end()));
    for (size_t k = 0; k < RoundStatistics::kOutcomeCount; ++k) {
        const int count = counted.counts[k];
        if (auto* bar = At(statBars, k))
            bar->fillAmount = static_cast<float>(count) / static_cast<float>(most);
        const int rounds = static_cast<int>(counted.rounds);
        // Adding half the divisor rounds to the nearest percent: 1 of 8 gives (100 + 4) / 8 = 13.
        // Shares are rounded separately, so they need not add up to 100.
        const int percent = rounds == 0 ? 0 : (count * 100 + rounds / 2) / rounds;
        SetText(At(statCounts, k), std::to_string(count) + "  (" + std::to_string(percent) + "%)");
        SetText(At(statSince, k), SinceText(since[k], statistics.Rounds().size()));
    }
    const std::string last = "Last " + std::to_string(window) + " rounds";
    // With 12 rounds counted in a window of 50 this reads "Last 50 rounds: 12 seen so far".
    SetText(statisticsBasis, counted.rounds == static_cast<size_t>(window)
                                 ? last
                                 : last + ": " + std::to_string(counted.rounds) + " seen so far");
    SetText(statisticsStreaks, StreakText(statistics));
    for (size_t i = 0; i < windowTabs.size() && i < kWindows.size(); ++i) {
        if (windowTabs[i] != nullptr)
            windowTabs[i]->sprite = kWindows[i] == window ? "tab_on" : "tab_off";
    }
}

} // namespace Zorel::Gameplay
