/*
 * Holds the rounds of all players in one list in the order they were added. Add is the way in: it
 * removes the entry it replaces, appends the new one at the back and trims, so a round added again
 * counts as the newest. Load passes stored entries through Add in their saved order, which
 * restores both the order and the bounds.
 */
#include "game/MyRounds.h"

#include <algorithm>

#include "engine/json/Json.h"

namespace Zorel::Gameplay {

namespace {

// The stored form (preference "MyRounds").
struct StoredRounds {
    std::vector<MyRound> rounds;
};
BOOST_DESCRIBE_STRUCT(StoredRounds, (), (rounds))

constexpr size_t kItems = 8;

} // namespace

void MyRounds::Add(MyRound round)
{
    // A layout of the wrong size is dropped but the round stays, and then reads as one whose
    // layout is unknown.
    if (!round.bets.empty() && round.bets.size() != kItems)
        round.bets.clear();
    std::erase_if(rounds, [&](const MyRound& r) {
        return r.userId == round.userId && r.gameId == round.gameId && r.round == round.round;
    });
    // Copied first, because the move on the next line may empty the id that Trim needs.
    const std::string userId = round.userId;
    rounds.push_back(std::move(round));
    Trim(userId);
}

void MyRounds::Trim(std::string_view userId)
{
    const auto mine = std::count_if(rounds.begin(), rounds.end(), [&](const MyRound& r) { return r.userId == userId; });
    // Signed on purpose: 48 rounds give -2 and erase nothing, 52 give 2 and the two oldest go.
    auto extra = mine - static_cast<std::ptrdiff_t>(kKeptPerPlayer);
    for (auto it = rounds.begin(); it != rounds.end() && extra > 0;) {
        if (it->userId == userId) {
            it = rounds.erase(it);
            --extra;
        } else {
            ++it;
        }
    }
    if (rounds.size() > kKeptInAll)
        rounds.erase(rounds.begin(), rounds.begin() + static_cast<std::ptrdiff_t>(rounds.size() - kKeptInAll));
}

std::vector<MyRound> MyRounds::Of(std::string_view userId) const
{
    std::vector<MyRound> mine;
    for (auto it = rounds.rbegin(); it != rounds.rend(); ++it) {
        if (it->userId == userId)
            mine.push_back(*it);
    }
    return mine;
}

std::string MyRounds::Save() const { return Engine::Json::Write(StoredRounds{rounds}); }

void MyRounds::Load(std::string_view text)
{
    rounds.clear();
    auto stored = Engine::Json::Read<StoredRounds>(text, Engine::Json::ReadMode::Plain);
    if (!stored)
        return;
    for (MyRound& round : stored->rounds)
        Add(std::move(round));
}

int64_t MyRounds::Total(const std::vector<int64_t>& bets)
{
    if (bets.size() != kItems)
        return 0;
    int64_t total = 0;
    for (int64_t bet : bets)
        total += std::max<int64_t>(bet, 0);
    return total;
}

} // namespace Zorel::Gameplay
