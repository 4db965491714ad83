/*
 * Drives a backend from outside, as a client would, through its game port, its HTTP addresses and
 * its database file. Join and Bets build the messages, Joined connects and registers, and a test
 * then waits for named events in the order they are due: the OnCurrentTimer snapshot, a reply to
 * each bet, then the round's result. Expected amounts start from the demo player's 10000 coins. No
 * state passes between tests, because each one starts its own backend or works in its own scratch
 * folder. The last two tests look at the error that a refused start returns.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "backend/Backend.h"
#include "backend/Clocks.h"
#include "backend/DrawTable.h"
#include "backend/PlayerStore.h"
#include "backend/SocketCredentials.h"
#include "backend/support/RunningBackend.h"
#include "backend/support/TestSocket.h"
#include "engine/json/Json.h"

namespace BackendTest {
namespace {

using namespace std::chrono_literals;

boost::json::object Join(const std::string& userId)
{
    // The balance sent here is a claim of 1000, while the tests expect 10000 in the snapshot, so
    // they also show that the server answers from its own store and not from this field.
    return boost::json::object{{"playerId", userId}, {"balance", "1000"}, {"gameId", "4"}, {"userId", userId}};
}

boost::json::object Bets(const std::string& userId, int64_t carrot, int64_t chicken)
{
    // The amounts are the player's totals for the round, not additions, so sending the same
    // numbers twice costs nothing more. This message spells its key gameID, where the register
    // message has gameId.
    return boost::json::object{{"userId", userId},
                               {"gameID", "4"},
                               {"storeId", "1"},
                               {"carrot_total_bets", carrot},
                               {"papaya_total_bets", 0},
                               {"cabbage_total_bets", 0},
                               {"chicken_total_bets", chicken},
                               {"pizza_total_bets", 0},
                               {"roll_total_bets", 0},
                               {"hotdog_total_bets", 0},
                               {"tomato_total_bets", 0}};
}

// A connection with `userId`'s credential that registers as `userId`.
std::unique_ptr<TestSocket> Joined(const RunningBackend& backend, const std::string& userId)
{
    // Null when the connection fails, so callers assert the pointer before using it. The
    // registration is sent but not confirmed here; a caller that depends on it waits for
    // OnCurrentTimer.
    auto socket = TestSocket::Connect(backend.GamePort(), backend.GameTarget(userId));
    if (socket)
        socket->Emit("RegisterPlayer", Join(userId));
    return socket;
}

// The bets the database holds for `userKey`: (round, stake, state).
std::vector<std::tuple<int64_t, int64_t, int>> StoredBets(const std::string& dataDir, const std::string& userKey)
{
    // A separate read-only connection sees only what the backend has committed, not what it merely
    // holds in memory.
    SQLite::Database db(dataDir + "/zorel.db", SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT b.round_no, b.bat, b.state FROM bets b JOIN players p ON p.id = b.player_id "
                                "WHERE p.user_key = ? ORDER BY b.round_no");
    // SQLite numbers bound parameters from 1 but result columns from 0.
    query.bind(1, userKey);
    std::vector<std::tuple<int64_t, int64_t, int>> bets;
    while (query.executeStep())
        bets.emplace_back(query.getColumn(0).getInt64(), query.getColumn(1).getInt64(), query.getColumn(2).getInt());
    return bets;
}

int64_t CurrentBalance(const boost::json::value& reply)
{
    // A missing key makes at throw, so a reply of another shape fails the test instead of passing
    // as a balance of 0. The amount is an integer here, while the snapshot carries its balance as
    // a string.
    return reply.at("data").at("result").at("currentBalance").as_int64();
}

// One round from bet to payout, seen by two sockets of the same player. The stakes 100 + 50 take
// 10000 to 9850, sending them again leaves 9850, and the win is added once. The result event, the
// live balance and the stored row must all agree.
TEST(BackendFlow, ARoundOverTheGameSocketPaysOnceAndBalancesAgree)
{
    RunningBackend backend(2.0, 0.3, 0.3);
    auto first = Joined(backend, "demo");
    ASSERT_TRUE(first);
    auto snapshot = first->WaitEvent("OnCurrentTimer");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->at("balance"), "10000");
    // A fresh round, so every step below fits in its betting time.
    auto start = first->WaitEvent("OnTimerStart");
    ASSERT_TRUE(start);
    // Kept so that later events can be tied to this round and not to a neighbouring one.
    const int64_t round = start->at("RoundCount").as_int64();

    first->Emit("OnBetsPlaced", Bets("demo", 100, 50));
    auto placed = first->WaitEvent("OnBetsPlaced");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->at("data").at("status"), 200);
    EXPECT_EQ(CurrentBalance(*placed), 9850);

    // The client reconnects and sends its stored totals again.
    auto second = Joined(backend, "demo");
    ASSERT_TRUE(second);
    auto rejoined = second->WaitEvent("OnCurrentTimer");
    ASSERT_TRUE(rejoined);
    // The same round number shows that the reconnect fell inside the round; in a later round the
    // totals would be a new bet.
    EXPECT_EQ(rejoined->at("RoundCount"), round);
    EXPECT_EQ(rejoined->at("balance"), "9850");
    // Only the difference from the stored totals is charged: 150 - 150 = 0, so the balance stays
    // at 9850.
    second->Emit("OnBetsPlaced", Bets("demo", 100, 50));
    auto resent = second->WaitEvent("OnBetsPlaced");
    ASSERT_TRUE(resent);
    EXPECT_EQ(CurrentBalance(*resent), 9850);

    auto result = second->WaitEvent("OnWinNo", 10s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->at("RoundCount"), round);
    const int winNo = static_cast<int>(result->at("winNo").as_int64());
    // The test does not choose the drawn number, so it computes the win from whichever number
    // arrives. The stakes go in at positions 0 and 7: this table has carrot first and chicken
    // last, which is not the field order of Bets.
    const int64_t win = Backend::DrawTable::Payout(winNo, {100, 0, 0, 0, 0, 0, 0, 50});
    const auto& entries = result->at("userIds").as_array();
    // One entry although two sockets registered, since results are listed by player and not by
    // connection. The assertion also guards the index below.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].at("bat"), 150);
    EXPECT_EQ(entries[0].at("win"), win);
    EXPECT_EQ(entries[0].at("balance"), boost::json::value(std::to_string(9850 + win)));
    auto today = second->WaitEvent("userWinAmount");
    ASSERT_TRUE(today);
    EXPECT_EQ(today->at("amount"), win);
    // Only arrival is checked for these two events. The second shows that the player's older
    // socket still receives the result after the newer one has registered.
    EXPECT_TRUE(second->WaitEvent("topWinner"));
    EXPECT_TRUE(first->WaitEvent("OnWinNo"));

    EXPECT_EQ(backend.BalanceOf("demo"), 9850 + win);
    // Two bet messages must have left one row with a stake of 150, not 300. Its state is 1 after
    // the payout, where a refunded bet has 2.
    const auto stored = StoredBets(backend.DataDir(), "demo");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], std::make_tuple(round, int64_t{150}, 1));
    // Betting on a closed round is refused; the next round starts.
    second->Emit("OnBetsPlaced", Bets("demo", 10, 0));
    // Each wait has to take a new event here: the reply with status 200 was already consumed
    // above, so this one answers the late bet. That bet must arrive before the next OnTimerStart
    // opens a round again.
    auto late = second->WaitEvent("OnBetsPlaced");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->at("data").at("status"), 400);
    auto next = second->WaitEvent("OnTimerStart");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->at("RoundCount"), round + 1);
}

// Stopping during the betting leaves a charged bet whose round has no result: 10000 - 500 = 9500.
// The next start must give the 500 back and go on with the following round number.
TEST(BackendFlow, BetsOfARoundCutShortAreRefundedAtTheNextStart)
{
    RunningBackend backend(30, 0.3, 0.3);
    auto socket = Joined(backend, "demo");
    ASSERT_TRUE(socket);
    auto snapshot = socket->WaitEvent("OnCurrentTimer");
    ASSERT_TRUE(snapshot);
    const int64_t round = snapshot->at("RoundCount").as_int64();
    socket->Emit("OnBetsPlaced", Bets("demo", 500, 0));
    auto placed = socket->WaitEvent("OnBetsPlaced");
    ASSERT_TRUE(placed);
    EXPECT_EQ(CurrentBalance(*placed), 9500);

    backend.Server().Stop();
    EXPECT_TRUE(socket->WaitClosed());
    // The restart works on the same data folder; with a new one there would be no bet to refund
    // and 10000 would prove nothing.
    backend.Restart();
    EXPECT_EQ(backend.BalanceOf("demo"), 10000);
    auto again = Joined(backend, "demo");
    ASSERT_TRUE(again);
    auto resumed = again->WaitEvent("OnCurrentTimer");
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->at("RoundCount"), round + 1);
    // The refund keeps the bet's row and marks it with state 2. If the row were gone, at(0) would
    // throw and fail the test.
    EXPECT_EQ(std::get<2>(StoredBets(backend.DataDir(), "demo").at(0)), 2);
}

// Checks the JSON line against the addresses the helper knows, then uses what it printed for a
// download and a game connection, so the values are proved to work and not just to match.
TEST(BackendFlow, TheListeningLineSaysWhereEveryServerIs)
{
    RunningBackend backend;
    auto line = Engine::Json::Parse(backend.Server().ListeningLine());
    ASSERT_TRUE(line && line->is_object());
    const auto& where = line->at("listening");
    const auto ports = backend.Server().Ports();
    EXPECT_EQ(where.at("game"), boost::json::value("ws://127.0.0.1:" + std::to_string(ports.game) +
                                                   "/socket.io/?EIO=3&transport=websocket"));
    EXPECT_EQ(where.at("balance"), boost::json::value(backend.Balance()));
    EXPECT_EQ(where.at("account"), boost::json::value(backend.Account()));
    EXPECT_EQ(where.at("web"), boost::json::value(backend.Web()));
    EXPECT_EQ(where.at("ca"), boost::json::value(backend.Ca()));
    // The printed ca value itself goes into the request, which ties it to the web server it is
    // printed for.
    EXPECT_EQ(Get(backend.Web("/pictures/avatar/1.png"), std::string(where.at("ca").as_string())).status, 200);

    // The demo player's launch extras: its socket URL carries its credential.
    const auto& demo = where.at("demo");
    EXPECT_EQ(demo.at("userId"), "demo");
    EXPECT_EQ(demo.at("url"), boost::json::value(backend.Balance()));
    const std::string socketUrl(demo.at("socketUrl").as_string());
    const std::string game(where.at("game").as_string());
    // A search with rfind from position 0 can match only at the start, so this tests that the demo
    // URL is the plain game URL followed by the token.
    ASSERT_EQ(socketUrl.rfind(game + "&token=", 0), 0u) << socketUrl;
    // Connect takes the port separately, so the scheme, host and port are cut off and the text
    // from "/socket.io/" on, token included, is the target.
    auto socket = TestSocket::Connect(backend.GamePort(), socketUrl.substr(socketUrl.find("/socket.io/")));
    ASSERT_TRUE(socket);
    socket->Emit("RegisterPlayer", Join("demo"));
    auto snapshot = socket->WaitEvent("OnCurrentTimer");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->at("balance"), "10000");
}

// A connection may register only as the player its credential names. One without a credential, or
// with another player's, stays open as a watcher that sees the round but can neither see nor spend
// that player's coins.
TEST(BackendFlow, AConnectionPlaysOnlyAsThePlayerOfItsCredential)
{
    RunningBackend backend(30, 0.3, 0.3);
    {
        // The second player is added through a database object of the test's own, while the
        // backend runs on the same file. The block closes it before any socket is opened.
        auto database = Backend::Database::Open(backend.DataDir() + "/zorel.db");
        ASSERT_TRUE(database);
        ASSERT_TRUE(Backend::PlayerStore(*database).Ensure("mallory", "Mallory", 500, 0));
    }
    // Runs the same refusal for two sockets. An ASSERT inside a lambda leaves only the lambda, so
    // after a failure here the test itself carries on with its next line.
    auto refusedAsDemo = [&](TestSocket& socket) {
        socket.Emit("RegisterPlayer", Join("demo"));
        auto refusal = socket.WaitEvent("RegisterPlayer");
        // The failure text is built only when the check fails, and it tests refusal again so that
        // a missing event prints "none" instead of being dereferenced.
        EXPECT_TRUE(refusal && refusal->at("status") == 403) << (refusal ? Engine::Json::Serialize(*refusal) : "none");
        // It watches: the round's snapshot, without the player's balance.
        auto snapshot = socket.WaitEvent("OnCurrentTimer");
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->at("balance"), "0");
        // The stake of 10000 is just what demo owns, so lack of coins cannot be the cause of the
        // refusal. The reply gives 0 and so does not reveal demo's balance.
        socket.Emit("OnBetsPlaced", Bets("demo", 5000, 5000));
        auto reply = socket.WaitEvent("OnBetsPlaced");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->at("data").at("status"), 400);
        EXPECT_FALSE(reply->at("data").at("message").as_string().empty());
        EXPECT_EQ(CurrentBalance(*reply), 0);
    };
    // No credential at all, and another player's own credential.
    auto stranger = TestSocket::Connect(backend.GamePort());
    ASSERT_TRUE(stranger);
    refusedAsDemo(*stranger);
    auto mallory = TestSocket::Connect(backend.GamePort(), backend.GameTarget("mallory"));
    ASSERT_TRUE(mallory);
    refusedAsDemo(*mallory);
    EXPECT_EQ(backend.BalanceOf("demo"), 10000);
    EXPECT_EQ(backend.BalanceOf("mallory"), 500);
    EXPECT_TRUE(StoredBets(backend.DataDir(), "demo").empty());

    // Mallory's credential still plays as Mallory, within Mallory's coins.
    mallory->Emit("RegisterPlayer", Join("mallory"));
    auto own = mallory->WaitEvent("OnCurrentTimer");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->at("balance"), "500");
    mallory->Emit("OnBetsPlaced", Bets("mallory", 100, 0));
    auto placed = mallory->WaitEvent("OnBetsPlaced");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->at("data").at("status"), 200);
    EXPECT_EQ(CurrentBalance(*placed), 400);
    // The player named in the bet is checked too, not just the one registered. The reply carries
    // the sender's own 400, and demo's balance stays untouched.
    mallory->Emit("OnBetsPlaced", Bets("demo", 100, 0));
    auto forOther = mallory->WaitEvent("OnBetsPlaced");
    ASSERT_TRUE(forOther);
    EXPECT_EQ(forOther->at("data").at("status"), 400);
    EXPECT_EQ(CurrentBalance(*forOther), 400);
    EXPECT_EQ(backend.BalanceOf("demo"), 10000);

    // A watcher still gets the room's events.
    auto watcher = TestSocket::Connect(backend.GamePort());
    ASSERT_TRUE(watcher);
    watcher->Emit("RegisterPlayer", Join("someone"));
    EXPECT_TRUE(watcher->WaitEvent("OnCurrentTimer"));
}

// A connection without a token is admitted as a watcher, but one with a bad token is turned away
// before any event can be sent. Each row damages the token in one way.
TEST(BackendFlow, AForgedDamagedOrExpiredCredentialIsRefusedAtTheHandshake)
{
    RunningBackend backend;
    // Opening the backend's own key file lets the test mint tokens that this backend accepts, so
    // each row fails for its stated reason and not for a foreign key.
    const auto key = Backend::SocketCredentials::Open(backend.DataDir() + "/socket.key");
    ASSERT_TRUE(key);
    const int64_t now = Backend::RealWallMs();
    const std::string valid = key->Mint("demo", now);
    std::string tampered = valid;
    // Picks a letter that differs from the current last one, so the token changes whatever it
    // ended in: "...A" becomes "...B", and "...x" becomes "...A".
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
    // Replaces the text before the first dot and keeps the dot and the rest, so the signature
    // belongs to a different name.
    const std::string renamed = "bWFsbG9yeQ" + valid.substr(valid.find('.'));
    const struct {
        const char* what;
        std::string token;
    } rows[] = {
        {"signed with another key", Backend::SocketCredentials::WithKey(std::string(32, 'k')).Mint("demo", now)},
        {"a changed signature", tampered},
        {"another player's name on the signature", renamed},
        {"expired", key->Mint("demo", now - 2 * 86400'000LL, 60)},
        {"not a token", "demo"},
        {"empty parts", ".."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string error;
        auto socket = TestSocket::Connect(backend.GamePort(),
                                          std::string(TestSocket::kGameTarget) + "&token=" + row.token, &error);
        EXPECT_FALSE(socket);
        EXPECT_NE(error.find("403"), std::string::npos) << error;
    }
    // Read before the valid connection below, so refused handshakes must not have been counted as
    // connections.
    EXPECT_EQ(backend.Server().GameConnections(), 0u);
    // The control case: the target is built just as in the rows, so their refusals come from the
    // token and not from the way it is attached.
    auto socket = TestSocket::Connect(backend.GamePort(), std::string(TestSocket::kGameTarget) + "&token=" + valid);
    EXPECT_TRUE(socket);
}

TEST(BackendFlow, StartRefusesOptionsItCannotRun)
{
    ScratchDir dir;
    // Each row is a name and a change applied to otherwise plain options. The lambdas capture
    // nothing, which is what lets them convert to function pointers.
    const struct {
        const char* what;
        void (*change)(Backend::BackendOptions&);
    } rows[] = {
        {"no data folder", [](Backend::BackendOptions& o) { o.dataDir.clear(); }},
        {"a port out of range", [](Backend::BackendOptions& o) { o.webPort = 70000; }},
        {"no betting time", [](Backend::BackendOptions& o) { o.bettingSeconds = 0; }},
        {"a demo player id with a space", [](Backend::BackendOptions& o) { o.demoPlayer = "de mo"; }},
        {"a listen address that is a name", [](Backend::BackendOptions& o) { o.listenAddress = "localhost"; }},
        {"beyond loopback without credentials",
         [](Backend::BackendOptions& o) {
             // Both options change in one row because it is their combination that is refused; the
             // tests elsewhere run a backend without credentials on loopback.
             o.listenAddress = "0.0.0.0";
             o.credentials = false;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Backend::BackendOptions options;
        // Port 0 asks the system for a free port, so a port that happens to be taken cannot cause
        // the refusal.
        options.gamePort = options.balancePort = options.accountPort = options.webPort = 0;
        options.dataDir = dir.File("data");
        row.change(options);
        const auto started = Backend::Backend::Start(options);
        EXPECT_FALSE(started);
        EXPECT_FALSE(started.Error().empty());
    }
}

// Each server's own reason reaches the caller: which one, on which port,
// and that the port is in use.
TEST(BackendFlow, APortInUseIsNamedWithItsServer)
{
    ScratchDir dir;
    RunningBackend running;
    const auto taken = running.Server().Ports();
    // The member pointer names the option that receives the taken port, so one loop body covers
    // the four servers.
    const struct {
        const char* server;
        uint16_t port;
        int Backend::BackendOptions::*field;
    } rows[] = {
        {"balance", taken.balance, &Backend::BackendOptions::balancePort},
        {"account", taken.account, &Backend::BackendOptions::accountPort},
        {"web", taken.web, &Backend::BackendOptions::webPort},
        {"game", taken.game, &Backend::BackendOptions::gamePort},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.server);
        Backend::BackendOptions options;
        // A folder of its own for each row keeps the running backend's data, and that of earlier
        // rows, out of the outcome.
        options.dataDir = dir.File(row.server);
        options.gamePort = options.balancePort = options.accountPort = options.webPort = 0;
        // The other three ports stay 0, so just one server can collide. With a balance port of
        // 5000, the error must contain "balance port 5000: bind: " and then "in use".
        options.*row.field = row.port;
        const auto started = Backend::Backend::Start(options);
        EXPECT_FALSE(started);
        const std::string& error = started.Error();
        EXPECT_NE(error.find(std::string(row.server) + " port " + std::to_string(row.port) + ": bind: "),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
    }
}

} // namespace
} // namespace BackendTest
