/*
 * Runs the stores against a real SQLite file in a scratch directory and follows the coins through
 * bets, settlements, orders, withdrawals and the safe. The fixture opens one Database per test and
 * creates two players with 1000 coins each; the stores work on that same Database, so what one
 * writes to a balance is read back through PlayerStore. Time is passed in as an argument, which
 * lets expiry be tested without waiting. The last two tests do without the fixture: one covers
 * password and one-time-code hashing, the other opens a database file with an older table layout.
 */
#include <stdexcept>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include "backend/AccountStore.h"
#include "backend/Credentials.h"
#include "backend/Database.h"
#include "backend/PlayerStore.h"
#include "backend/RoundStore.h"
#include "backend/ShopStore.h"
#include "backend/support/ScratchDir.h"

namespace Backend {
namespace {

// Milliseconds. Handed to the stores as the current time, so a test reaches an expiry by adding to
// it and an earlier day by subtracting.
constexpr int64_t kNow = 1'700'000'000'000;

class StoreTest : public ::testing::Test {
protected:
    // Throws because the gtest ASSERT macros need a function returning void, and this one runs in
    // a member initializer. The exception carries the text from Database::Open into the test
    // failure.
    static std::unique_ptr<Database> OpenOrThrow(const std::string& file)
    {
        std::string error;
        auto opened = Database::Open(file, &error);
        if (!opened)
            throw std::runtime_error(error);
        return opened;
    }

    void SetUp() override
    {
        // The third argument is the starting balance, the 1000 coins that the expected balances
        // below are counted from.
        alice = players.Ensure("alice", "Alice", 1000, kNow)->id;
        bob = players.Ensure("bob", "Bob", 1000, kNow)->id;
    }

    // Reads the player afresh, so it sees what another store has just written. The id must exist,
    // as the result is dereferenced unchecked.
    int64_t Balance(int64_t id) { return players.ById(id)->balance; }

