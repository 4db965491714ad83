/*
 * Drives a game hub through rounds on fake clocks and checks both the frames it sends and the
 * balances it leaves in the database. A typical test admits a connection with a credential,
 * registers it for a game, hands the hub client events and moves time with Pass, which also pumps
 * the hub so that timed events go out. Frames land in a recording output, from which helpers pick
 * events by connection and name. With the fixture's durations a round is 30 s of betting, 8 s up
 * to the result and 10 s of pause, and the time steps follow that order. The seed is fixed, and
 * expected wins are worked out from the drawn number with DrawTable instead of being written down.
 */
#include "backend/GameHub.h"

#include <mutex>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "backend/Calendar.h"
#include "backend/DrawTable.h"
#include "backend/Sha256.h"
#include "backend/support/ScratchDir.h"
#include "engine/json/Json.h"

namespace Backend {
namespace {

using namespace std::chrono_literals;

// Milliseconds since the Unix epoch, the unit in which the fake wall clock counts.
constexpr int64_t kWallStart = 1'700'000'000'000;

// Every frame the hub sends, by connection.
class RecordingOutput final : public GameOutput {
public:
    // Copies the text out of the shared frame, so a recorded entry doesn't depend on how long the
    // hub keeps the frame.
    void Send(uint64_t link, Frame frame) override
    {
        std::lock_guard lock(mutex);
        frames.emplace_back(link, *frame);
    }
    // Takes no lock of its own: Send locks for each link, and std::mutex can't be locked twice by
    // one thread.
    void SendToMany(const std::vector<uint64_t>& links, const Frame& frame) override
    {
        for (uint64_t link : links)
            Send(link, frame);
    }
    // Closing leaves the record alone, so the frames of a closed connection stay readable.
    void Close(uint64_t) override {}

    // The events sent to `link` so far: name and payload.
    std::vector<std::pair<std::string, boost::json::value>> Events(uint64_t link) const
    {
        std::lock_guard lock(mutex);
        std::vector<std::pair<std::string, boost::json::value>> events;
        for (const auto& [to, text] : frames) {
            // Socket.IO events begin with 42 (4 for a message, 2 for an event). An acknowledgement
            // begins with 43 and is skipped here; Raw shows it.
            if (to != link || text.rfind("42[", 0) != 0)
                continue;
            // Dropping the two digits leaves a JSON array: 42["OnTimeUp",{...}] gives the name at
            // index 0 and the payload at index 1. An event sent with a name alone gets a null
            // payload.
            auto array = Engine::Json::Parse(std::string_view(text).substr(2))->get_array();
            events.emplace_back(std::string(array[0].get_string()), array.size() > 1 ? array[1] : boost::json::value());
        }
        return events;
    }
    // Names in the order sent, for checking a whole sequence. It relies on the lock inside Events
    // and must not hold the mutex itself.
    std::vector<std::string> Names(uint64_t link) const
    {
        std::vector<std::string> names;
        for (const auto& [name, payload] : Events(link))
            names.push_back(name);
        return names;
    }
    // The payload of the last event `name` sent to `link`.
    boost::json::object Last(uint64_t link, const std::string& name) const
    {
        // Searches from the newest event back, since the same event comes again each round. The
        // payload is returned by value, so a test may edit it. A missing event throws, which fails
        // the test at the place that expected it.
        auto events = Events(link);
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->first == name)
                return it->second.as_object();
        }
        throw std::runtime_error("no " + name + " sent");
    }
    // The frames of a link unfiltered, acknowledgements included. Tests use it to show that
    // nothing at all was sent, which Names could not prove.
    std::vector<std::string> Raw(uint64_t link) const
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> raw;
        for (const auto& [to, text] : frames) {
            if (to == link)
                raw.push_back(text);
        }
        return raw;
    }
    // Forgets the frames of the setup, so that what a test reads next comes from the steps after
    // this call.
    void Clear()
    {
        std::lock_guard lock(mutex);
        frames.clear();
    }

private:
    // Mutable because the const readers lock it too.
    mutable std::mutex mutex;
    std::vector<std::pair<uint64_t, std::string>> frames;
};

// Turns a failed open into an exception. That lets it initialise a fixture member and stops the
// test before a null database is used.
std::unique_ptr<Database> OpenOrThrow(const std::string& file)
{
    auto opened = Database::Open(file);
    if (!opened)
        throw std::runtime_error("cannot open " + file);
    return opened;
}

