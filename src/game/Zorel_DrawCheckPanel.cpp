/*
 * Shows the results of the draw checks kept by the round recorder in three places: the badge, the
 * marks on the history strip and the detail panel. Start subscribes to the recorder's events; a
 * result updates the badge at once and the marks after a delay, while a new record redraws the
 * panel if it is open. Each redraw reads the checks again for the current game id, so the class
 * itself keeps only the picked position and the newest round on the strip. The buttons and the
 * recorder event all end in Render, which fills the whole panel.
 */
#include "game/Zorel_DrawCheckPanel.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ItemNames.h"
#include "game/Zorel_RoundRecorder.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "state/PrefKeys.h"

namespace Zorel::Gameplay {

namespace {

constexpr Engine::Color kVerified{0.08f, 0.52f, 0.2f, 1.0f};
constexpr Engine::Color kFailed{0.82f, 0.1f, 0.1f, 1.0f};
constexpr Engine::Color kPlain{0.357f, 0.204f, 0.082f, 1.0f};

void SetText(Engine::UI::Text* label, const std::string& text, Engine::Color color = kPlain)
{
    if (label == nullptr)
        return;
    label->text = text;
    label->color = color;
}

// Touches the object only when its state really changes, so repeated redraws do not switch it
// again. Null objects are skipped, which lets a scene leave parts out.
void SetActive(Engine::GameObject* object, bool active)
{
    if (object != nullptr && object->activeSelf() != active)
        object->SetActive(active);
}

// 64 hex digits on two lines of 32, so they fit the panel.
std::string TwoLines(const std::string& hex)
{
    // Shorter text, such as a cut-off value, stays on one line and is shown as it is.
    if (hex.size() <= 32)
        return hex;
    return hex.substr(0, 32) + "\n" + hex.substr(32);
}

// The check worked out as a player repeats it with sha256sum and shell
// arithmetic (README.md, "Verifiable draws").
std::string DrawSteps(const DrawCheck& check)
{
    // Without a draw, or with a weight list that is not ten long, there is no roll range to work
    // out, so one sentence replaces the steps.
    if (check.drawn < 0 || check.drawWeights.size() != 10)
        return "There is no draw to work out for this round.";
    uint32_t value = 0;
    const auto* begin = check.attemptHex.data();
    // Base 16 parsing takes bare digits; the 0x in step 3 is added for display only. If nothing
    // can be parsed, value stays 0.
    std::from_chars(begin, begin + check.attemptHex.size(), value, 16);
    int64_t total = 0;
    int64_t low = 0;
    // Each item owns as many consecutive rolls as its weight, in index order. With weights
    // starting 5, 3, 2 and item 2 drawn, low is 5 + 3 = 8 and high is 8 + 2 - 1 = 9, so rolls 8-9
    // belong to it. The total runs over all ten weights because it is the modulus in step 4.
    for (size_t k = 0; k < check.drawWeights.size(); ++k) {
        if (static_cast<int>(k) < check.drawn)
            low += check.drawWeights[k];
        total += check.drawWeights[k];
    }
    const int64_t high = low + check.drawWeights[static_cast<size_t>(check.drawn)] - 1;
    const std::string name(ItemDisplayName(check.drawn));
    const std::string message = "SEED:" + std::to_string(check.round) + ":" + std::to_string(check.attempt);
    return "Check it yourself (SEED is the seed above):\n"
           "1. printf %s SEED | sha256sum  = the commitment\n"
           "2. printf %s " +
           message + " | sha256sum  starts " + check.attemptHex +
           "\n"
           "3. 0x" +
           check.attemptHex + " = " + std::to_string(value) + ", below " +
           std::to_string(DrawRule::RollLimit(static_cast<uint64_t>(total))) +
           "\n"
           "4. " +
           std::to_string(value) + " mod " + std::to_string(total) + " = roll " + std::to_string(check.roll) +
           "\n"
           "5. rolls " +
           std::to_string(low) + "-" + std::to_string(high) + " are " + name + ": the draw is " + name;
}

} // namespace

void Zorel_DrawCheckPanel::Awake() { Instance.Set(this); }

void Zorel_DrawCheckPanel::OnDestroy() { Instance.ClearIf(this); }

void Zorel_DrawCheckPanel::Start()
{
    // No round is known yet: stripNewestRound is still 0, so ShowMarks hides all marks.
    SetActive(drawCheckBadge, false);
    ShowMarks();
    if (auto* recorder = Zorel_RoundRecorder::Instance.Get()) {
        recorder->onResult += Engine::Bind(this, &Zorel_DrawCheckPanel::OnResult);
        recorder->onJoined += Engine::Bind(this, &Zorel_DrawCheckPanel::OnJoined);
        recorder->onRecorded += Engine::Bind(this, &Zorel_DrawCheckPanel::OnRecorded);
    }
}

void Zorel_DrawCheckPanel::OpenDrawCheck()
{
    // Goes back to the newest check on each opening, and renders before the panel is shown so that
    // old content does not appear.
    selected = 0;
    Render();
    SetActive(DrawCheckPanel, true);
}

void Zorel_DrawCheckPanel::CloseDrawCheck() { SetActive(DrawCheckPanel, false); }

void Zorel_DrawCheckPanel::ShowCheck(int index)
{
    // The sign is tested before the cast. The upper limit is the number of checks for the current
    // game id, so an index without a check leaves the selection alone.
    if (index < 0 || static_cast<size_t>(index) >= RecentChecks().size())
        return;
    selected = static_cast<size_t>(index);
    Render();
}

// ---- Following the rounds --------------------------------------------------------------

void Zorel_DrawCheckPanel::OnResult(int64_t round)
{
    // The badge can change at once, but the marks must wait: moved now, they would sit beside the
    // previous results until the strip is redrawn.
    ShowBadge(round);
    // The strip shows this result once the result handler redraws it.
    StartCoroutine(MarkStripAfter(Zorel_RoundWinningHandler::historyDelaySeconds, round));
}

void Zorel_DrawCheckPanel::OnJoined()
{
    // The snapshot's strip ends with the round before the one it names.
    if (auto* recorder = Zorel_RoundRecorder::Instance.Get())
        StartCoroutine(MarkStripAfter(Zorel_RoundWinningHandler::snapshotDelaySeconds, recorder->CurrentRound() - 1));
}

void Zorel_DrawCheckPanel::OnRecorded()
{
    // A closed panel needs no work, since OpenDrawCheck renders it anyway.
    if (DrawCheckPanel != nullptr && DrawCheckPanel->activeSelf())
        Render();
}

Engine::Routine Zorel_DrawCheckPanel::MarkStripAfter(double seconds, int64_t newestRound)
{
    // The round is fixed by the caller before the wait, so a round that starts meanwhile does not
    // shift the marks.
    co_await Engine::WaitForSeconds(seconds);
    stripNewestRound = newestRound;
    ShowMarks();
}

void Zorel_DrawCheckPanel::ShowBadge(int64_t round)
{
    auto* recorder = Zorel_RoundRecorder::Instance.Get();
    const DrawCheck* check = recorder != nullptr
                                 ? recorder->Draws().CheckOf(Engine::PlayerPrefs::GetString(PrefKeys::GameId), round)
                                 : nullptr;
    // No check for this round, or no recorder: the badge is hidden so that the verdict of an
    // earlier round does not stay up.
    if (check == nullptr) {
        SetActive(drawCheckBadge, false);
        return;
    }
    const bool verified = DrawVerifier::IsVerified(*check);
    SetText(drawCheckBadgeText, verified ? "\u2713 Fair draw verified" : "\u2717 Draw NOT verified",
            verified ? kVerified : kFailed);
    SetActive(drawCheckBadge, true);
}

void Zorel_DrawCheckPanel::ShowMarks()
{
    auto* recorder = Zorel_RoundRecorder::Instance.Get();
    const std::string gameId = Engine::PlayerPrefs::GetString(PrefKeys::GameId);
    for (size_t slot = 0; slot < drawMarks.size(); ++slot) {
        Engine::UI::Image* mark = drawMarks[slot];
        if (mark == nullptr)
            continue;
        // Slots count back from the newest round: with 120 in slot 0, slot 3 stands for round 117.
        // While stripNewestRound is 0 nothing is looked up and the marks stay hidden.
        const int64_t round = stripNewestRound - static_cast<int64_t>(slot);
        const DrawCheck* check =
            recorder != nullptr && stripNewestRound > 0 ? recorder->Draws().CheckOf(gameId, round) : nullptr;
        if (check != nullptr)
            mark->sprite = DrawVerifier::IsVerified(*check) ? "mark_verified" : "mark_failed";
        SetActive(mark->gameObject(), check != nullptr);
    }
}

// ---- The panel -------------------------------------------------------------------------------

std::vector<DrawCheck> Zorel_DrawCheckPanel::RecentChecks() const
{
    std::vector<DrawCheck> recent;
    auto* recorder = Zorel_RoundRecorder::Instance.Get();
    if (recorder == nullptr)
        return recent;
    const std::string gameId = Engine::PlayerPrefs::GetString(PrefKeys::GameId);
    const auto& checks = recorder->Draws().Checks();
    // Walked from the back so that the last stored check comes first and gets index 0. The result
    // holds copies, filtered to the current game id.
    for (auto it = checks.rbegin(); it != checks.rend(); ++it) {
        if (it->gameId == gameId)
            recent.push_back(*it);
    }
    return recent;
}

void Zorel_DrawCheckPanel::Render()
{
    const auto checks = RecentChecks();
    // The summary counts all checks of this game id, including those beyond the picker's buttons.
    const auto failed =
        std::count_if(checks.begin(), checks.end(), [](const DrawCheck& c) { return !DrawVerifier::IsVerified(c); });
    auto* recorder = Zorel_RoundRecorder::Instance.Get();
    if (checks.empty()) {
        // The message about a server without commitments needs a known round; before that it is
        // too early to tell, and the general text is shown.
        SetText(drawCheckSummary,
                recorder != nullptr && !recorder->ServerCommits() && recorder->CurrentRound() > 0
                    ? "This server does not commit to its draws:\nthere is nothing to check."
                    : "No round checked yet. Rounds this device\nsees open are checked at their result.");
    } else if (failed == 0) {
        SetText(drawCheckSummary,
                std::to_string(checks.size()) + (checks.size() == 1 ? " round" : " rounds") +
                    " checked: every draw verified",
                kVerified);
    } else {
        SetText(drawCheckSummary,
                std::to_string(failed) + " of " + std::to_string(checks.size()) + " rounds NOT verified", kFailed);
    }
    for (size_t i = 0; i < checkButtons.size(); ++i) {
        // Buttons without a check, or past the pickable number, are hidden; those without a check
        // also skip the labelling below, which reads checks[i].
        SetActive(checkButtons[i], i < checks.size() && i < kPickableChecks);
        if (i >= checks.size())
            continue;
        // Uses the same clamp as the details further down, so the lit tab and the shown round
        // agree. The subtraction cannot wrap here, because reaching this line means checks is not
        // empty.
        if (auto* tab = checkButtons[i] != nullptr ? checkButtons[i]->GetComponent<Engine::UI::Image>() : nullptr)
            tab->sprite = i == std::min(selected, checks.size() - 1) ? "tab_on" : "tab_off";
        if (i < checkButtonTexts.size()) {
            const bool verified = DrawVerifier::IsVerified(checks[i]);
            SetText(checkButtonTexts[i], "#" + std::to_string(checks[i].round) + (verified ? " \u2713" : " \u2717"),
                    verified ? kVerified : kFailed);
        }
    }
    SetActive(drawCheckDetails, !checks.empty());
    // Must come before the clamp: with no checks, size() - 1 would wrap around to a huge index.
    if (checks.empty())
        return;
    // The list can be shorter than at the last pick, for example after the game id changed:
    // position 4 with three checks becomes 2.
    selected = std::min(selected, checks.size() - 1);
    const DrawCheck& check = checks[selected];
    const bool verified = DrawVerifier::IsVerified(check);
    SetText(drawCheckRound, "Round " + std::to_string(check.round));
    SetText(drawCheckVerdict, verified ? "\u2713 Verified" : "\u2717 NOT verified", verified ? kVerified : kFailed);
    SetText(drawCheckCommitment,
            "Commitment, sent before betting opened:\n" +
                (check.serverSeedHash.empty() ? std::string("(unreadable)") : TwoLines(check.serverSeedHash)));
    SetText(drawCheckSeed, "Seed, revealed with the result:\n" +
                               (check.serverSeed.empty() ? std::string("(not revealed)") : TwoLines(check.serverSeed)));
    SetText(drawCheckDraw, DrawSteps(check));
    SetText(drawCheckReason, check.reason, verified ? kPlain : kFailed);
}

} // namespace Zorel::Gameplay
