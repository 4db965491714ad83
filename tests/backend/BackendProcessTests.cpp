// `zorel backend` as its own process: the line it prints, how it stops on a
// signal, and what a kill leaves in its database.

#include <csignal>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backend/Backend.h"
#include "backend/support/RunningBackend.h"
#include "backend/support/TestSocket.h"
#include "engine/json/Json.h"

// POSIX leaves it to the program to declare this variable. It is handed to the spawn so that the
// child gets this process's environment.
extern char** environ;

namespace BackendTest {
namespace {

using namespace std::chrono_literals;

// One `zorel backend` child with its standard output on a pipe.
class BackendProcess {
public:
    // Starts the child and keeps the read end of its output pipe. A failed pipe or spawn throws
    // nothing; it shows later, when Line returns no text.
    explicit BackendProcess(const std::string& dataDir, const std::vector<std::string>& extra = {})
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the pipe's write end becomes standard output and the read end is closed,
        // so the parent is the only reader.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Ports of 0 let the system choose, which is why the tests read the real ones from the
        // printed line. Sixty seconds of betting keep a round open while a test places its bet.
        std::vector<std::string> args = {ZOREL_BINARY,        "backend", "--data-dir",     dataDir, "--game-port", "0",
                                         "--balance-port",    "0",       "--account-port", "0",     "--web-port",  "0",
                                         "--betting-seconds", "60",      "--demo-player",  "demo"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // The loop must take references: argv points into the strings held by args, and pointers
        // into loop copies would dangle. For the same reason args must not change between here and
        // the spawn.
        for (auto& arg : args)
            argv.push_back(arg.data());
        // The argument array has to end with a null pointer, as for any exec call.
        argv.push_back(nullptr);
        // posix_spawn reports failure through its return value, and pid has no defined content
        // then, so it is set back to -1.
        if (posix_spawn(&pid, ZOREL_BINARY, &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        // The parent's copy of the write end is closed right after this. While it stayed open, the
        // read end would never report the end of output, and Signal would run into its timeout.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output = out[0];
    }
    // Ends a child that a test left running, also after a failed assertion, and reaps it so that
    // no zombie remains. After a successful Signal pid is -1, and only the pipe is left to close.
    ~BackendProcess()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            ::close(output);
    }

    // The first line it prints, within `timeout`.
    std::optional<std::string> Line(std::chrono::milliseconds timeout = 20s)
    {
        // One deadline for the whole call, so output that trickles in piece by piece cannot extend
        // the wait.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string text;
        while (text.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{output, POLLIN, 0};
            // The check on the remaining time comes first because poll takes a negative timeout as
            // "wait forever".
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char buffer[4096];
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            // Zero means that the child closed its output without finishing a line, which is how a
            // refused start shows up here.
            if (n <= 0)
                return std::nullopt;
            text.append(buffer, static_cast<size_t>(n));
        }
        // A read can bring more than one line; what follows the first newline is dropped, so this
        // is meant for one call per process.
        return text.substr(0, text.find('\n'));
    }
    // Sends `signal` and answers the exit status, or none within `timeout`.
    // The end shows as the end of its output: the pipe closes with it.
    std::optional<int> Signal(int signal, std::chrono::milliseconds timeout = 10s)
    {
        ::kill(pid, signal);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ended{output, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ended, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char drain[4096];
            // Output still arriving is read and thrown away, so the child cannot block on a full
            // pipe while it shuts down. The loop ends when read finds the end of the output.
            if (::read(output, drain, sizeof drain) <= 0)
                break;
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid)
            return std::nullopt;
        // The number may be given to another process once the child is reaped, so it is forgotten
        // here and the destructor will not send a kill to it.
        pid = -1;
        // This is the raw wait status. Callers take it apart with WIFEXITED, WEXITSTATUS or
        // WIFSIGNALED.
        return status;
    }

private:
    pid_t pid = -1;
    int output = -1;
};

// The port of "scheme://127.0.0.1:PORT/...".
uint16_t PortOf(const boost::json::value& url)
{
    const std::string text(url.as_string());
    const size_t colon = text.find(':', text.find("//"));
    return static_cast<uint16_t>(std::stoi(text.substr(colon + 1)));
}

TEST(BackendProcess, PrintsWhereItListensAndStopsOnSigterm)
{
    ScratchDir dir;
    BackendProcess process(dir.File("data"));
    auto line = process.Line();
    ASSERT_TRUE(line);
    auto listening = Engine::Json::Parse(*line);
    ASSERT_TRUE(listening && listening->is_object()) << *line;
    const auto& where = listening->at("listening");
    for (const char* key : {"game", "balance", "account", "web", "ca"})
        EXPECT_TRUE(where.as_object().contains(key)) << key;
    EXPECT_EQ(where.at("demo").at("userId"), "demo");
    EXPECT_EQ(where.at("demo").at("url"), where.at("balance"));
    // A login over HTTP shows that the printed address is already being served when the line
    // appears.
    EXPECT_EQ(PostForm(std::string(where.at("balance").as_string()) + "/auth/login", "userId=demo").status, 200);
    auto status = process.Signal(SIGTERM);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// The bet is killed off right after its reply with status 200. SIGKILL cannot be caught, so no
// shutdown code runs, and what the file holds was stored while the backend was still running.
TEST(BackendProcess, AKilledBackendLosesNoAcceptedBet)
{
    ScratchDir dir;
    const std::string data = dir.File("data");
    {
        // The block ends the process, and with it its hold on the database, before the file is
        // read below.
        BackendProcess process(data);
        auto line = process.Line();
        ASSERT_TRUE(line);
        auto listening = Engine::Json::Parse(*line);
        ASSERT_TRUE(listening && listening->is_object());
        // As the demo player, through the launch extras the line gives.
        const std::string socketUrl(listening->at("listening").at("demo").at("socketUrl").as_string());
        auto socket = TestSocket::Connect(PortOf(listening->at("listening").at("game")),
                                          socketUrl.substr(socketUrl.find("/socket.io/")));
        ASSERT_TRUE(socket);
        socket->Emit(
            "RegisterPlayer",
            boost::json::object{{"playerId", "demo"}, {"balance", "1000"}, {"gameId", "4"}, {"userId", "demo"}});
        ASSERT_TRUE(socket->WaitEvent("OnCurrentTimer"));
        socket->Emit("OnBetsPlaced", boost::json::object{{"userId", "demo"},
                                                         {"gameID", "4"},
                                                         {"storeId", "1"},
                                                         {"carrot_total_bets", 700},
                                                         {"papaya_total_bets", 0},
                                                         {"cabbage_total_bets", 0},
                                                         {"chicken_total_bets", 0},
                                                         {"pizza_total_bets", 0},
                                                         {"roll_total_bets", 0},
                                                         {"hotdog_total_bets", 0},
                                                         {"tomato_total_bets", 0}});
        auto placed = socket->WaitEvent("OnBetsPlaced");
        ASSERT_TRUE(placed);
        ASSERT_EQ(placed->at("data").at("status"), 200);
        auto status = process.Signal(SIGKILL);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status));
    }
    {
        // The stake is already taken, 10000 - 700 = 9300, and state 0 marks a bet whose round has
        // neither paid out nor been refunded.
        SQLite::Database db(data + "/zorel.db", SQLite::OPEN_READONLY);
        SQLite::Statement bet(db, "SELECT b.bat, b.state, p.balance FROM bets b JOIN players p ON p.id = b.player_id "
                                  "WHERE p.user_key = 'demo'");
        ASSERT_TRUE(bet.executeStep());
        EXPECT_EQ(bet.getColumn(0).getInt64(), 700);
        EXPECT_EQ(bet.getColumn(1).getInt(), 0);
        EXPECT_EQ(bet.getColumn(2).getInt64(), 9300);
    }
    // The next start gives the coins of the round that never ended back.
    Backend::BackendOptions options;
    options.gamePort = options.balancePort = options.accountPort = options.webPort = 0;
    options.dataDir = data;
    auto started = Backend::Backend::Start(options);
    ASSERT_TRUE(started) << started.Error();
    // Moving the backend out of the result keeps it running until the test ends, which the request
    // below needs. It must answer 9300 + 700 = 10000.
    const auto restarted = std::move(started.Value());
    EXPECT_EQ(JsonOf(PostForm("http://127.0.0.1:" + std::to_string(restarted->Ports().balance) + "/auth/login",
                              "userId=demo"))
                  .at("result")
                  .at("currentBalance"),
              10000);
}

// Three starts that differ only in their extra options: two must fail before printing a line, and
// the loopback one must run.
TEST(BackendProcess, CredentialsCanBeTurnedOffOnlyOnLoopback)
{
    ScratchDir dir;
    {
        BackendProcess refused(dir.File("wide"), {"--listen", "0.0.0.0", "--no-credentials"});
        EXPECT_FALSE(refused.Line(10s));
        // The child has ended by itself but is not yet reaped, so it can still be signalled
        // without effect. Exit status 1 tells its own refusal from a stop by SIGTERM, which would
        // give 0.
        auto status = refused.Signal(SIGTERM);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    }
    {
        BackendProcess named(dir.File("named"), {"--listen", "localhost"});
        EXPECT_FALSE(named.Line(10s));
    }
    // Development mode: the demo player's URL is the bare one, and a
    // connection plays as whoever it registers as.
    BackendProcess open(dir.File("open"), {"--no-credentials"});
    auto line = open.Line();
    ASSERT_TRUE(line);
    auto listening = Engine::Json::Parse(*line);
    ASSERT_TRUE(listening && listening->is_object()) << *line;
    const auto& where = listening->at("listening");
    EXPECT_EQ(where.at("demo").at("socketUrl"), where.at("game"));
    // No token is passed, yet the snapshot must show demo's 10000. With credentials on, the same
    // connection would be a watcher and get 0.
    auto socket = TestSocket::Connect(PortOf(where.at("game")));
    ASSERT_TRUE(socket);
    socket->Emit("RegisterPlayer",
                 boost::json::object{{"playerId", "demo"}, {"balance", "1000"}, {"gameId", "4"}, {"userId", "demo"}});
    auto snapshot = socket->WaitEvent("OnCurrentTimer");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->at("balance"), "10000");
}

} // namespace
} // namespace BackendTest
