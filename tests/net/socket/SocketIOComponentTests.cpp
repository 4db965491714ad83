/*
 * Tests the client component against a loopback WebSocket server, down to the exact frames sent,
 * the thread a callback runs on and the frame it is delivered in. The receive thread queues events
 * and acknowledgements, and a frame on the main thread hands them out, so a typical test sends,
 * waits for the arrival, runs frames by hand and compares. The open, close and error events are
 * different: they come straight from the network thread. Serve has to run before a component is
 * created, because the address comes from the server. The heartbeat has tests on a clock of its
 * own.
 */
#include "net/socket/SocketIOComponent.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FrameWake.h"
#include "engine/core/SceneManager.h"
#include "net/socket/GameRecords.h"
#include "net/socket/Utility.h"
#include "net/support/SocketHarness.h"

namespace SocketIO {
namespace {

using namespace std::chrono_literals;
using Engine::Testing::LoopbackWsServer;
using Engine::Testing::WaitUntil;
using Testing::Strings;

// The sid s1 is what Connected waits for, so the two have to change together.
constexpr const char* kOpenPacket = R"(0{"sid":"s1","upgrades":[],"pingInterval":25000,"pingTimeout":5000})";

// A server that opens the Engine.IO session and the namespace "/" by itself,
// as revision 3 servers do, and answers pings when asked to.
LoopbackWsServer::Options SocketIoServer(bool answerPings = true)
{
    LoopbackWsServer::Options options;
    // The first digit of a frame is the Engine.IO type: 0 open, 2 ping, 3 pong, 4 message. After a
    // 4 follows the Socket.IO type: 0 connect, 1 disconnect, 2 event, 3 acknowledgement. So 40
    // opens the namespace, 41 leaves it, 42 starts an event and 431 answers the emit with id 1.
    options.greeting = {kOpenPacket, "40"};
    if (answerPings)
        options.answer = [](const std::string& text) { return text == "2" ? Strings{"3"} : Strings{}; };
    return options;
}

// What the client sent, without its pings.
Strings Sent(const LoopbackWsServer& server)
{
    // Pings go out on the heartbeat's own time, so a list that included them could not be compared
    // exactly.
    Strings sent;
    for (auto& text : server.Received()) {
        if (text != "2")
            sent.push_back(text);
    }
    return sent;
}

class SocketIOComponentTest : public ::testing::Test, protected Testing::SocketHarness {
protected:
    LoopbackWsServer& Serve(LoopbackWsServer::Options options = SocketIoServer())
    {
        // Replaces and destroys an earlier server, so a reference from a previous call must not be
        // used afterwards.
        server = std::make_unique<LoopbackWsServer>(std::move(options));
        return *server;
    }

    // The component for the server's Socket.IO address (or `url`).
    SocketIOComponent* Create(const std::function<void(SocketIOComponent&)>& configure = {}, std::string url = {})
    {
        // The default address needs a running server; Serve has to come first.
        if (url.empty())
            url = server->Url("/socket.io/?EIO=3&transport=websocket");
        // This Create hides the harness's function of the same name, hence the qualified call.
        return SocketHarness::Create(url, configure);
    }

    // Connects (first frame) and waits for the Engine.IO session.
    SocketIOComponent* Connected(const std::function<void(SocketIOComponent&)>& configure = {})
    {
        SocketIOComponent* socket = Create(configure);
        EXPECT_TRUE(FramesUntil([&] { return socket->sid() == "s1"; }));
        return socket;
    }

    // Makes sure everything the server sent so far sits in the component's
    // queues: the open packet sent last is handled on the receive thread
    // after them. Runs no frame.
    void AwaitArrival(SocketIOComponent& socket)
    {
        // The sid is new on every call (flush1, flush2, ...). A repeated one would match at once,
        // and the wait would end before anything had arrived. After this call the component no
        // longer reports s1.
        const std::string sid = "flush" + std::to_string(++flushes);
        server->Send(R"(0{"sid":")" + sid + R"("})");
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(WaitUntil([&] { return socket.sid() == sid; }));
    }