// The third field says that a payload is present; tests of a missing payload build the SocketEvent
// themselves with false. The arrival time keeps its default unless a test sets it.
SocketEvent Event(const std::string& name, boost::json::object payload, std::optional<int64_t> ackId = std::nullopt)
{
    return SocketEvent{name, std::move(payload), true, ackId};
}

// The balance is merely what the client claims. The hub answers from its own store: a user it
// doesn't know joins with this same 1000 and is told "0".
boost::json::object Join(const std::string& userId, const std::string& gameId)
{
    return boost::json::object{{"playerId", userId}, {"balance", "1000"}, {"gameId", gameId}, {"userId", userId}};
}

// The key order must match the item order of ItemTotals, because the index joins the two: {100, 0,
// 0, 0, 0, 0, 0, 50} is 100 on carrot and 50 on chicken. Note that the game is gameID here but
// gameId in Join.
boost::json::object Bets(const std::string& userId, const std::string& gameId, const ItemTotals& totals)
{
    boost::json::object bets{{"userId", userId}, {"gameID", gameId}, {"storeId", "1"}};
    const char* keys[] = {"carrot_total_bets", "papaya_total_bets", "cabbage_total_bets", "tomato_total_bets",
                          "roll_total_bets",   "hotdog_total_bets", "pizza_total_bets",   "chicken_total_bets"};
    for (size_t i = 0; i < totals.size(); ++i)
        bets[keys[i]] = totals[i];
    return bets;
}

class GameHubTest : public ::testing::Test {
protected:
    // Both players must be in the store before they register, or the hub would treat them as
    // spectators. "stranger" is left out on purpose for that case.
    GameHubTest()
    {
        players.Ensure("p1", "Player One", 1000, kWallStart);
        players.Ensure("p2", "Player Two", 1000, kWallStart);
        hub = MakeHub(*database);
    }

    // The hub reads time through the two lambdas, so changing steadyNow and wallNow moves every
    // hub made here. The credentials are passed by pointer and stay owned by the fixture. Hubs
    // made with the same seed and durations draw the same results.
    std::unique_ptr<GameHub> MakeHub(Database& db, uint64_t seed = 5, DrawTamper tamper = DrawTamper::None)
    {
        GameHubOptions options;
        options.tamper = tamper;
        options.durations = RoundDurations{30s, 8s, 10s};
        options.seed = seed;
        options.pictureBase = "https://pictures.test/";
        options.weeklyPrize = 5000;
        options.credentials = &credentials;
        auto made = std::make_unique<GameHub>(
            db, options, [this] { return steadyNow; }, [this] { return wallNow; });
        made->Attach(output);
        return made;
    }

    // As a client of `userId` does: opens with its credential, then registers.
    void Register(GameHub& on, uint64_t link, const std::string& userId, const std::string& gameId)
    {
        // Admit returns an empty string on success and the reason otherwise. A failed ASSERT
        // leaves just this helper, and the calling test goes on.
        ASSERT_EQ(on.Admit(link, credentials.Mint(userId, wallNow)), "");
        on.OnEvent(link, Event("RegisterPlayer", Join(userId, gameId)));
    }
    void Register(uint64_t link, const std::string& userId, const std::string& gameId)
    {
        Register(*hub, link, userId, gameId);
    }

    // Moves both clocks by the same amount before pumping, since rounds run on steady time and
    // credentials expire by wall time. It pumps the fixture's hub alone; a test with a second hub
    // has to pump that one itself.
    void Pass(SteadyDuration duration)
    {
        steadyNow += duration;
        wallNow += std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
        hub->Pump();
    }
    // Reads the stored balance, independent of what the hub tells the client. The key must belong
    // to an existing player, as the result is dereferenced unchecked.
    int64_t Balance(const std::string& key) { return players.ByKey(key)->balance; }
    // The verdict on the last bet is the status inside data, not the one at the top level of the
    // answer.
    int StatusOf(uint64_t link)
    {
        return static_cast<int>(output.Last(link, "OnBetsPlaced").at("data").at("status").as_int64());
    }

    // The order of these members matters. The database needs the directory, and the players need
    // the database. The hub comes last so that it is destroyed first, while the clocks, output,
    // credentials and database it uses still exist.
    BackendTest::ScratchDir dir;
    SocketCredentials credentials = SocketCredentials::WithKey(std::string(32, 's'));
    std::unique_ptr<Database> database = OpenOrThrow(dir.File("zorel.db"));
    PlayerStore players{*database};
    SteadyTime steadyNow{};
    int64_t wallNow = kWallStart;
    RecordingOutput output;
    std::unique_ptr<GameHub> hub;
};

