/*
 * Exercises the writer that stores bets on a thread of its own and answers each one through a
 * callback. The fixture supplies a fresh database with forty players of 1000 coins; a test queues
 * bets with Place, collects the outcomes in Replies, and compares them with balances and with rows
 * read over a second connection. Start comes before the bets, and Stop or a wait for the replies
 * before the final checks. Two tests hold the database busy on purpose, so that bets pile up in
 * the queue.
 */
#include "backend/BetWriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "backend/PlayerStore.h"
#include "backend/support/ScratchDir.h"

namespace Backend {
namespace {

using namespace std::chrono_literals;

// One fixed time for all rows, so that no result depends on the clock.
constexpr int64_t kNow = 1'700'000'000'000;

// Serves as a member initializer, where an ASSERT cannot be used; the exception fails the test
// before its body runs on a null database.
std::unique_ptr<Database> OpenOrThrow(const std::string& file)
{
    std::string error;
    auto opened = Database::Open(file, &error);
    if (!opened)
        throw std::runtime_error(error);
    return opened;
}

// Replies collected from the writer's thread, waited for with a deadline.
class Replies {
public:
    // The callback holds a plain pointer to this object, so the object must live until its last
    // reply has run. The index tells the replies apart, since they arrive in the writer's order.
    BetWriter::Reply Collect(int index)
    {
        return [this, index](const BetOutcome& outcome) {
            std::lock_guard lock(mutex);
            outcomes.emplace_back(index, outcome);
            changed.notify_all();
        };
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        // The condition is checked before sleeping, so replies that came earlier count. The result
        // is false if 20 seconds pass first.
        return changed.wait_for(lock, 20s, [&] { return outcomes.size() >= count; });
    }
    std::vector<std::pair<int, BetOutcome>> Taken()
    {
        // Returns a copy made under the lock, so a test can walk through it while more replies
        // arrive.
        std::lock_guard lock(mutex);
        return outcomes;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, BetOutcome>> outcomes;
};

class BetWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kPlayers; ++i)
            ids.push_back(players.Ensure("p" + std::to_string(i), "Player", 1000, kNow)->id);
    }

    // Totals replace what the player had in the round; they are not added to it.
    PlacedBet Bet(int player, ItemTotals totals, int64_t round = 1) const
    {
        return PlacedBet{"4", round, ids[static_cast<size_t>(player)], totals, kNow};
    }
    int64_t Balance(int player) { return players.ById(ids[static_cast<size_t>(player)])->balance; }

    // What another connection to the file sees: only committed rows.
    int64_t StoredStake(int player, int64_t round = 1) const
    {
        SQLite::Database reader(dir.File("zorel.db"), SQLite::OPEN_READONLY);
        // SUM over no rows is null, which COALESCE turns into 0. An aggregate query yields one row
        // in either case, so the step's result needs no check.
        SQLite::Statement query(reader, "SELECT COALESCE(SUM(bat), 0) FROM bets WHERE player_id = ? AND round_no = ?");
        query.bind(1, ids[static_cast<size_t>(player)]);
        query.bind(2, round);
        query.executeStep();
        return query.getColumn(0).getInt64();
    }

    static constexpr int kPlayers = 40;
    // The order of these members matters: the database opens a file inside dir, and players refers
    // to the database, so they are built in this order and destroyed in reverse.
    BackendTest::ScratchDir dir;
    std::unique_ptr<Database> database = OpenOrThrow(dir.File("zorel.db"));
    PlayerStore players{*database};
    std::vector<int64_t> ids;
};

TEST_F(BetWriterTest, BetsFromManyThreadsAreStoredOnceAndAnsweredAfterTheirCommit)
{
    BetWriter writer(*database);
    writer.Start();
    Replies replies;
    // Each reply checks from a second connection that its bet is already
    // committed: an answer must never claim a bet a crash could lose.
    std::atomic<int> unseen{0};
    constexpr int kThreads = 4;
    constexpr int kRaises = 5;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int raise = 1; raise <= kRaises; ++raise) {
                // Thread 0 takes players 0, 4, 8 and so on, thread 1 takes 1, 5, 9. A player's
                // raises thus come from one thread in rising order, 10 to 50, and the final total
                // is known.
                for (int player = t; player < kPlayers; player += kThreads) {
                    const int64_t stake = 10 * raise;
                    auto collect = replies.Collect(player);
                    // Player, stake and collect are captured by value because the loop has moved
                    // on by the time the reply runs. The stored stake may already be higher, when
                    // a later raise shared the commit, so only a lower one counts as unseen.
                    writer.Place(Bet(player, {stake, 0, 0, 0, 0, 0, 0, 0}),
                                 [&, player, stake, collect](const BetOutcome& outcome) {
                                     if (StoredStake(player) < stake)
                                         ++unseen;
                                     collect(outcome);
                                 });
                }
            }
        });
    }
    for (auto& sender : senders)
        sender.join();
    ASSERT_TRUE(replies.WaitFor(static_cast<size_t>(kPlayers * kRaises)));
    EXPECT_EQ(unseen.load(), 0);
    for (const auto& [player, outcome] : replies.Taken())
        EXPECT_TRUE(outcome.accepted) << player << ": " << outcome.message;
    // The totals are the player's totals for the round: raised five times
    // to 50, charged 50 once.
    for (int player = 0; player < kPlayers; ++player) {
        EXPECT_EQ(StoredStake(player), 50) << player;
        EXPECT_EQ(Balance(player), 950) << player;
    }
    writer.Stop();
    // Counts accepted messages and not rows: 40 players * 5 raises = 200, although each player has
    // a single stake of 50.
    EXPECT_EQ(writer.Stored().bets, static_cast<uint64_t>(kPlayers * kRaises));
}