    std::unique_ptr<LoopbackWsServer> server;
    int flushes = 0;
};

TEST_F(SocketIOComponentTest, ConnectsOnTheFirstFrameToTheStoredUrlAndNeverSendsAConnectPacket)
{
    Serve();
    // The escaped slash in the token shows that the address is passed on as it stands: %2F must be
    // neither decoded nor escaped again.
    const std::string resource = "/socket.io/?EIO=3&transport=websocket&token=a%2Fb";
    SocketIOComponent* socket = Create({}, server->Url(resource));
    EXPECT_EQ(socket->url, server->Url(resource));
    // Creating the component opens nothing yet; that is left to the first frame.
    EXPECT_FALSE(socket->IsConnected());

    runtime.RunFrames(1);
    EXPECT_TRUE(socket->IsConnected());
    EXPECT_TRUE(log.Contains("in Connect() now Running"));
    ASSERT_TRUE(FramesUntil([&] { return socket->sid() == "s1"; }));
    EXPECT_EQ(server->LastTarget(), resource);
    // Despite its name the flag is raised when the link opens. A dropped link does not raise it,
    // as the test of open, close and error shows.
    EXPECT_TRUE(socket->MyScoketDisconnected.load());

    // The heartbeat's first ping comes once the link is up; nothing else.
    ASSERT_TRUE(WaitUntil([&] { return !server->Received().empty(); }));
    EXPECT_EQ(server->Received().front(), "2");
    EXPECT_EQ(Sent(*server), Strings{});
}

// Text passed as a std::string is taken as JSON and goes out character for character, inner spaces
// included, but only if it parses. A payload that does not parse is logged and nothing is sent.
TEST_F(SocketIOComponentTest, EveryEmitFormGoesOutAsOneEventFrameWithAckIdsFromOne)
{
    Serve();
    SocketIOComponent* socket = Connected();
    auto noAnswer = [](const boost::json::value&) {};
    // Only an emit that has a callback and is really sent uses up an id. winnerList takes 1 (421),
    // the y event 2 (422) and the raw text 3 (423). The broken text takes none, so RegisterPlayer
    // gets 4 (424).
    const struct {
        std::function<void()> emit;
        const char* wire; // nullptr: nothing may be sent
    } rows[] = {
        {[&] { socket->Emit("test"); }, R"(42["test"])"},
        {[&] { socket->Emit("winnerList", noAnswer); }, R"(421["winnerList"])"},
        {[&] {
             socket->Emit("ev", boost::json::value{{"x", 1}});
         },
         R"(42["ev",{"x":1}])"},
        {[&] {
             socket->Emit("ev", boost::json::value{{"y", 2.5}}, noAnswer);
         },
         R"(422["ev",{"y":2.5}])"},
        {[&] { socket->Emit("ev", std::string(R"({"raw" : true})"), noAnswer); }, R"(423["ev",{"raw" : true}])"},
        {[&] { socket->Emit("ev", std::string("{broken"), noAnswer); }, nullptr},
        {[&] { socket->Emit("q\"uote\n"); }, R"(42["q\"uote\n"])"},
        {[&] {
             socket->Emit("RegisterPlayer", Engine::Json::ToValue(Shared::Player{"u7", "1000", "4", "u7"}), noAnswer);
         },
         R"(424["RegisterPlayer",{"playerId":"u7","balance":"1000","gameId":"4","userId":"u7"}])"},
    };
    Strings expected;
    for (const auto& row : rows) {
        row.emit();
        if (row.wire)
            expected.push_back(row.wire);
    }
    // No frame is run here: emits reach the server without one.
    ASSERT_TRUE(WaitUntil([&] { return Sent(*server).size() == expected.size(); }));
    EXPECT_EQ(Sent(*server), expected);
    EXPECT_EQ(log.Count("Can't emit packet: data is not JSON"), 1u);
}

TEST_F(SocketIOComponentTest, AnAcknowledgementRunsItsCallbackOnceOnTheMainThread)
{
    auto options = SocketIoServer();
    // This takes the place of the default answer function, so it has to answer the pings itself.
    options.answer = [](const std::string& text) {
        if (text != R"(421["winnerList",{"userId":"u7"}])")
            return text == "2" ? Strings{"3"} : Strings{};
        // Answered twice, plus an id nobody waits for: only the first runs.
        const std::string board = R"(431[{"weekly":[{"amount":5,"name":"A"}],"daily":[],"prize":900}])";
        return Strings{board, board, R"(439[{"prize":1}])"};
    };
    Serve(std::move(options));
    SocketIOComponent* socket = Connected();

    std::vector<std::pair<std::string, bool>> answers;
    socket->Emit("winnerList", Engine::Json::ToValue(Zorel::Gameplay::Playernewdata{"u7"}),
                 [&](const boost::json::value& arguments) {
                     answers.emplace_back(Engine::Json::Serialize(arguments),
                                          std::this_thread::get_id() == MainThread());
                 });
    // The server must have the emit before the flush packet is sent; otherwise the flush could
    // overtake the answers and the check would run too early.
    ASSERT_TRUE(WaitUntil([&] { return Sent(*server).size() == 1; }));
    AwaitArrival(*socket);
    EXPECT_TRUE(answers.empty()); // nothing runs between frames
    runtime.RunFrames(1);

    // Three answers were waiting, yet one callback ran: the first answer uses up id 1, the repeat
    // finds nobody waiting, and id 9 was never given out.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].second);
    auto users = Zorel::Utility::Utility::ReadAcknowledgement<Zorel::Gameplay::RootDailyUsers>(answers[0].first);
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(users->prize, 900);
    ASSERT_EQ(users->weekly.size(), 1u);
    EXPECT_EQ(users->weekly[0].name, "A");
}

struct ExpiryCase {
    double clockAdvance; // seconds, before any frame runs
    int frames;          // frames run before the answers arrive
    int firstAnswered;   // the oldest id whose callback still runs; 11 = none
};

// GoogleTest finds this function by its name and uses it to print the parameter; without it a
// failing case would be shown as raw bytes.
void PrintTo(const ExpiryCase& c, std::ostream* os)
{
    *os << c.clockAdvance << " s later, " << c.frames << " frames, first answered " << c.firstAnswered;
}

class AckExpiry : public SocketIOComponentTest, public ::testing::WithParamInterface<ExpiryCase> {};

// Ten emits wait for answers while the clock jumps and some frames run. Then all ten answers
// arrive, and the callbacks that still run show which ids had expired.
TEST_P(AckExpiry, UnansweredAcksExpireOnePerFrameOnceTheyAreOldEnough)
{
    const ExpiryCase c = GetParam();
    Serve();
    SocketIOComponent* socket = Connected();
    std::vector<int> answered;
    // The loop variable equals the component's acknowledgement id, because the component is new
    // and its ids start at 1.
    for (int id = 1; id <= 10; ++id)
        socket->Emit("ev", [&answered, id](const boost::json::value&) { answered.push_back(id); });
    // All ten emits are made before the clock moves, so they reach the age limit together and only
    // the limit of one per frame keeps them apart.
    clock->Advance(c.clockAdvance);
    runtime.RunFrames(c.frames);

    for (int id = 1; id <= 10; ++id)
        server->Send("43" + std::to_string(id) + "[]");
    AwaitArrival(*socket);
    // Answers are run before the frame's expiry.
    runtime.RunFrames(1);

    std::vector<int> expected;
    // A firstAnswered of 11 leaves this loop empty, so no callback at all is expected.
    for (int id = c.firstAnswered; id <= 10; ++id)
        expected.push_back(id);
    EXPECT_EQ(answered, expected);
}

// At 1800 s all ten are old enough. Four frames then drop ids 1 to 4, so 5 is the oldest still
// answered, and ten frames drop them all. With no frame in between even id 1 is answered, because
// the last frame runs the answers before it lets anything expire.
INSTANTIATE_TEST_SUITE_P(SocketIOComponentTest, AckExpiry,
                         ::testing::Values(ExpiryCase{1799.0, 10, 1}, // younger than ackExpirationTime
                                           ExpiryCase{1800.0, 0, 1}, ExpiryCase{1800.0, 1, 2}, ExpiryCase{1800.0, 4, 5},
                                           ExpiryCase{1800.0, 10, 11}));

TEST_F(SocketIOComponentTest, EventsOfOneBurstAreAllDeliveredInTheNextFrameInArrivalOrder)
{
    Serve();
    SocketIOComponent* socket = Connected();
    socket->On("OnTimerStart", deliveries.Record(MainThread()));
    Strings expected;
    for (int n = 0; n < 50; ++n) {
        server->Send(R"(42["OnTimerStart",{"n":)" + std::to_string(n) + "}]");
        expected.push_back(R"({"n":)" + std::to_string(n) + "}");
    }
    // Nobody subscribed: dropped without a word.
    server->Send(R"(42["OnGameStart",{}])");
    AwaitArrival(*socket);
    EXPECT_TRUE(deliveries.Of("OnTimerStart").empty());

    // The clock stands still while these handlers run, so the time budget of a frame does not cut
    // the burst short.
    runtime.RunFrames(1);
    EXPECT_EQ(deliveries.DataOf("OnTimerStart"), expected);
    for (const auto& entry : deliveries.Of("OnTimerStart"))
        EXPECT_TRUE(entry.onMainThread);
}

TEST_F(SocketIOComponentTest, AFrameDeliversEventsForAtMostFourMillisecondsAndTheRestFollowInOrder)
{
    Serve();
    SocketIOComponent* socket = Connected();
    std::vector<int> seen;
    // Each handler takes a millisecond of the clock the budget is read on.
    socket->On("OnTimerStart", [&](const SocketIOEvent& event) {
        seen.push_back(static_cast<int>(event.data.at("n").to_number<int64_t>()));
        clock->Advance(0.001);
    });
    for (int n = 0; n < 10; ++n)
        server->Send(R"(42["OnTimerStart",{"n":)" + std::to_string(n) + "}]");
    AwaitArrival(*socket);
    // Four handlers at 1 ms each use up the 4 ms: the first frame delivers 0 to 3, the second 4 to
    // 7 and the third the remaining two.
    runtime.RunFrames(1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    runtime.RunFrames(1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    runtime.RunFrames(1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SocketIOComponentTest, AFloodBeyondTheQueueIsDroppedWithOneLogLineAndTheFramesGoOn)
{
    Serve();
    SocketIOComponent* socket = Connected();
    size_t delivered = 0;
    int last = -1;
    bool inOrder = true;
    socket->On("OnTimerStart", [&](const SocketIOEvent& event) {
        const int n = static_cast<int>(event.data.at("n").to_number<int64_t>());
        // This catches repeats and swaps but not gaps. Gaps are ruled out by the checks below:
        // 1024 rising numbers from 0 upwards that end at 1023 leave none out.
        inOrder = inOrder && n > last;
        last = n;
        ++delivered;
    });
    constexpr int kFlood = 1500;
    for (int n = 0; n < kFlood; ++n)
        server->Send(R"(42["OnTimerStart",{"n":)" + std::to_string(n) + "}]");
    AwaitArrival(*socket);
    // The queue took the first 1,024 and refused the rest.
    runtime.RunFrames(1);
    EXPECT_EQ(delivered, 1024u);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(last, 1023);
    // 1500 sent less 1024 kept makes 476, reported as one total and not as a line for each event.
    EXPECT_EQ(log.Count("[SocketIO] Dropped 476 events: more arrived than the game can handle"), 1u);
    // Once there is room again, events are taken as before.
    server->Send(R"(42["OnTimerStart",{"n":5000}])");
    AwaitArrival(*socket);
    runtime.RunFrames(1);
    EXPECT_EQ(delivered, 1025u);
    // Still the one line from before: an event that fits in again must not repeat the report.
    EXPECT_EQ(log.Count("[SocketIO] Dropped"), 1u);
}

TEST_F(SocketIOComponentTest, AnArrivingEventOrAnswerWakesTheFrameLoop)
{
    Serve();
    SocketIOComponent* socket = Connected();
    // Atomic because the waker is called while this thread reads the count.
    std::atomic<int> wakes{0};
    Engine::FrameWake::SetWaker([&wakes] { ++wakes; });
    server->Send(R"(42["OnTimerStart",{}])");
    EXPECT_TRUE(WaitUntil([&] { return wakes.load() >= 1; }));
    const int afterEvent = wakes.load();
    // The emit comes first so that id 1 is already waiting when its answer arrives.
    socket->Emit("winnerList", [](const boost::json::value&) {});
    server->Send(R"(431[{}])");
    EXPECT_TRUE(WaitUntil([&] { return wakes.load() > afterEvent; }));
    // The waker refers to the local counter and must be removed before that goes out of scope. The
    // checks above are EXPECT and not ASSERT, so this line is reached even when they fail.
    Engine::FrameWake::SetWaker(nullptr);
}

TEST_F(SocketIOComponentTest, AThrowingCallbackIsLoggedAndTheNextOneStillRuns)
{
    Serve();
    SocketIOComponent* socket = Connected();
    socket->On("OnWinNo", [](const SocketIOEvent&) { throw std::runtime_error("bad payload"); });
    socket->On("OnWinNo", deliveries.Record(MainThread()));
    server->Send(R"(42["OnWinNo",{"winNo":3}])");
    server->Send(R"(42["OnWinNo",{"winNo":4}])");
    AwaitArrival(*socket);
    runtime.RunFrames(1);
    EXPECT_EQ(deliveries.DataOf("OnWinNo"), (Strings{R"({"winNo":3})", R"({"winNo":4})"}));
    // The throwing handler stays subscribed, so each of the two events logs a line, while the
    // handler after it gets both events.
    EXPECT_EQ(log.Count("Exception in event handler: bad payload"), 2u);
}

// Game handlers take the event by value; the bound callback keeps its
// identity through the conversion to the component's callback type.
struct Listener {
    void OnEvent(SocketIOEvent) { ++calls; }
    int calls = 0;
};

// Each Bind call makes a new callback object, so removal depends on two of them being equal when
// they have the same target and method.
TEST_F(SocketIOComponentTest, OffRemovesTheFirstEqualCallbackOrSaysWhyNot)
{
    Serve();
    SocketIOComponent* socket = Connected();
    const std::string line = "[SocketIO] Couldn't remove callback action for event: ";
    Listener a;
    Listener b;
    // A line is logged only when the event has a list of callbacks and the given one is not in it.
    // An event without a list is passed over in silence. Removing the last callback removes the
    // list too, which is why the second Off in the final row logs nothing.
    const struct {
        const char* name;
        std::function<void(const std::string& ev)> steps;
        int callsOfA;
        size_t lines;
    } rows[] = {
        {"no list", [&](const std::string& ev) { socket->Off(ev, Engine::Bind(&a, &Listener::OnEvent)); }, 0, 0},
        {"another callback only",
         [&](const std::string& ev) {
             socket->On(ev, Engine::Bind(&b, &Listener::OnEvent));
             socket->Off(ev, Engine::Bind(&a, &Listener::OnEvent));
         },
         0, 1},
        {"added twice, removed once",
         [&](const std::string& ev) {
             socket->On(ev, Engine::Bind(&a, &Listener::OnEvent));
             socket->On(ev, Engine::Bind(&a, &Listener::OnEvent));
             socket->Off(ev, Engine::Bind(&a, &Listener::OnEvent));
         },
         1, 0},
        {"the emptied list is gone",
         [&](const std::string& ev) {
             socket->On(ev, Engine::Bind(&a, &Listener::OnEvent));
             socket->Off(ev, Engine::Bind(&a, &Listener::OnEvent));
             socket->Off(ev, Engine::Bind(&a, &Listener::OnEvent));
         },
         0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one component, so each gets an event name of its own; callbacks left over
        // from an earlier row are then not called.
        const std::string ev = std::string("ev ") + row.name;
        a.calls = 0;
        log.Clear();
        row.steps(ev);
        server->Send(R"(42[")" + ev + R"(",{}])");
        AwaitArrival(*socket);
        runtime.RunFrames(1);
        EXPECT_EQ(a.calls, row.callsOfA);
        EXPECT_EQ(log.Count(line), row.lines);
        if (row.lines > 0) {
            EXPECT_TRUE(log.Contains(line + ev));
        }
    }
}

TEST_F(SocketIOComponentTest, SubscriptionChangesDuringADeliveryApplyFromTheNextEvent)
{
    Serve();
    SocketIOComponent* socket = Connected();
    Strings calls;
    SocketIOComponent::EventCallback second = [&](const SocketIOEvent&) { calls.push_back("second"); };
    SocketIOComponent::EventCallback third = [&](const SocketIOEvent&) { calls.push_back("third"); };
    // Declared apart from its assignment, because the lambda refers to the variable it is stored
    // in.
    SocketIOComponent::EventCallback first;
    first = [&](const SocketIOEvent&) {
        calls.push_back("first");
        socket->Off("onleaveRoom", first);
        socket->Off("onleaveRoom", second);
        socket->On("onleaveRoom", third);
    };
    socket->On("onleaveRoom", first);
    socket->On("onleaveRoom", second);
    server->Send(R"(42["onleaveRoom",{}])");
    server->Send(R"(42["onleaveRoom",{}])");
    AwaitArrival(*socket);
    runtime.RunFrames(1);
    // The first event runs the callbacks it started with: second is still called although first
    // has just removed it, and third, just added, is not. The second event finds only third. Both
    // events fall in one frame, so changes count from the next event, not from the next frame.
    EXPECT_EQ(calls, (Strings{"first", "second", "third"}));
}

TEST_F(SocketIOComponentTest, AnythingButANameAndOneObjectIsDroppedBeforeItIsQueued)
{
    Serve();
    SocketIOComponent* socket = Connected();
    socket->On("ev", deliveries.Record(MainThread()));
    // Wrong payload types, a second argument, a name that is not text, an object in place of the
    // array, and JSON that breaks off.
    const char* dropped[] = {
        R"(42["ev",[1,2]])", R"(42["ev",5])",  R"(42["ev","text"])", R"(42["ev",{},{}])",
        R"(42[5,{}])",       R"(42{"ev":{}})", R"(42["ev",{)",
    };
    for (const char* text : dropped)
        server->Send(text);
    server->Send("7garbage"); // not a packet
    server->Send("42");       // an event without arguments
    server->Send(R"(42["ev",{"ok":1}])");
    AwaitArrival(*socket);
    runtime.RunFrames(1);
    EXPECT_EQ(deliveries.DataOf("ev"), Strings{R"({"ok":1})"});
    // One line for each of the seven rows. The bare 42 adds to neither count, and 7garbage already
    // fails as a packet, before there is an event to drop.
    EXPECT_EQ(log.Count("[SocketIO] Dropped event: "), std::size(dropped));
    EXPECT_EQ(log.Count("[SocketIO] Dropped packet: "), 1u);
}

TEST_F(SocketIOComponentTest, OpenCloseAndErrorArriveOnTheNetworkThread)
{
    Serve();
    SocketIOComponent* socket = Create();
    for (const char* name : {"open", "close", "error"})
        socket->On(name, deliveries.Record(MainThread()));
    ASSERT_TRUE(FramesUntil([&] { return socket->sid() == "s1"; }));
    // Once for the WebSocket and once for the server's open packet.
    EXPECT_EQ(deliveries.Of("open").size(), 2u);
    // Clears the flag, so that the check after the drop can tell whether losing the link raises
    // it.
    EXPECT_TRUE(socket->MyScoketDisconnected.exchange(false));

    server.reset(); // the link drops and the reconnects fail
    ASSERT_TRUE(WaitUntil([&] { return !deliveries.Of("error").empty(); }));
    EXPECT_FALSE(deliveries.Of("close").empty());
    EXPECT_FALSE(socket->MyScoketDisconnected.load());
    // The reconnect loop may still be recording from its own thread, so the entries are read under
    // the lock.
    std::lock_guard lock(deliveries.mutex);
    for (const auto& entry : deliveries.entries)
        EXPECT_FALSE(entry.onMainThread) << entry.name;
}

TEST_F(SocketIOComponentTest, ReloadSceneDetachesTheSocketAndLoadsTheLaunchScreenTwoSecondsLater)
{
    // The registered scene callback can outlive this function, so it shares the counter instead of
    // referring to a local.
    auto launchLoads = std::make_shared<int>(0);
    Engine::SceneManager::RegisterScene(0, "Launch", [launchLoads] { ++*launchLoads; });
    Serve();
    SocketIOComponent* socket = Connected();
    for (const char* name : {"open", "close", "connect", "disconnect"})
        socket->On(name, deliveries.Record(MainThread()));
    socket->MyScoketDisconnected = false;

    socket->ReloadScene();
    // At 60 frames a second, 110 frames are 1.83 s and 130 are 2.17 s, one on each side of the
    // wait.
    runtime.RunFrames(110);
    EXPECT_EQ(*launchLoads, 0);
    runtime.RunFrames(20);
    EXPECT_EQ(*launchLoads, 1);
    EXPECT_EQ(SocketIOComponent::Instance.Get(), socket); // it survives the load

    // Without its handlers the component learns of the link only from the
    // frame's look at the WebSocket.
    server->DropAll();
    // Both waits have to run frames, because these two events come from the frame itself. The drop
    // must be seen before the link is up again, so disconnect is awaited first.
    ASSERT_TRUE(FramesUntil([&] { return !deliveries.Of("disconnect").empty(); }));
    ASSERT_TRUE(FramesUntil([&] { return !deliveries.Of("connect").empty(); }));
    EXPECT_TRUE(deliveries.Of("open").empty());
    EXPECT_TRUE(deliveries.Of("close").empty());
    EXPECT_TRUE(deliveries.Of("connect")[0].onMainThread);
    EXPECT_TRUE(deliveries.Of("disconnect")[0].onMainThread);
    // Opening would normally raise the flag. With the handlers detached the new link leaves it as
    // it was cleared above.
    EXPECT_FALSE(socket->MyScoketDisconnected.load());
}

TEST_F(SocketIOComponentTest, TheHeartbeatKeepsAnAnsweringLinkAndReopensASilentOne)
{
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "pongs answered" : "pongs missing");
        auto& peer = Serve(SocketIoServer(answers));
        SocketIOComponent* socket = Connected([](SocketIOComponent& c) {
            c.pingInterval = 0.05f;
            c.pingTimeout = 0.3f;
        });
        auto pings = [&peer] {
            // Kept in a local so that both iterators belong to the same list.
            const auto received = peer.Received();
            return std::count(received.begin(), received.end(), "2");
        };
        if (answers) {
            // Twenty cycles take over three timeouts.
            ASSERT_TRUE(WaitUntil([&] { return pings() >= 20; }));
            EXPECT_EQ(peer.Opened(), 1u);
        } else {
            // A second opened link means that the client gave up the silent one and connected
            // again.
            ASSERT_TRUE(WaitUntil([&] { return peer.Opened() >= 2; }));
            EXPECT_GE(pings(), 1);
        }
        // Only one component can be active, so this one has to be gone before the next round
        // creates another. The frame that follows carries out the destruction.
        Engine::Destroy(socket->gameObject());
        runtime.RunFrames(1);
    }
}

TEST_F(SocketIOComponentTest, AnAddressAskingForEngineIoRevision4IsNeverOpened)
{
    Serve();
    SocketIOComponent* socket = Create({}, server->Url("/socket.io/?EIO=4&transport=websocket"));
    runtime.RunFrames(3);
    // Asked again, as a reopen would: still nothing, and no second line.
    socket->Connect();
    SocketIOComponent::SocketConnect();
    runtime.RunFrames(3);
    EXPECT_FALSE(socket->IsConnected());
    EXPECT_EQ(server->Opened(), 0u);
    EXPECT_FALSE(socket->MyScoketDisconnected.load());
    // Three attempts were made, by the first frame, by Connect and by SocketConnect, and they
    // share one line.
    EXPECT_EQ(log.Count("must accept Engine.IO revision 3 (EIO=3): not connecting"), 1u);
}

// The heartbeat on a manual clock of its own: the frames do not move it, the
// test does, and the server answers the pings it is told to.
class HeartbeatTest : public SocketIOComponentTest {
protected:
    // Answers pings while `answering`; each pong is followed by an open
    // packet whose sid counts the pongs, so the test knows when one arrived
    // (the receive thread handles frames in order).
    SocketIOComponent* Start(const std::function<void(SocketIOComponent&)>& configure = {})
    {
        auto options = SocketIoServer(false);
        options.answer = [this](const std::string& text) {
            // Without an answer no new sid is sent either, so a silent server leaves the last
            // pong's number in place.
            if (text != "2" || !answering.load())
                return Strings{};
            return Strings{"3", R"(0{"sid":"pong)" + std::to_string(++pongs) + R"("})"};
        };
        Serve(std::move(options));
        SocketIOComponent* socket = Create([this, configure](SocketIOComponent& c) {
            // Has to be set before the first frame, because the heartbeat starts with the
            // connection.
            c.heartbeatClock = pulse;
            if (configure)
                configure(c);
        });
        // The open packet and the first pong can both arrive between two looks at the sid, so s1
        // may already have been replaced by pong1. Waiting for s1 alone could miss it.
        EXPECT_TRUE(FramesUntil([&] { return socket->sid() == "s1" || socket->sid() == "pong1"; }));
        return socket;
    }
    long Pings() const
    {
        const auto received = server->Received();
        return std::count(received.begin(), received.end(), "2");
    }
    std::shared_ptr<Engine::ManualClock> pulse = std::make_shared<Engine::ManualClock>();
    // Switched by the test while the server's answer function reads it, hence atomic.
    std::atomic<bool> answering{true};
    std::atomic<int> pongs{0};
};

TEST_F(HeartbeatTest, ASilentServerIsFoundWithinOnePingTimeoutOfItsLastPong)
{
    SocketIOComponent* socket = Start();
    // The first ping goes out as the link opens; its pong comes at once.
    ASSERT_TRUE(WaitUntil([&] { return socket->sid() == "pong1"; }));
    answering = false;

    // Then the server falls silent. The next ping waits for the interval...
    pulse->Set(25.0);
    ASSERT_TRUE(WaitUntil([&] { return Pings() == 2; }));
    EXPECT_EQ(server->Opened(), 1u);
    // ...and the link goes 60 s after the last pong, not 25 + 60 s.
    pulse->Set(60.0);
    ASSERT_TRUE(WaitUntil([&] { return server->Opened() == 2; }));
    EXPECT_LE(pulse->Now(), 60.0);
    // Ends the pings while the fixture's members still exist, because the server's answer function
    // uses them.
    Engine::Destroy(socket->gameObject());
    runtime.RunFrames(1);
}

TEST_F(HeartbeatTest, AnAnsweringServerKeepsItsLinkForAnyLength)
{
    SocketIOComponent* socket = Start();
    ASSERT_TRUE(WaitUntil([&] { return socket->sid() == "pong1"; }));
    // Ten minutes of pings, each answered: one ping every interval, never a
    // reconnect.
    for (int cycle = 2; cycle <= 25; ++cycle) {
        // The clock moves one interval at a time and then waits for the pong, so no more than 25 s
        // pass between two pongs. Ten minutes in a single step would run past the 60 s limit.
        pulse->Advance(25.0);
        ASSERT_TRUE(WaitUntil([&] { return socket->sid() == "pong" + std::to_string(cycle); })) << cycle;
    }
    // The ping at opening plus 24 cycles makes 25, and 24 times 25 s are the ten minutes.
    EXPECT_EQ(Pings(), 25);
    EXPECT_EQ(server->Opened(), 1u);
    Engine::Destroy(socket->gameObject());
    runtime.RunFrames(1);
}

TEST_F(HeartbeatTest, AnIntervalLongerThanTheTimeoutStillLeavesThePongTime)
{
    SocketIOComponent* socket = Start([](SocketIOComponent& c) {
        c.pingInterval = 90.0f;
        c.pingTimeout = 20.0f;
    });
    // The clock moves only once the first pong has been taken in.
    ASSERT_TRUE(WaitUntil([&] { return socket->sid() == "pong1"; }));
    // The next ping comes halfway to the deadline, not after 90 s.
    pulse->Set(10.0);
    // With a timeout of 20 s the ping goes out after 10 s, which leaves another 10 s for its pong.
    // Waiting out the interval of 90 s would lose a link that is in order.
    ASSERT_TRUE(WaitUntil([&] { return Pings() == 2; }));
    EXPECT_EQ(server->Opened(), 1u);
    Engine::Destroy(socket->gameObject());
    runtime.RunFrames(1);
}

TEST_F(SocketIOComponentTest, CloseSendsTheDisconnectPacketAndStopsAtOnceAndConnectStartsAgain)
{
    Serve();
    SocketIOComponent* socket = Connected([](SocketIOComponent& c) {
        // With an hour on each wait, a thread that slept instead of being woken could not meet the
        // 5 s limit at the end.
        c.reconnectDelay = 3600;
        c.pingInterval = 3600.0f;
        c.pingTimeout = 3600.0f;
    });
    const auto closing = std::chrono::steady_clock::now();
    socket->Close();
    // The component counts as disconnected at once, while the WebSocket itself may still be
    // closing; hence the wait for its state below.
    EXPECT_FALSE(socket->IsConnected());
    EXPECT_TRUE(log.Contains("in DisConnect() now "));
    ASSERT_TRUE(WaitUntil([&] { return socket->socket()->ReadyState() == Engine::WebSocket::State::Closed; }));
    EXPECT_EQ(Sent(*server), Strings{"41"});

    socket->Emit("lost");
    EXPECT_TRUE(log.Contains("Can't emit packet: not connected"));

    // The threads were woken instead of sleeping out an hour.
    socket->Connect();
    ASSERT_TRUE(WaitUntil([&] { return server->Opened() == 2; }));
    Engine::Destroy(socket->gameObject());
    runtime.RunFrames(1);
    // Measured from before Close, so the limit covers closing, connecting again and destroying
    // together.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 5s);
}

TEST_F(SocketIOComponentTest, DestroyingItDuringAStalledHandshakeTakesNoTime)
{
    LoopbackWsServer::Options silent;
    // The server takes the connection but never answers the upgrade request, which holds the
    // client in the Connecting state.
    silent.answerHandshake = false;
    Serve(silent);
    SocketIOComponent* socket = Create();
    runtime.RunFrames(1);
    // Waits until the client has really reached the server; destroying it earlier would not test a
    // stalled handshake.
    ASSERT_TRUE(WaitUntil([&] { return server->Accepted() == 1; }));
    EXPECT_EQ(socket->socket()->ReadyState(), Engine::WebSocket::State::Connecting);

    const auto start = std::chrono::steady_clock::now();
    Engine::Destroy(socket->gameObject());
    runtime.RunFrames(1);
    // The handshake alone would have waited 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(SocketIOComponent::Instance.Get(), nullptr);
}

TEST_F(SocketIOComponentTest, ASecondConnectWhileConnectedStartsNothing)
{
    Serve();
    SocketIOComponent* socket = Connected();
    socket->Connect();
    SocketIOComponent::SocketConnect();
    runtime.RunFrames(1);
    // The one line comes from the first frame's connect; neither of the two later calls adds
    // another.
    EXPECT_EQ(log.Count("in Connect() now "), 1u);
    EXPECT_EQ(server->Opened(), 1u);
}

TEST_F(SocketIOComponentTest, EmitsOnAStalledLinkNeverHoldUpTheFrame)
{
    auto stalled = SocketIoServer();
    stalled.readMessages = false;
    Serve(std::move(stalled));
    // A server that does not read sends no pongs either. The long timeout keeps the heartbeat from
    // reopening the link, which would end the stall.
    SocketIOComponent* socket = Connected([](SocketIOComponent& c) { c.pingTimeout = 3600.0f; });
    const boost::json::value big{{"pad", std::string(64 * 1024, 'x')}};

    // Far more than the socket buffers hold: a send that waited for the
    // peer would stop here for good.
    const auto start = std::chrono::steady_clock::now();
    // 20 frames of 10 emits at 64 KiB each come to 12.5 MiB.
    for (int frame = 0; frame < 20; ++frame) {
        for (int n = 0; n < 10; ++n)
            socket->Emit("OnBetsPlaced", big);
        runtime.RunFrames(1);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST_F(SocketIOComponentTest, ASecondComponentStepsAsideAndTheDelegatesDriveTheFirst)
{
    Serve();
    // Without autoConnect the frames below leave it unconnected, so the link can only come from
    // the static call.
    SocketIOComponent* first = Create([](SocketIOComponent& c) { c.autoConnect = false; });
    SocketIOComponent* second = Create();
    // The second component never gets a WebSocket, and Instance keeps pointing to the first.
    EXPECT_EQ(second->socket(), nullptr);
    EXPECT_EQ(SocketIOComponent::Instance.Get(), first);
    runtime.RunFrames(1);
    EXPECT_EQ(Engine::GameObject::Find("SocketIOComponents"), first->gameObject());
    EXPECT_FALSE(first->IsConnected());

    SocketIOComponent::SocketConnect();
    ASSERT_TRUE(FramesUntil([&] { return first->sid() == "s1"; }));
    SocketIOComponent::SocketDisconnect();
    ASSERT_TRUE(WaitUntil([&] { return Sent(*server) == Strings{"41"}; }));

    first->SetEnabled(false);
    SocketIOComponent::SocketConnect();
    // A disabled component no longer reacts to the static call.
    EXPECT_FALSE(first->IsConnected());
}

TEST_F(SocketIOComponentTest, QuittingSendsTheDisconnectPacket)
{
    Serve();
    Connected();
    // Quitting is only queued here; the next frame carries it out, and the component then leaves
    // the namespace with 41.
    runtime.QueueQuit();
    runtime.RunFrames(1);
    ASSERT_TRUE(WaitUntil([&] { return Sent(*server) == Strings{"41"}; }));
    EXPECT_TRUE(log.Contains("in DisConnect() now "));
}

} // namespace
} // namespace SocketIO