TEST_F(GameHubTest, RegisteringAnswersTheJoinSnapshot)
{
    // 10.5 s into 30 s of betting leaves 19.5 s, which the snapshot reports as 19 whole seconds.
    Pass(10500ms);
    Register(1, "p1", "4");
    auto snapshot = output.Last(1, "OnCurrentTimer");
    // The draw commitment rides along (checked in its own tests below).
    EXPECT_EQ(snapshot.erase("serverSeedHash") + snapshot.erase("drawWeights"), 2u);
    // Comparing the serialized text also pins the key order and the types: the balance is text,
    // while the wins are numbers.
    EXPECT_EQ(
        Engine::Json::Serialize(snapshot),
        R"({"RoundCount":1,"gametimer":19,"previousWins":[],"botsBetsDetails":[],"balance":"1000","userDailyWin":0,"currentWin":0})");

    // A user id that is not a player may watch the game.
    Register(2, "stranger", "5");
    // Registering succeeds, but the 1000 claimed in the request is not echoed.
    EXPECT_EQ(output.Last(2, "OnCurrentTimer").at("balance"), "0");

    // No game 7, no user id, no payload: no answer.
    hub->OnEvent(3, Event("RegisterPlayer", Join("p1", "7")));
    hub->OnEvent(3, Event("RegisterPlayer", Join("", "4")));
    hub->OnEvent(3, SocketEvent{"RegisterPlayer", {}, false, std::nullopt});
    // Here the user id is the number 5 instead of text, and it is turned down like a missing one.
    hub->OnEvent(3, Event("RegisterPlayer", boost::json::object{{"userId", 5}, {"gameId", "4"}}));
    EXPECT_TRUE(output.Raw(3).empty());
}