TEST_F(BetWriterTest, BetsThatQueueWhileTheDatabaseIsBusyShareOneCommit)
{
    BetWriter writer(*database);
    writer.Start();
    Replies replies;
    std::mutex gate;
    // Locked before the busy thread starts, so that thread stops at the gate inside Run and keeps
    // the database until the unlock below.
    std::unique_lock closed(gate);
    std::atomic<bool> holding{false};
    // Another user of the database holds it while the bets come in.
    std::thread busy([&] {
        database->Run("busy", [&](SQLite::Database&) {
            holding = true;
            std::lock_guard wait(gate);
            return true;
        });
    });
    // Without this wait, the bets could be stored before the database is held, and the test would
    // not show any queueing.
    while (!holding)
        std::this_thread::yield();
    for (int player = 0; player < kPlayers; ++player)
        writer.Place(Bet(player, {0, 0, 0, 0, 0, 0, 0, 10}), replies.Collect(player));
    closed.unlock();
    busy.join();
    ASSERT_TRUE(replies.WaitFor(kPlayers));
    writer.Flush();
    const auto counts = writer.Stored();
    // The writer may have taken the first few before it found the database
    // busy; the rest queued behind them and went in one more commit.
    EXPECT_LE(counts.batches, 2u);
    // With at most two commits for 40 bets, the larger one must hold at least 20.
    EXPECT_GE(counts.largestBatch, static_cast<size_t>(kPlayers / 2));
}

TEST_F(BetWriterTest, ABetThatCannotBeStoredFailsAloneAndRefusalsCarryTheBalance)
{
    // A storage failure for one player's row only.
    database->Run("trigger", [&](SQLite::Database& db) {
        // ABORT undoes just the failing insert and leaves the surrounding transaction open, so the
        // bets of the other players can still be committed with it.
        db.exec("CREATE TRIGGER refuse_p3 BEFORE INSERT ON bets WHEN NEW.player_id = " + std::to_string(ids[3]) +
                " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        return true;
    });
    BetWriter writer(*database);
    Replies replies;
    std::mutex gate;
    std::unique_lock closed(gate);
    std::atomic<bool> holding{false};
    writer.Start();
    std::thread busy([&] {
        database->Run("busy", [&](SQLite::Database&) {
            holding = true;
            std::lock_guard wait(gate);
            return true;
        });
    });
    while (!holding)
        std::this_thread::yield();
    // Players 0 to 5 bet 100 each, and the trigger stops player 3. Player 6 asks for 1001 out of
    // 1000, and player 7 is refused by the caller, so 6 + 1 + 1 = 8 replies are due.
    for (int player = 0; player < 6; ++player)
        writer.Place(Bet(player, {100, 0, 0, 0, 0, 0, 0, 0}), replies.Collect(player));
    writer.Place(Bet(6, {0, 0, 0, 0, 0, 0, 0, 1001}), replies.Collect(6));
    writer.Refuse(ids[7], "Betting is closed for this round", replies.Collect(7));
    closed.unlock();
    busy.join();
    ASSERT_TRUE(replies.WaitFor(8));
    for (const auto& [player, outcome] : replies.Taken()) {
        SCOPED_TRACE(player);
        if (player < 6 && player != 3) {
            EXPECT_TRUE(outcome.accepted);
            EXPECT_EQ(outcome.balance, 900);
            EXPECT_EQ(StoredStake(player), 100);
        } else if (player == 3) {
            EXPECT_FALSE(outcome.accepted);
            EXPECT_EQ(outcome.message, "Bets could not be stored");
            // Read from the store, to show that the coins were not taken for a bet that failed to
            // be stored.
            EXPECT_EQ(Balance(3), 1000);
        } else if (player == 6) {
            EXPECT_FALSE(outcome.accepted);
            EXPECT_EQ(outcome.balance, 1000);
        } else {
            EXPECT_FALSE(outcome.accepted);
            EXPECT_EQ(outcome.message, "Betting is closed for this round");
            EXPECT_EQ(outcome.balance, 1000);
        }
    }
}

TEST_F(BetWriterTest, FlushWaitsForEveryBetQueuedBeforeItAndStopAnswersTheRest)
{
    BetWriter writer(*database);
    writer.Start();
    Replies replies;
    for (int player = 0; player < kPlayers; ++player)
        writer.Place(Bet(player, {10, 0, 0, 0, 0, 0, 0, 0}), replies.Collect(player));
    writer.Flush();
    // No wait is needed before this count: Flush returns only after the replies of the queued bets
    // have run, not merely their commits.
    EXPECT_EQ(replies.Taken().size(), static_cast<size_t>(kPlayers));
    for (int player = 0; player < kPlayers; ++player)
        writer.Place(Bet(player, {20, 0, 0, 0, 0, 0, 0, 0}), replies.Collect(player));
    // Called without a Flush, so the bets still in the queue must be stored and answered by Stop
    // itself: 40 + 40 = 80 replies.
    writer.Stop();
    EXPECT_EQ(replies.Taken().size(), static_cast<size_t>(2 * kPlayers));
    // After the stop a bet is stored on the caller's thread, answered at once.
    writer.Place(Bet(0, {30, 0, 0, 0, 0, 0, 0, 0}), replies.Collect(0));
    EXPECT_EQ(replies.Taken().size(), static_cast<size_t>(2 * kPlayers + 1));
    // The late bet raised the same row from 10 through 20 to 30, so totals go on replacing each
    // other after the stop.
    EXPECT_EQ(StoredStake(0), 30);
}

} // namespace
} // namespace Backend
