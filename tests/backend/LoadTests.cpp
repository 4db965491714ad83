// A thousand game connections on loopback for two short rounds: every
// client gets every event of both rounds and the server stays responsive.
// Bounded in clients, rounds and time.

#include "engine/net/AsioDiagnostics.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include "backend/Database.h"
#include "backend/PlayerStore.h"
#include "backend/support/RunningBackend.h"
#include "backend/support/TestSocket.h"
#include "engine/json/Json.h"

namespace BackendTest {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

constexpr int kClients = 1000;
constexpr int kBettors = 100;
constexpr int kRounds = 2;

// The tally shared by all clients. Each client counts once, as done or as failed, so the run is
// over when the two add up to kClients.
struct Progress {
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    int failed = 0;

    void Count(bool ok)
    {
        std::lock_guard lock(mutex);
        (ok ? done : failed) += 1;
        changed.notify_all();
    }
};

// One game client: joins as its player, bets when it is a bettor, and
// follows each round through its events in order.
class LoadClient : public std::enable_shared_from_this<LoadClient> {
public:
    // `target` carries the player's credential, as a host application hands it over.
    LoadClient(net::io_context& ioc, std::string userId_, std::string target_, bool bettor_, Progress& progress_)
        : ws(net::make_strand(ioc)), userId(std::move(userId_)), target(std::move(target_)), bettor(bettor_),
          progress(progress_)
    {}

    // Separate from the constructor because shared_from_this() needs a shared_ptr that already
    // owns the client. The handlers bound here and below hold such a pointer and keep the client
    // alive while an operation is pending.
    void Start(uint16_t port)
    {
        beast::get_lowest_layer(ws).expires_after(30s);
        beast::get_lowest_layer(ws).async_connect(
            tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
            beast::bind_front_handler(&LoadClient::OnConnect, shared_from_this(), port));
    }

    int completeRounds = 0;
    int acceptedBets = 0;
    bool joined = false;

private:
    void OnConnect(uint16_t port, beast::error_code ec)
    {
        if (ec)
            return Fail();
        // The 30 s were for connecting only; left running, they would cut off the reads of the
        // rounds that follow.
        beast::get_lowest_layer(ws).expires_never();
        ws.async_handshake("127.0.0.1:" + std::to_string(port), target,
                           beast::bind_front_handler(&LoadClient::OnHandshake, shared_from_this()));
    }

    void OnHandshake(beast::error_code ec)
    {
        if (ec)
            return Fail();
        ws.text(true);
        Send("42" +
             Engine::Json::Serialize(boost::json::array{
                 "RegisterPlayer",
                 boost::json::object{{"playerId", userId}, {"balance", "1000"}, {"gameId", "4"}, {"userId", userId}}}));
        Read();
    }

    // One read is pending at a time: OnRead starts the next one after it has emptied the buffer.
    void Read() { ws.async_read(buffer, beast::bind_front_handler(&LoadClient::OnRead, shared_from_this())); }

    void OnRead(beast::error_code ec, size_t)
    {
        if (ec)
            return Fail();
        const std::string frame = beast::buffers_to_string(buffer.data());
        // Without this the next frame would be appended to the one just handled.
        buffer.consume(buffer.size());
        if (auto event = EventOf(frame))
            Follow(event->first, event->second);
        if (!finished)
            Read();
    }

    // Each round must bring, in this order: OnTimerStart, OnTimeUp, OnWinNo,
    // userWinAmount, topWinner.
    void Follow(const std::string& name, const boost::json::value& payload)
    {
        // `stage` is the index of the event expected next; 0 means that no round is being
        // followed.
        static const char* const kOrder[] = {"OnTimerStart", "OnTimeUp", "OnWinNo", "userWinAmount", "topWinner"};
        if (name == "OnCurrentTimer")
            joined = true;
        if (name == "OnBetsPlaced" && payload.is_object()) {
            const auto* data = payload.as_object().if_contains("data");
            if (data && data->is_object() && data->as_object().if_contains("status") &&
                *data->as_object().if_contains("status") == 200)
                ++acceptedBets;
        }
        // A timer start begins a fresh count even in the middle of a round, so a round counts only
        // when seen from its start. Bettors bet at each one.
        if (name == kOrder[0]) {
            stage = 1;
            if (bettor)
                Send(BetFrame());
            return;
        }
        // Other events, and those out of order, leave the stage alone. In a full round OnTimeUp
        // moves it from 1 to 2, and topWinner from 4 to 5, which completes the round.
        if (stage == 0 || stage >= 5 || name != kOrder[stage])
            return;
        if (++stage < 5)
            return;
        stage = 0;
        if (++completeRounds == kRounds) {
            // Set before the socket is closed, so that an operation ended by the close does not
            // count this client again as failed.
            finished = true;
            progress.Count(true);
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().close(ignored);
        }
    }

