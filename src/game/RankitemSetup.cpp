/*
 * Binds a leaderboard row to one entry of the panel's weekly or daily list. onUpdateItem picks the
 * list by the panel's isWeekly flag, RowAt checks the index, and the Show template fills the
 * labels and asks the panel to load the picture.
 */
#include "game/RankitemSetup.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"
#include "game/DisplayName.h"
#include "game/LeaderBoardScreen.h"

using Zorel::Gameplay::LeaderBoardScreen;

namespace {

// A template, so the weekly and daily lists may hold different row types. The pointer goes into
// the list itself and is valid until that list changes.
template <class Rows>
const typename Rows::value_type* RowAt(const Rows& rows, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= rows.size())
        return nullptr;
    return &rows[static_cast<size_t>(index)];
}

} // namespace

void RankitemSetup::onUpdateItem(int index)
{
    LeaderBoardScreen* panel = LeaderBoardScreen::instance.Get();
    if (panel == nullptr) {
        Engine::Log::Line("RankitemSetup: no leaderboard panel");
        return;
    }
    // The list may have been emptied or replaced since the view counted it.
    if (panel->isWeekly) {
        if (const auto* row = RowAt(panel->weeklyUsers, index))
            Show(*row, index);
    } else if (const auto* row = RowAt(panel->dailyUsers, index)) {
        Show(*row, index);
    }
}

template <class Row>
void RankitemSetup::Show(const Row& row, int index)
{
    if (Username != nullptr)
        Username->text = Zorel::UI::DisplayName(row.name, nameLength);
    if (winAmount != nullptr)
        winAmount->text = std::to_string(row.amount);
    // Index 0 shows as rank 1; widening before the addition keeps the largest int from
    // overflowing.
    if (UserRank != nullptr)
        UserRank->text = std::to_string(static_cast<long long>(index) + 1);
    if (auto* panel = LeaderBoardScreen::instance.Get())
        panel->SetImageFromURL(row.profile_pic, dp);
}

void RankitemSetup::RemapReferences(const Engine::CloneMap& map)
{
    dp = map(dp);
    winAmount = map(winAmount);
    Username = map(Username);
    UserRank = map(UserRank);
}