    // Declaration order matters: the database file needs the directory, and both stores need the
    // open database. Destruction runs backwards, so the stores go first and the directory last.
    BackendTest::ScratchDir dir;
    std::unique_ptr<Database> database = OpenOrThrow(dir.File("zorel.db"));
    PlayerStore players{*database};
    RoundStore rounds{*database};
    int64_t alice = 0;
    int64_t bob = 0;
};

TEST_F(StoreTest, TotalsReplaceEarlierTotalsSoAResendIsChargedOnceAndNothingIsRefunded)
{
    // The steps run in order against one round, each starting from what the previous one left.
    // Raising the last item from 50 to 250 costs 200, so 850 becomes 650. With 350 staked by then,
    // 650 + 350 = 1000 is the most that could be covered, and 1001 is refused whole. The final row
    // stakes 450 in all against the 350 accepted, so it costs 100 despite the zeros sent in
    // between.
    const struct {
        ItemTotals totals;
        bool accepted;
        int64_t balance;
    } steps[] = {
        {{100, 0, 0, 0, 0, 0, 0, 50}, true, 850},  // first send: 150
        {{100, 0, 0, 0, 0, 0, 0, 50}, true, 850},  // the same totals again: nothing more
        {{100, 0, 0, 0, 0, 0, 0, 250}, true, 650}, // raised: only the difference
        {{0, 0, 0, 0, 0, 0, 0, 100}, true, 650},   // lowered: the accepted bets stay
        {{0, 0, 0, 0, 0, 0, 0, 1001}, false, 650}, // beyond balance + stake: refused
        {{0, 0, 0, 0, 0, 0, 0, 0}, true, 650},     // zeros from a client that lost its record
        {{200, 0, 0, 0, 0, 0, 0, 250}, true, 550}, // a later chip still counts
    };
    for (const auto& step : steps) {
        const BetOutcome outcome = rounds.PlaceBets("4", 1, alice, step.totals, kNow);
        EXPECT_EQ(outcome.accepted, step.accepted);
        EXPECT_EQ(outcome.balance, step.balance);
        // The stored balance is checked as well as the reported one, so an outcome that was
        // computed but not written would show.
        EXPECT_EQ(Balance(alice), step.balance);
    }
}

TEST_F(StoreTest, SettlingPaysEachBetOnceAndListsHighestWinFirst)
{
    ASSERT_TRUE(rounds.PlaceBets("4", 3, alice, {100, 0, 0, 0, 0, 0, 0, 0}, kNow).accepted);
    ASSERT_TRUE(rounds.PlaceBets("4", 3, bob, {0, 0, 0, 0, 0, 0, 0, 10}, kNow).accepted);
    // Same round number under "5": this bet must stay out of the settlement of "4" below, though
    // its 50 coins have left Bob's balance.
    ASSERT_TRUE(rounds.PlaceBets("5", 3, bob, {50, 0, 0, 0, 0, 0, 0, 0}, kNow).accepted);
    auto settled = rounds.Settle("4", 3, 0, kNow);
    ASSERT_TRUE(settled);
    // Two entries, not three, as only bets under "4" are settled. Stopping here on another size
    // keeps the indexing below in range.
    ASSERT_EQ(settled->size(), 2u);
    EXPECT_EQ((*settled)[0].userKey, "alice");
    EXPECT_EQ((*settled)[0].bat, 100);
    EXPECT_EQ((*settled)[0].win, 500);
    // The winning item pays five times its stake: 1000 - 100 + 500.
    EXPECT_EQ((*settled)[0].balance, 1400);
    EXPECT_EQ((*settled)[1].userKey, "bob");
    EXPECT_EQ((*settled)[1].win, 0);
    // 1000 - 10 - 50: the balance includes the still open bet under "5".
    EXPECT_EQ((*settled)[1].balance, 940);
    // A second settlement of the same round pays nothing more.
    ASSERT_TRUE(rounds.Settle("4", 3, 0, kNow));
    EXPECT_EQ(Balance(alice), 1400);
    // One entry although the round was settled twice.
    EXPECT_EQ(rounds.History("4", 9), std::vector<int>{0});
    // The whole payout of 500 counts, without taking off the 100 staked, and the second settlement
    // added nothing.
    EXPECT_EQ(rounds.WinsOf("4", alice, Period::Day, kNow), 500);
    EXPECT_EQ(rounds.WinsOf("5", alice, Period::Day, kNow), 0);
}

TEST_F(StoreTest, BetsOfARoundThatNeverEndedAreRefunded)
{
    ASSERT_TRUE(rounds.PlaceBets("4", 9, alice, {0, 300, 0, 0, 0, 0, 0, 0}, kNow).accepted);
    ASSERT_TRUE(rounds.PlaceBets("5", 9, bob, {0, 0, 0, 0, 0, 0, 0, 20}, kNow).accepted);
    // One open bet under "4" and one under "5", so the refund isn't limited to one of them.
    EXPECT_EQ(rounds.RefundOpenBets(), 2);
    EXPECT_EQ(Balance(alice), 1000);
    EXPECT_EQ(Balance(bob), 1000);
    EXPECT_EQ(rounds.RefundOpenBets(), 0);
    // Item 1 is the one Alice had 300 on. The list must be empty even so, or a refunded bet could
    // still win.
    auto settled = rounds.Settle("4", 9, 1, kNow);
    ASSERT_TRUE(settled);
    EXPECT_TRUE(settled->empty());
    EXPECT_EQ(Balance(alice), 1000);
}

TEST_F(StoreTest, BoardsSumWinsPerPeriod)
{
    constexpr int64_t kDay = 86'400'000;
    // Bet and settlement both carry the earlier time, so this win falls outside the current day
    // and week.
    ASSERT_TRUE(rounds.PlaceBets("4", 1, alice, {100, 0, 0, 0, 0, 0, 0, 0}, kNow - 8 * kDay).accepted);
    ASSERT_TRUE(rounds.Settle("4", 1, 0, kNow - 8 * kDay));
    ASSERT_TRUE(rounds.PlaceBets("4", 2, bob, {10, 0, 0, 0, 0, 0, 0, 0}, kNow).accepted);
    ASSERT_TRUE(rounds.Settle("4", 2, 0, kNow));
    auto daily = rounds.Board("4", Period::Day, kNow, 10);
    ASSERT_EQ(daily.size(), 1u);
    EXPECT_EQ(daily[0].userKey, "bob");
    // 10 staked at five times. Alice's larger win of 500 is eight days old and must not appear.
    EXPECT_EQ(daily[0].amount, 50);
    // kNow is a Tuesday; eight days back is the Monday of the week before.
    auto lastWeek = rounds.Board("4", Period::Week, kNow, 10, 1);
    // The trailing 1 asks for the week before the one holding kNow; the call further down leaves
    // it out and gets the current week.
    ASSERT_EQ(lastWeek.size(), 1u);
    EXPECT_EQ(lastWeek[0].userKey, "alice");
    EXPECT_EQ(lastWeek[0].amount, 500);
    EXPECT_EQ(rounds.Board("4", Period::Week, kNow, 10).size(), 1u);
    EXPECT_TRUE(rounds.Board("5", Period::Day, kNow, 10).empty());
}

TEST_F(StoreTest, CoinsAreCreditedOnlyForPaidOrdersAndOnlyOnce)
{
    ShopStore shop(*database);
    std::string refusal;
    auto order = shop.OpenOrder("A12345", alice, 500, kNow, &refusal);
    ASSERT_TRUE(order);
    // An order that is open but not paid credits nothing, and the call still succeeds with a count
    // of 0.
    EXPECT_EQ(shop.CreditPaidOrders(alice, kNow)->orders, 0);
    EXPECT_EQ(Balance(alice), 1000);
    // The wrong token leaves the order as it was: the right one still pays it on the next line.
    EXPECT_EQ(shop.MarkPaid("A12345", "wrong-token", kNow), PayOutcome::Refused);
    EXPECT_EQ(shop.MarkPaid("A12345", order->token, kNow), PayOutcome::Paid);
    // Paying again is reported apart from the first payment and must not add a second credit,
    // which the 1500 below confirms.
    EXPECT_EQ(shop.MarkPaid("A12345", order->token, kNow), PayOutcome::AlreadyPaid);
    auto credit = shop.CreditPaidOrders(alice, kNow);
    ASSERT_TRUE(credit);
    EXPECT_EQ(credit->coins, 500);
    EXPECT_EQ(credit->balance, 1500);
    EXPECT_EQ(shop.CreditPaidOrders(alice, kNow)->orders, 0);
    EXPECT_EQ(Balance(alice), 1500);
    // The id is Alice's order: another player or amount cannot take it over.
    EXPECT_FALSE(shop.OpenOrder("A12345", bob, 500, kNow, &refusal));
    EXPECT_FALSE(shop.OpenOrder("A12345", alice, 900, kNow, &refusal));
}

TEST_F(StoreTest, OneTimePasswordsExpireAndDieAfterTooManyGuesses)
{
    AccountStore accounts(*database);
    // The store compares hash texts only, so plain strings can stand for real hashes.
    const std::string good = "good-hash", bad = "bad-hash";
    // Five wrong guesses are allowed. The fifth is still answered Wrong, and it is the next check
    // that finds the code Expired, even with the right hash. The expiry moment itself is already
    // too late: a code valid until kNow + 600'000 is refused at exactly that time.
    const struct {
        const char* what;
        int wrongGuesses;
        int64_t checkAt;
        OtpCheck result;
    } rows[] = {
        {"fresh", 0, kNow + 1, OtpCheck::Accepted},
        {"after four wrong guesses", 4, kNow + 1, OtpCheck::Accepted},
        {"after five wrong guesses", 5, kNow + 1, OtpCheck::Expired},
        {"past its expiry", 0, kNow + 600'000, OtpCheck::Expired},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Saving a new code starts the guess count from zero, so wrong guesses from one row don't
        // count in the next.
        ASSERT_TRUE(accounts.SaveOtp("a@b.example", "signup", good, kNow + 600'000));
        for (int i = 0; i < row.wrongGuesses; ++i)
            EXPECT_EQ(accounts.CheckOtp("a@b.example", "signup", bad, kNow, 5), OtpCheck::Wrong);
        EXPECT_EQ(accounts.CheckOtp("a@b.example", "signup", good, row.checkAt, 5), row.result);
        // Used up or gone either way.
        EXPECT_EQ(accounts.CheckOtp("a@b.example", "signup", good, row.checkAt, 5), OtpCheck::Missing);
    }
}

TEST_F(StoreTest, AWithdrawalHoldsCoinsUntilConfirmedOrRefunded)
{
    AccountStore accounts(*database);
    EXPECT_FALSE(accounts.RequestWithdrawal(alice, 300, 300, "h1", kNow).accepted); // no payout account yet
    ASSERT_TRUE(accounts.SaveUpi(alice, UpiAccount{"Alice", "alice@bank"}, kNow));
    // One coin below the minimum of 300, then one coin above the balance of 1000. Neither may
    // touch the balance, as the 600 below shows.
    EXPECT_FALSE(accounts.RequestWithdrawal(alice, 299, 300, "h1", kNow).accepted);
    EXPECT_FALSE(accounts.RequestWithdrawal(alice, 1001, 300, "h1", kNow).accepted);
    auto first = accounts.RequestWithdrawal(alice, 400, 300, "h1", kNow);
    ASSERT_TRUE(first.accepted);
    EXPECT_EQ(first.destination, "UPI alice@bank");
    // The coins leave the balance at the request, not at the confirmation, so they can't be bet or
    // withdrawn again meanwhile.
    EXPECT_EQ(Balance(alice), 600);
    // A wrong code leaves the withdrawal open for the right one.
    EXPECT_EQ(accounts.ConfirmWithdrawal(first.id, "h2", kNow, 1000), ConfirmCheck::Wrong);
    EXPECT_EQ(accounts.ConfirmWithdrawal(first.id, "h1", kNow, 1000), ConfirmCheck::Confirmed);
    EXPECT_EQ(accounts.ConfirmWithdrawal(first.id, "h1", kNow, 1000), ConfirmCheck::AlreadyConfirmed);
    auto second = accounts.RequestWithdrawal(alice, 300, 300, "h3", kNow);
    ASSERT_TRUE(second.accepted);
    EXPECT_EQ(Balance(alice), 300);
    // The hold lasts 1000 ms: at 999 it stands, at 1000 it is refunded. Only the second request
    // comes back, 300 + 300 = 600, as the first was confirmed.
    EXPECT_EQ(accounts.RefundUnconfirmed(alice, kNow + 999, 1000), 0);
    EXPECT_EQ(accounts.RefundUnconfirmed(alice, kNow + 1000, 1000), 1);
    EXPECT_EQ(Balance(alice), 600);
    // After the refund even the right code is turned down; otherwise the same coins would be both
    // returned and paid out.
    EXPECT_EQ(accounts.ConfirmWithdrawal(second.id, "h3", kNow + 1000, 1000), ConfirmCheck::Expired);
    EXPECT_EQ(Balance(alice), 600);
}

TEST_F(StoreTest, PlayersKeepTheirKeyAndSafeMovesNeedCover)
{
    // The key already exists, so the starting balance of 5 is ignored.
    EXPECT_EQ(players.Ensure("alice", "Other", 5, kNow)->balance, 1000);
    auto numeric = players.Ensure("777", "Seven", 10, kNow);
    ASSERT_TRUE(numeric);
    // A numeric key becomes the player's id, so both name the same player.
    EXPECT_EQ(numeric->id, 777);
    std::string refusal;
    EXPECT_FALSE(players.MoveSafe(alice, SafeAction::Deposit, 1001, &refusal));
    auto moved = players.MoveSafe(alice, SafeAction::Deposit, 1000, &refusal);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->balance, 0);
    EXPECT_EQ(moved->safeBalance, 1000);
    EXPECT_FALSE(players.MoveSafe(alice, SafeAction::Take, 1001, &refusal));
    // A zero amount is accepted and moves nothing, which also shows that the refused 1001 left the
    // safe at 1000.
    EXPECT_EQ(players.MoveSafe(alice, SafeAction::Take, 0, &refusal)->safeBalance, 1000);
}

TEST(Credentials, PasswordsAreArgon2idAndOtpHashesAreKeyed)
{
    BackendTest::ScratchDir dir;
    auto hash = Credentials::HashPassword("secret-1");
    ASSERT_TRUE(hash);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(Credentials::VerifyPassword(*hash, "secret-1"));
    EXPECT_FALSE(Credentials::VerifyPassword(*hash, "secret-2"));
    // An empty stored hash matches no password and is refused rather than treated as an error.
    EXPECT_FALSE(Credentials::VerifyPassword("", "secret-1"));
    // The first Open creates the key file and the second reads it back, so one and again share a
    // key while other has its own.
    auto one = Credentials::Open(dir.File("one.key"));
    auto again = Credentials::Open(dir.File("one.key"));
    auto other = Credentials::Open(dir.File("other.key"));
    ASSERT_TRUE(one && again && other);
    EXPECT_EQ(one->HashOtp("a@b.example", "signup", "123456"), again->HashOtp("a@b.example", "signup", "123456"));
    EXPECT_NE(one->HashOtp("a@b.example", "signup", "123456"), other->HashOtp("a@b.example", "signup", "123456"));
    // The purpose is part of the hash: a code issued for signup doesn't match for reset, even with
    // the same address and digits.
    EXPECT_NE(one->HashOtp("a@b.example", "signup", "123456"), one->HashOtp("a@b.example", "reset", "123456"));
}

// A store made before diamonds could be bought gets the column when it is
// opened again, with its players and balances as they were.
TEST(DatabaseUpgrade, AnOlderStoreGainsTheDiamondColumnAndKeepsItsPlayers)
{
    BackendTest::ScratchDir dir;
    const std::string file = dir.File("old.db");
    {
        // Written through SQLite directly to get the older layout. The enclosing block closes this
        // connection before Database::Open takes over the file.
        SQLite::Database old(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec("CREATE TABLE players(id INTEGER PRIMARY KEY AUTOINCREMENT, user_key TEXT NOT NULL UNIQUE, name TEXT "
                 "NOT NULL, "
                 "email TEXT UNIQUE, phone TEXT, password_hash TEXT, device_id TEXT UNIQUE, "
                 "balance INTEGER NOT NULL DEFAULT 0 CHECK(balance >= 0), safe_balance INTEGER NOT NULL DEFAULT 0, "
                 "profile_id INTEGER NOT NULL DEFAULT 0, picture TEXT NOT NULL DEFAULT '', refer_id TEXT NOT NULL, "
                 "is_coin_seller INTEGER NOT NULL DEFAULT 0, store_id TEXT NOT NULL DEFAULT '1', "
                 "game_id TEXT NOT NULL DEFAULT '4', created_at INTEGER NOT NULL)");
        old.exec(
            "INSERT INTO players(user_key, name, balance, refer_id, created_at) VALUES('kept', 'Kept', 777, 'R', 1)");
    }
    std::string error;
    auto database = Database::Open(file, &error);
    ASSERT_TRUE(database) << error;
    PlayerStore players(*database);
    auto kept = players.ByKey("kept");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->balance, 777);
    // Players from before the column existed start with no diamonds.
    EXPECT_EQ(kept->diamondBalance, 0);
    ShopStore shop(*database);
    // 99 coins buy 10 diamonds, so 777 - 99 = 678 coins remain. The purchase proves that the added
    // column can be written, not just read.
    EXPECT_EQ(shop.BuyDiamonds(kept->id, "first", 1, 99, 10, kNow).outcome, DiamondOutcome::Bought);
    EXPECT_EQ(players.ById(kept->id)->diamondBalance, 10);
    EXPECT_EQ(players.ById(kept->id)->balance, 678);
}

} // namespace
} // namespace Backend