    std::string BetFrame() const
    {
        boost::json::object bets{{"userId", userId}, {"gameID", "4"}, {"storeId", "1"}};
        // Bets 10 under each of the eight keys, so each round's bet covers all of them.
        for (const char* key : {"carrot_total_bets", "papaya_total_bets", "cabbage_total_bets", "chicken_total_bets",
                                "pizza_total_bets", "roll_total_bets", "hotdog_total_bets", "tomato_total_bets"})
            bets[key] = 10;
        return "42" + Engine::Json::Serialize(boost::json::array{"OnBetsPlaced", bets});
    }

    // A WebSocket stream allows one write at a time, so texts queue up. A size of 1 after the push
    // means that no write is running; otherwise the running one goes on to this text when it
    // completes.
    void Send(std::string text)
    {
        queue.push_back(std::move(text));
        if (queue.size() == 1)
            WriteNext();
    }

    void WriteNext()
    {
        // The buffer points into the front string, which therefore stays queued until the handler
        // pops it. Pushing more onto the deque does not move it.
        ws.async_write(net::buffer(queue.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
            self->queue.pop_front();
            if (ec)
                return self->Fail();
            if (!self->queue.empty())
                self->WriteNext();
        });
    }

    void Fail()
    {
        // A read and a write can both fail on one broken connection; only the first is counted.
        if (finished)
            return;
        finished = true;
        progress.Count(false);
    }

    // Built on a strand, so a client's handlers do not overlap although two threads run the
    // io_context. That is why the fields below need no lock.
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::deque<std::string> queue;
    std::string userId;
    std::string target;
    bool bettor = false;
    Progress& progress;
    int stage = 0;
    bool finished = false;
};

TEST(BackendLoad, AThousandClientsGetEveryEventOfTwoRounds)
{
    RunningBackend backend(2.0, 0.3, 0.3);
    {
        // The players exist before their clients join, and the scope closes this database handle
        // before the load begins.
        auto database = Backend::Database::Open(backend.DataDir() + "/zorel.db");
        ASSERT_TRUE(database);
        Backend::PlayerStore players(*database);
        for (int i = 0; i < kClients; ++i)
            ASSERT_TRUE(players.Ensure("load-" + std::to_string(i), "Load " + std::to_string(i), 100000, 0));
    }

    net::io_context ioc;
    // Keeps run() from returning should it find nothing pending, until the test stops it.
    auto work = net::make_work_guard(ioc);
    Progress progress;
    std::vector<std::shared_ptr<LoadClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        const std::string userId = "load-" + std::to_string(i);
        clients.push_back(
            std::make_shared<LoadClient>(ioc, userId, backend.GameTarget(userId), i < kBettors, progress));
        // Only queues the connect; nothing runs until the threads start below, so the list is
        // complete by then.
        clients.back()->Start(backend.GamePort());
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&ioc] { ioc.run(); });

    // While loaded, the other servers and a fresh connection still answer.
    const auto balance = PostForm(backend.Balance("/auth/login"), "userId=load-1");
    EXPECT_EQ(balance.status, 200) << balance.error;
    auto probe = TestSocket::Connect(backend.GamePort());
    ASSERT_TRUE(probe);
    probe->Next();
    probe->Next();
    probe->Send("2");
    EXPECT_EQ(probe->Next(10s), "3");

    {
        std::unique_lock lock(progress.mutex);
        // Ends early once each client has counted itself. After 60 s the test goes on, and the
        // checks below show how many are missing.
        progress.changed.wait_for(lock, 60s, [&] { return progress.done + progress.failed == kClients; });
    }
    work.reset();
    ioc.stop();
    // Once both threads have ended, the clients' plain fields can be read here without a lock.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(progress.failed, 0);
    EXPECT_EQ(progress.done, kClients);
    int bets = 0;
    for (const auto& client : clients) {
        EXPECT_TRUE(client->joined);
        EXPECT_EQ(client->completeRounds, kRounds);
        bets += client->acceptedBets;
    }
    // A lower bound of 100 x 2 = 200: a bettor bets at each timer start, including one whose round
    // it does not complete.
    EXPECT_GE(bets, kBettors * kRounds);
}

} // namespace
} // namespace BackendTest