TEST_F(GameHubTest, BetsAreTakenOnlyFromTheRegisteredPlayerWithinItsBalance)
{
    Register(1, "p1", "4");
    Register(2, "stranger", "4");
    const ItemTotals fine = {100, 0, 0, 0, 0, 0, 0, 50};
    // Changes one field of an otherwise good bet, so that a refusal has a single cause.
    auto with = [&](const char* key, boost::json::value value) {
        auto bets = Bets("p1", "4", fine);
        bets[key] = std::move(value);
        return bets;
    };
    auto without = [&](const char* key) {
        auto bets = Bets("p1", "4", fine);
        bets.erase(key);
        return bets;
    };
    // The accepted row has to stay last: it lowers the balance to 850, while each refused row
    // expects an untouched 1000. The limits are tight: 2147483648 is one more than a signed 32-bit
    // integer holds, and 500 + 501 is one coin more than the balance.
    const struct {
        const char* what;
        uint64_t link;
        boost::json::object bets;
        int status;
    } rows[] = {
        {"an unregistered connection", 9, Bets("p1", "4", fine), 400},
        {"a spectator", 2, Bets("stranger", "4", fine), 400},
        {"bets for another player", 1, Bets("p2", "4", fine), 400},
        {"bets for another game", 1, Bets("p1", "5", fine), 400},
        {"a negative total", 1, with("pizza_total_bets", -10), 400},
        {"a fractional total", 1, with("pizza_total_bets", 10.5), 400},
        {"a total as text", 1, with("pizza_total_bets", "10"), 400},
        {"a total past 32 bits", 1, with("pizza_total_bets", 2147483648LL), 400},
        {"a missing total", 1, without("roll_total_bets"), 400},
        {"a missing user id", 1, without("userId"), 400},
        {"more than the balance", 1, Bets("p1", "4", {500, 0, 0, 0, 0, 0, 0, 501}), 400},
        {"whole totals the balance covers", 1, Bets("p1", "4", fine), 200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        hub->OnEvent(row.link, Event("OnBetsPlaced", row.bets));
        EXPECT_EQ(StatusOf(row.link), row.status);
        EXPECT_EQ(Balance("p1"), row.status == 200 ? 850 : 1000);
    }
    // 1000 less the 100 on carrot and the 50 on chicken.
    EXPECT_EQ(output.Last(1, "OnBetsPlaced").at("data").at("result").at("currentBalance"), 850);
    EXPECT_EQ(output.Last(1, "OnBetsPlaced").at("status"), 200);

    // Ends the betting. The next bet of 100 is well formed and covered by the 850 left, so the
    // time is what gets it refused, and the refusal still reports the balance.
    Pass(30s);
    hub->OnEvent(1, Event("OnBetsPlaced", Bets("p1", "4", {0, 0, 0, 0, 0, 0, 0, 100})));
    EXPECT_EQ(StatusOf(1), 400);
    EXPECT_EQ(output.Last(1, "OnBetsPlaced").at("data").at("result").at("currentBalance"), 850);
    EXPECT_EQ(Balance("p1"), 850);
}

TEST_F(GameHubTest, AConnectionPlaysOnlyAsThePlayerItsCredentialNames)
{
    const ItemTotals totals = {100, 0, 0, 0, 0, 0, 0, 0};
    // 1: no credential; 2: p2's credential. Both register as p1.
    ASSERT_EQ(hub->Admit(1, ""), "");
    ASSERT_EQ(hub->Admit(2, credentials.Mint("p2", wallNow)), "");
    // Neither link may play as p1, yet both are let into the room. The 403 comes as an event named
    // RegisterPlayer, next to the snapshot a watcher gets.
    for (uint64_t link : {1u, 2u}) {
        SCOPED_TRACE(link);
        hub->OnEvent(link, Event("RegisterPlayer", Join("p1", "4")));
        const auto refusal = output.Last(link, "RegisterPlayer");
        EXPECT_EQ(refusal.at("status"), 403);
        EXPECT_NE(std::string_view(refusal.at("message").as_string()).find("credential"), std::string_view::npos);
        // Watching: the snapshot, without p1's balance.
        EXPECT_EQ(output.Last(link, "OnCurrentTimer").at("balance"), "0");
        hub->OnEvent(link, Event("OnBetsPlaced", Bets("p1", "4", totals)));
        EXPECT_EQ(StatusOf(link), 400);
        // The refusal must not give away p1's balance either, so it says 0.
        EXPECT_EQ(output.Last(link, "OnBetsPlaced").at("data").at("result").at("currentBalance"), 0);
        EXPECT_EQ(Balance("p1"), 1000);
    }
    // p2's credential still bets as p2, and only as p2.
    hub->OnEvent(2, Event("RegisterPlayer", Join("p2", "4")));
    EXPECT_EQ(output.Last(2, "OnCurrentTimer").at("balance"), "1000");
    // The player named in the bet is compared with the one registered on the link, so a good
    // registration as p2 doesn't open p1's account.
    hub->OnEvent(2, Event("OnBetsPlaced", Bets("p1", "4", totals)));
    EXPECT_EQ(StatusOf(2), 400);
    hub->OnEvent(2, Event("OnBetsPlaced", Bets("p2", "4", totals)));
    EXPECT_EQ(StatusOf(2), 200);
    EXPECT_EQ(Balance("p1"), 1000);
    EXPECT_EQ(Balance("p2"), 900);

    // A watcher is in the room: it hears the round, the result included.
    output.Clear();
    Pass(30s);
    Pass(8s);
    // A registered player would also get userWinAmount between OnWinNo and topWinner.
    EXPECT_EQ(output.Names(1), (std::vector<std::string>{"OnTimeUp", "OnWinNo", "topWinner"}));
}

TEST_F(GameHubTest, ForgedDamagedAndExpiredCredentialsAreRefused)
{
    // The lifetime is given in seconds, while the clock counts milliseconds.
    const std::string valid = credentials.Mint("p1", wallNow, 60);
    std::string tampered = valid;
    // Picks between two letters so that the character is sure to differ from the one it replaces.
    tampered[0] = tampered[0] == 'c' ? 'd' : 'c';
    const struct {
        const char* what;
        std::string token;
        // A token has dot-separated parts, with the expiry after the first dot and the signature
        // after the last. Putting a 9 in front of the expiry makes it later but no longer matches
        // the signature. The expired token is properly signed: minted 61 s ago for 60 s, it ran
        // out one second ago.
        CredentialCheck check;
    } rows[] = {
        {"valid", valid, CredentialCheck::Valid},
        {"another key", SocketCredentials::WithKey(std::string(32, 'x')).Mint("p1", wallNow), CredentialCheck::Forged},
        {"a changed player", tampered, CredentialCheck::Forged},
        {"a later expiry", valid.substr(0, valid.find('.') + 1) + "9" + valid.substr(valid.find('.') + 1),
         CredentialCheck::Forged},
        {"expired", credentials.Mint("p1", wallNow - 61'000, 60), CredentialCheck::Expired},
        {"three parts missing", "cDE", CredentialCheck::Malformed},
        {"a signature that is not base64", valid.substr(0, valid.rfind('.') + 1) + "!!", CredentialCheck::Malformed},
        {"too long", valid + std::string(600, 'A'), CredentialCheck::Malformed},
    };
    uint64_t link = 10;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto verdict = credentials.Verify(row.token, wallNow);
        EXPECT_EQ(verdict.check, row.check);
        // The user id is given out for a valid token alone. Even an expired one with a good
        // signature yields an empty name.
        EXPECT_EQ(verdict.userId, row.check == CredentialCheck::Valid ? "p1" : "");
        // A bad credential is refused at the door, unlike an empty one, which is admitted to
        // watch. Each row uses a new link, so no verdict carries over.
        const std::string refusal = hub->Admit(++link, row.token);
        EXPECT_EQ(refusal.empty(), row.check == CredentialCheck::Valid) << refusal;
    }
}

TEST_F(GameHubTest, ACredentialThatExpiresWhileConnectedPlaysNoMore)
{
    ASSERT_EQ(hub->Admit(1, credentials.Mint("p1", wallNow, 60)), "");
    hub->OnEvent(1, Event("RegisterPlayer", Join("p1", "4")));
    hub->OnEvent(1, Event("OnBetsPlaced", Bets("p1", "4", {10, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(StatusOf(1), 200);
    // The next round's betting, past the credential's minute.
    Pass(30s);
    Pass(8s);
    Pass(10s);
    // The steps add up to 62 s, past the 60 s of the credential. Round 2 began at 48 s, so its
    // betting is 14 s old and still open, and the refusal can't come from the close.
    Pass(14s);
    ASSERT_EQ(hub->Round("4"), 2);
    // Read afresh because the bet of round 1 may have won, depending on the draw.
    const int64_t before = Balance("p1");
    hub->OnEvent(1, Event("OnBetsPlaced", Bets("p1", "4", {10, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(StatusOf(1), 400);
    EXPECT_NE(std::string_view(output.Last(1, "OnBetsPlaced").at("data").at("message").as_string()).find("expired"),
              std::string_view::npos);
    EXPECT_EQ(Balance("p1"), before);
}

TEST_F(GameHubTest, WithoutCredentialsAConnectionPlaysAsTheUserItNames)
{
    // The credentials pointer is left unset, which is what makes the hub take the user id at its
    // word.
    GameHubOptions options;
    options.durations = RoundDurations{30s, 8s, 10s};
    GameHub open(
        *database, options, [this] { return steadyNow; }, [this] { return wallNow; });
    open.Attach(output);
    EXPECT_EQ(open.Admit(1, "anything"), "");
    open.OnEvent(1, Event("RegisterPlayer", Join("p1", "4")));
    open.OnEvent(1, Event("OnBetsPlaced", Bets("p1", "4", {10, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(StatusOf(1), 200);
    EXPECT_EQ(Balance("p1"), 990);
}

TEST_F(GameHubTest, TheCloseIsJudgedByWhenABetArrivedNotWhenItIsHandled)
{
    Register(1, "p1", "4");
    Register(2, "p2", "4");
    // No time has passed since the hub was made, so round 1 closes 30 s from now.
    const SteadyTime close = steadyNow + 30s;
    auto stamped = [](boost::json::object bets, SteadyTime arrived) {
        SocketEvent event = Event("OnBetsPlaced", std::move(bets));
        event.arrived = arrived;
        return event;
    };
    // Time-up has gone out when both are handled: p1's frame was read just
    // before the close, p2's at it.
    Pass(30s);
    ASSERT_EQ(output.Names(1).back(), "OnTimeUp");
    hub->OnEvent(1, stamped(Bets("p1", "4", {100, 0, 0, 0, 0, 0, 0, 0}), close - 1ms));
    // A frame read at the very moment of the close is late: betting runs up to that moment but
    // doesn't include it.
    hub->OnEvent(2, stamped(Bets("p2", "4", {100, 0, 0, 0, 0, 0, 0, 0}), close));
    EXPECT_EQ(StatusOf(1), 200);
    EXPECT_EQ(StatusOf(2), 400);
    EXPECT_EQ(Balance("p2"), 1000);

    // The late bet of p1 is settled with its round.
    Pass(8s);
    const auto result = output.Last(1, "OnWinNo");
    ASSERT_EQ(result.at("userIds").as_array().size(), 1u);
    EXPECT_EQ(result.at("userIds").as_array()[0].at("userId"), "p1");
    // Here "bat" is the player's total stake in the round.
    EXPECT_EQ(result.at("userIds").as_array()[0].at("bat"), 100);

    // Once the result is out, a frame of that round is too late however
    // early it was read.
    hub->OnEvent(2, stamped(Bets("p2", "4", {100, 0, 0, 0, 0, 0, 0, 0}), close - 1s));
    EXPECT_EQ(StatusOf(2), 400);
    EXPECT_EQ(Balance("p2"), 1000);
}

TEST_F(GameHubTest, AResendAfterAReconnectIsChargedOnce)
{
    const ItemTotals totals = {100, 0, 0, 0, 0, 0, 0, 50};
    Register(1, "p1", "4");
    hub->OnEvent(1, Event("OnBetsPlaced", Bets("p1", "4", totals)));
    // The bet belongs to the player and not to the connection, so it outlives this close.
    hub->OnClosed(1);
    Pass(5s);
    Register(2, "p1", "4");
    EXPECT_EQ(output.Last(2, "OnCurrentTimer").at("balance"), "850");
    // Totals are the whole stake for the round and not an addition to it. Sending the same ones
    // again is accepted, but takes nothing more from the balance.
    hub->OnEvent(2, Event("OnBetsPlaced", Bets("p1", "4", totals)));
    EXPECT_EQ(StatusOf(2), 200);
    EXPECT_EQ(Balance("p1"), 850);

    // Reaches 35 s, between the close at 30 s and the result at 38 s, which the next step passes.
    Pass(30s);
    Pass(8s);
    const auto result = output.Last(2, "OnWinNo");
    const int winNo = static_cast<int>(result.at("winNo").as_int64());
    // The win follows from the number drawn: 0 pays 5 x 100 = 500 for the carrot, 7 pays 45 x 50 =
    // 2250 for the chicken, and 2 pays nothing. With 500 the balance ends at 850 + 500 = 1350.
    const int64_t win = DrawTable::Payout(winNo, {100, 0, 0, 0, 0, 0, 0, 50});
    ASSERT_EQ(result.at("userIds").as_array().size(), 1u);
    const auto& entry = result.at("userIds").as_array()[0].as_object();
    EXPECT_EQ(entry.at("bat"), 150);
    EXPECT_EQ(entry.at("win"), win);
    EXPECT_EQ(std::string_view(entry.at("balance").as_string()), std::to_string(850 + win));
    EXPECT_EQ(Balance("p1"), 850 + win);
}

TEST_F(GameHubTest, ARoundReachesEachRoomWithItsOwnEvents)
{
    // One connection in each of two games, to show that their events don't mix.
    Register(1, "p1", "4");
    Register(2, "p2", "5");
    // Ten coins on every item: whatever is drawn pays something.
    hub->OnEvent(1, Event("OnBetsPlaced", Bets("p1", "4", {10, 10, 10, 10, 10, 10, 10, 10})));
    output.Clear();
    Pass(30s);
    Pass(8s);
    // The two games share OnTimeUp and userWinAmount but name the result and the top winner
    // differently. The order matters too: the result precedes the amount won.
    EXPECT_EQ(output.Names(1), (std::vector<std::string>{"OnTimeUp", "OnWinNo", "userWinAmount", "topWinner"}));
    EXPECT_EQ(output.Names(2),
              (std::vector<std::string>{"OnTimeUp", "OnWinNoJungle", "userWinAmount", "topWinnerJungle"}));

    const auto result = output.Last(1, "OnWinNo");
    const int winNo = static_cast<int>(result.at("winNo").as_int64());
    const int64_t win = DrawTable::Payout(winNo, {10, 10, 10, 10, 10, 10, 10, 10});
    EXPECT_EQ(result.at("RoundCount"), 1);
    EXPECT_EQ(Engine::Json::Serialize(result.at("previousWin_single")), "[" + std::to_string(winNo) + "]");
    const auto& entry = result.at("userIds").as_array().at(0).as_object();
    EXPECT_EQ(entry.at("userId"), "p1");
    EXPECT_EQ(entry.at("user").at("name"), "Player One");
    EXPECT_TRUE(
        std::string_view(entry.at("user").at("profile_pic").as_string()).starts_with("https://pictures.test/avatar/"));
    EXPECT_EQ(output.Last(1, "userWinAmount").at("amount"), win);
    // A player who didn't bet is still told an amount, which is 0.
    EXPECT_EQ(output.Last(2, "userWinAmount").at("amount"), 0);
    EXPECT_EQ(output.Last(1, "topWinner").at("daily").at("name"), "Player One");
    // Nobody has won in this game, so the name is empty although the other game has a winner.
    EXPECT_EQ(output.Last(2, "topWinnerJungle").at("daily").at("name"), "");
    EXPECT_EQ(output.Last(2, "OnWinNoJungle").at("userIds").as_array().size(), 0u);

    // After the result the round that counts is the next one.
    Register(3, "p2", "4");
    // p2 is still in the other game on link 2, and that link goes on getting its events below.
    EXPECT_EQ(output.Last(3, "OnCurrentTimer").at("RoundCount"), 2);
    // In the pause there is no betting time left to count down.
    EXPECT_EQ(output.Last(3, "OnCurrentTimer").at("gametimer"), 0);

    Pass(10s);
    EXPECT_EQ(output.Last(1, "OnTimerStart").at("RoundCount"), 2);
    EXPECT_EQ(output.Last(2, "OnTimerStart").at("RoundCount"), 2);
    EXPECT_EQ(hub->Round("4"), 2);
}

TEST_F(GameHubTest, TheSameSeedDrawsTheSameResultsAndRoundsGoOnAfterARestart)
{
    BackendTest::ScratchDir otherDir;
    auto otherDatabase = OpenOrThrow(otherDir.File("zorel.db"));
    Register(1, "p1", "4");
    // A second hub with the same seed and clocks but its own database. p1 was added to the first
    // database alone, so link 2 just watches here, which is enough to hear the results.
    auto twin = MakeHub(*otherDatabase);
    Register(*twin, 2, "p1", "4");
    // Pass pumps the fixture's hub, so the twin has to be pumped by hand after the clocks have
    // moved.
    auto passBoth = [&](SteadyDuration duration) {
        Pass(duration);
        twin->Pump();
    };
    for (int round = 0; round < 4; ++round) {
        passBoth(30s);
        passBoth(8s);
        passBoth(10s);
    }
    auto winNumbers = [&](uint64_t link) {
        std::vector<int64_t> wins;
        for (const auto& [name, payload] : output.Events(link)) {
            if (name == "OnWinNo")
                wins.push_back(payload.at("winNo").as_int64());
        }
        return wins;
    };
    // Checked first, because two empty lists would also compare equal.
    EXPECT_EQ(winNumbers(1).size(), 4u);
    EXPECT_EQ(winNumbers(1), winNumbers(2));

    // The old hub has to be gone before a new one takes over its database.
    hub.reset();
    hub = MakeHub(*database);
    // Four rounds of 48 s were played and round 5 had begun. Its number is not used again after
    // the restart, so play goes on at 6.
    EXPECT_EQ(hub->Round("4"), 6);
}

TEST_F(GameHubTest, WinnerListIsAnsweredThroughItsAcknowledgement)
{
    Register(1, "p1", "4");
    hub->OnEvent(1, Event("OnBetsPlaced", Bets("p1", "4", {10, 10, 10, 10, 10, 10, 10, 10})));
    Pass(30s);
    Pass(8s);
    const int64_t win = output.Last(1, "userWinAmount").at("amount").as_int64();
    output.Clear();

    // Without an acknowledgement id there is nothing to answer to, so the request is dropped.
    hub->OnEvent(1, Event("winnerList", boost::json::object{{"userId", "p1"}}));
    EXPECT_TRUE(output.Raw(1).empty());
    hub->OnEvent(1, Event("winnerList", boost::json::object{{"userId", "p1"}}, 7));
    const auto raw = output.Raw(1);
    ASSERT_EQ(raw.size(), 1u);
    // 4 is a message, 3 an acknowledgement and 7 the id sent with the request. Cutting these three
    // characters leaves the JSON array of arguments.
    ASSERT_EQ(raw[0].rfind("437[", 0), 0u);
    auto arguments = Engine::Json::Parse(std::string_view(raw[0]).substr(3));
    ASSERT_TRUE(arguments && arguments->as_array().size() == 1);
    const auto& boards = arguments->as_array()[0].as_object();
    EXPECT_EQ(boards.at("daily").as_array().at(0).at("userId"), "p1");
    EXPECT_EQ(boards.at("daily").as_array().at(0).at("amount"), win);
    EXPECT_EQ(boards.at("weekly").as_array().at(0).at("amount"), win);
    EXPECT_EQ(boards.at("userInfo").at("name"), "Player One");
    // With a single round played, the day's win, the week's win and the player's own weekly amount
    // are the same number.
    EXPECT_EQ(boards.at("weeklyAmount"), win);
    EXPECT_EQ(boards.at("prize"), 5000);
    EXPECT_EQ(boards.at("lastWinner").at("amount"), 0);
    // The time left until the week ends, in milliseconds, and not the end itself.
    EXPECT_EQ(boards.at("time"), Calendar::WeekEndMs(wallNow) - wallNow);
}

TEST_F(GameHubTest, LeavingTheRoomEndsItsEvents)
{
    Register(1, "p1", "4");
    hub->OnEvent(1, SocketEvent{"onleaveRoom", {}, false, std::nullopt});
    // Leaving is confirmed by an event of the same name, the last one this link gets before the
    // record is cleared.
    EXPECT_EQ(output.Names(1).back(), "onleaveRoom");
    output.Clear();
    Pass(30s);
    EXPECT_TRUE(output.Raw(1).empty());
    hub->OnEvent(1, Event("OnBetsPlaced", Bets("p1", "4", {10, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(StatusOf(1), 400);
}

TEST_F(GameHubTest, EachRoundCommitsToItsSeedBeforeBettingAndRevealsItWithTheResult)
{
    Register(1, "p1", "4");
    const auto snapshot = output.Last(1, "OnCurrentTimer");
    // Builds the list as the serializer writes it. The text is longer than "[" once a weight is in
    // it, so the comma comes before every weight but the first.
    std::string weights = "[";
    for (int weight : DrawTable::kWeights)
        weights += (weights.size() > 1 ? "," : "") + std::to_string(weight);
    EXPECT_EQ(Engine::Json::Serialize(snapshot.at("drawWeights")), weights + "]");
    // The hash published while round 1 takes bets. It is kept until the seed is revealed.
    std::string commitment(snapshot.at("serverSeedHash").as_string());

    std::set<std::string> seeds;
    for (int64_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Pass(30s);
        Pass(8s);
        const auto result = output.Last(1, "OnWinNo");
        const std::string seed(result.at("serverSeed").as_string());
        EXPECT_EQ(seed.size(), 64u);
        // The hash is taken over the 64 characters of the seed as text, not over bytes decoded
        // from them.
        EXPECT_EQ(Sha256::Hex(seed), commitment);
        EXPECT_EQ(result.at("RoundCount"), round);
        // The round number goes into the draw along with the seed, so anyone holding both can work
        // out the result again.
        EXPECT_EQ(result.at("winNo"), DrawTable::DrawOf(seed, round));
        seeds.insert(seed);

        // A player joining in the pause already gets the next commitment,
        // and the round start repeats it.
        Register(10 + static_cast<uint64_t>(round), "p2", "4");
        const auto next = output.Last(10 + static_cast<uint64_t>(round), "OnCurrentTimer");
        EXPECT_EQ(next.at("RoundCount"), round + 1);
        Pass(10s);
        const auto start = output.Last(1, "OnTimerStart");
        EXPECT_EQ(start.at("RoundCount"), round + 1);
        EXPECT_EQ(start.at("serverSeedHash"), next.at("serverSeedHash"));
        // Each round needs a new commitment; a repeated one would mean that its seed is already
        // public.
        EXPECT_NE(std::string_view(start.at("serverSeedHash").as_string()), commitment);
        // Carries the hash into the next turn, where the seed of that round is checked against it.
        // This has to follow the comparison with the old value above.
        commitment = std::string(start.at("serverSeedHash").as_string());
    }
    EXPECT_EQ(seeds.size(), 3u);
}

TEST_F(GameHubTest, ATamperingHubRevealsWhatTheClientMustRefuse)
{
    // Each turn cheats in one way: Seed reveals a seed that doesn't fit the commitment, while
    // Result reveals the right seed with a number it doesn't draw.
    for (DrawTamper tamper : {DrawTamper::Seed, DrawTamper::Result}) {
        SCOPED_TRACE(tamper == DrawTamper::Seed ? "seed" : "result");
        BackendTest::ScratchDir otherDir;
        auto otherDatabase = OpenOrThrow(otherDir.File("zorel.db"));
        // Drops the frames of the previous turn, which used the same link.
        output.Clear();
        hub = MakeHub(*otherDatabase, 5, tamper);
        Register(1, "p1", "4");
        const std::string commitment(output.Last(1, "OnCurrentTimer").at("serverSeedHash").as_string());
        Pass(30s);
        Pass(8s);
        const auto result = output.Last(1, "OnWinNo");
        const std::string seed(result.at("serverSeed").as_string());
        const bool hashes = Sha256::Hex(seed) == commitment;
        const bool draws = result.at("winNo") == DrawTable::DrawOf(seed, 1);
        EXPECT_EQ(hashes, tamper == DrawTamper::Result);
        // The number is checked for a changed result alone. With a changed seed it may or may not
        // agree with that seed's draw, and the hash already gives the cheat away.
        if (tamper == DrawTamper::Result) {
            EXPECT_FALSE(draws);
        }
        // The hub uses the database declared inside this loop, so it has to be destroyed before
        // that goes out of scope at the end of the turn.
        hub.reset();
    }
}

} // namespace
} // namespace Backend
