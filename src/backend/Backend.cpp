/*
 * Builds and runs the whole backend in one process: storage, three HTTP services and the game
 * socket server. Start checks the options, opens storage, binds the listeners, creates the
 * services once the HTTP ports are known, and starts the threads last. Handlers reach the services
 * through the shared Impl, which owns every part and whose member order decides the order of
 * destruction. Stop takes the parts down in a fixed order and wakes Wait, while RunBackendMain
 * wraps it all in a command-line process that ends on a signal.
 */
#include "backend/Backend.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <boost/json/object.hpp>
#include <pthread.h>

#include "backend/AccountService.h"
#include "backend/AccountStore.h"
#include "backend/BalanceService.h"
#include "backend/Credentials.h"
#include "backend/Database.h"
#include "backend/GameHub.h"
#include "backend/GameServer.h"
#include "backend/HttpServer.h"
#include "backend/Outbox.h"
#include "backend/Pictures.h"
#include "backend/PlayerStore.h"
#include "backend/RoundStore.h"
#include "backend/SessionTokens.h"
#include "backend/SocketCredentials.h"
#include "backend/TlsCertificates.h"
#include "backend/Validation.h"
#include "backend/WebService.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"

namespace Backend {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
// Used both for the refund at startup and for the account service's links. The two must agree, or
// a restart could refund a withdrawal whose link still counts as good.
constexpr int64_t kConfirmLifetimeMs = 24 * 60 * 60 * 1000;

// The coin sellers of the directory: made-up people with made-up numbers.
std::vector<SellerSeed> Sellers()
{
    return {
        {"seller-1", "Asha Coin House", "+919000000001", "seller/0.png", 500000},
        {"seller-2", "Ravi Quick Coins", "+919000000002", "seller/1.png", 350000},
        {"seller-3", "Meera Top-Up", "+919000000003", "seller/2.png", 250000},
    };
}

std::string Base(const char* scheme, uint16_t port, const std::string& host = kLoopback)
{
    return std::string(scheme) + "://" + host + ":" + std::to_string(port);
}

// An IP literal, as the servers bind it.
struct ListenAddress {
    // While this is false the other fields mean nothing; CheckOptions refuses such an address
    // before they are used.
    bool valid = false;
    bool loopback = false;
    // How URLs name it: a wildcard by the loopback address of its family.
    std::string urlHost;
    // What the TLS certificate must name besides 127.0.0.1 and localhost.
    std::vector<std::string> certificateIps;
};

ListenAddress ReadListenAddress(const std::string& text)
{
    ListenAddress address;
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        const uint32_t host = ntohl(v4.s_addr);
        address.valid = true;
        address.loopback = (host >> 24) == 127;
        address.urlHost = host == 0 ? std::string(kLoopback) : text;
    } else if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        const bool wildcard = IN6_IS_ADDR_UNSPECIFIED(&v6);
        address.valid = true;
        address.loopback = IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
        address.urlHost = wildcard ? "[::1]" : "[" + text + "]";
        if (!address.loopback)
            address.certificateIps.push_back(wildcard ? "::1" : text);
        return address;
    }
    if (address.valid && !address.loopback && address.urlHost != kLoopback)
        address.certificateIps.push_back(text);
    return address;
}

// The cast cuts off any fraction smaller than one tick of the steady clock's duration.
SteadyDuration Seconds(double seconds)
{
    return std::chrono::duration_cast<SteadyDuration>(std::chrono::duration<double>(seconds));
}

// The result is false every time, so a check can set the message and leave in one return
// statement. A null error pointer just drops the text.
bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// Runs before anything is created on disk or bound, and reports only the first rule that is
// broken.
bool CheckOptions(const BackendOptions& o, std::string* error)
{
    const ListenAddress address = ReadListenAddress(o.listenAddress);
    if (!address.valid)
        return Fail(error, "the listen address must be an IPv4 or IPv6 address, not '" + o.listenAddress + "'");
    // With credentials off, the services get no session checker and the hub no credential checker,
    // so that setup is kept to loopback.
    if (!address.loopback && !o.credentials)
        return Fail(error, "listening beyond loopback needs credentials on");
    if (o.credentialLifetimeSeconds < 1 || o.credentialLifetimeSeconds > 366LL * 24 * 60 * 60 ||
        o.sessionLifetimeSeconds < 1 || o.sessionLifetimeSeconds > 366LL * 24 * 60 * 60)
        return Fail(error, "a credential lifetime must be within 1 second and a year");
    // Port 0 is allowed and lets the system pick a free one; the real number is read back after
    // binding. The range check also makes the later casts to uint16_t lossless.
    for (int port : {o.gamePort, o.balancePort, o.accountPort, o.webPort}) {
        if (port < 0 || port > 65535)
            return Fail(error, "a port must be within 0..65535");
    }
    if (o.dataDir.empty())
        return Fail(error, "the data folder is not set");
    // Written as negated ranges so that NaN is refused too: every comparison with NaN is false,
    // and the negation turns that into a failure.
    if (!(o.bettingSeconds >= 0.1 && o.bettingSeconds <= 3600) || !(o.drawSeconds >= 0 && o.drawSeconds <= 3600) ||
        !(o.pauseSeconds >= 0 && o.pauseSeconds <= 3600))
        return Fail(error, "round durations must be within 0..3600 seconds (betting at least 0.1)");
    if (o.demoPlayer && !Validation::IsToken(*o.demoPlayer, 64))
        return Fail(error, "the demo player id must be 1..64 letters, digits, '-' or '_'");
    if (o.startingBalance < 0 || o.pingIntervalMs <= 0 || o.pingTimeoutMs <= 0)
        return Fail(error, "the starting balance and the heartbeat must not be negative");
    return true;
}

} // namespace

// Members are destroyed from the last to the first, so a part may refer to those declared above it
// but must not be moved ahead of them. The object stays at one heap address for its whole life,
// which keeps the pointers into its optionals and the captured this valid.
struct Backend::Impl {
    BackendOptions options;
    ListenAddress address;
    TlsFiles tls;
    BackendPorts ports;

    std::unique_ptr<Database> database;
    std::optional<Credentials> credentials;
    std::optional<SocketCredentials> socketCredentials;
    // With credentials on: the sessions of the web services and the account server.
    std::optional<SessionTokens> sessions;
    std::unique_ptr<Outbox> outbox;
    std::unique_ptr<GameHub> hub;
    std::unique_ptr<BalanceService> balance;
    std::unique_ptr<AccountService> account;
    std::unique_ptr<WebService> web;

    // Declared last, so they go first: their threads use everything above.
    std::unique_ptr<HttpServer> balanceServer;
    std::unique_ptr<HttpServer> accountServer;
    std::unique_ptr<HttpServer> webServer;
    std::unique_ptr<GameServer> gameServer;

    // Guards stopped and pairs with stoppedSignal: Stop sets the flag under it, and Wait sleeps on
    // it.
    std::mutex stopMutex;
    std::condition_variable stoppedSignal;
    bool stopped = false;

    // Usable only after Listen has filled in the game port. The scheme follows the same loopback
    // test that decides in Listen whether the game server gets TLS files.
    std::string GameUrl() const
    {
        return Base(address.loopback ? "ws" : "wss", ports.game, address.urlHost) +
               "/socket.io/?EIO=3&transport=websocket";
    }
    bool OpenStorage(std::string* error);
    bool Listen(std::string* error);
    void CreateServices();
};

// Prepares everything that lives in the data folder. The database comes first because the refunds
// and the player rows need it. On false the message is in error, and Start gives up.
bool Backend::Impl::OpenStorage(std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Absolute, so the CA path in the listening line works from anywhere.
    const fs::path root = fs::absolute(options.dataDir, ec);
    if (ec)
        return Fail(error, "cannot resolve " + options.dataDir + ": " + ec.message());
    // Stored back, so CreateServices builds the picture folder from the same absolute path. The
    // options are Impl's own copy, and the caller's stay as they were.
    options.dataDir = root.string();
    fs::create_directories(root, ec);
    if (ec)
        return Fail(error, "cannot create " + root.string() + ": " + ec.message());
    // The folder holds keys and one-time passwords: owner only.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace, ec);
    database = Database::Open((root / "zorel.db").string(), error);
    if (!database)
        return false;
    // No round is running yet, so this cannot touch the bets of a live one. It has to stay ahead
    // of the hub's start.
    if (int refunded = RoundStore(*database).RefundOpenBets(); refunded > 0)
        Engine::Log::Line("backend: refunded " + std::to_string(refunded) + " bets of rounds that never ended");
    // Player id 0 selects all players, which returns the coins of links that ran out while the
    // backend was down.
    AccountStore(*database).RefundUnconfirmed(0, RealWallMs(), kConfirmLifetimeMs);
    if (!Pictures::EnsureGenerated((root / "pictures").string(), error))
        return false;
    auto files = TlsCertificates::Ensure((root / "tls").string(), error, address.certificateIps);
    if (!files)
        return false;
    tls = *files;
    credentials = Credentials::Open((root / "otp.key").string(), error);
    if (!credentials)
        return false;
    // Opened even with credentials off; the switch decides only whether sessions are made from it
    // and whether the hub receives it.
    socketCredentials = SocketCredentials::Open((root / "socket.key").string(), error);
    if (!socketCredentials)
        return false;
    if (options.credentials)
        sessions.emplace(*socketCredentials, options.sessionLifetimeSeconds, true, options.credentialLifetimeSeconds);
    outbox = std::make_unique<Outbox>((root / "outbox.jsonl").string());
    outbox->ShowCodesOnTerminal(options.codesOnTerminal);
    PlayerStore players(*database);
    if (!players.EnsureCoinSellers(Sellers(), RealWallMs()))
        return Fail(error, "cannot store the coin sellers");
    if (options.demoPlayer &&
        !players.Ensure(*options.demoPlayer, "Demo player", options.startingBalance, RealWallMs()))
        return Fail(error, "cannot create the demo player");
    return true;
}

// The order is forced by what each step needs: the HTTP servers must be bound before their ports
// can be read, the services need those ports, and the game server needs the hub that
// CreateServices makes.
bool Backend::Impl::Listen(std::string* error)
{
    // Shared setup of the three HTTP servers. Passing no TLS files means plain HTTP and leaves the
    // bind address at the default of HttpServerOptions.
    auto http = [this](const char* name, int port, std::optional<TlsFiles> files, auto handle, HttpBodyLimit limit) {
        HttpServerOptions serverOptions{name, static_cast<uint16_t>(port), files, options.threads};
        // Only TLS services leave loopback: the others carry passwords and
        // player ids in the clear.
        if (files)
            serverOptions.address = options.listenAddress;
        return HttpServer::Listen(serverOptions, handle, std::move(limit));
    };
    // The services are made once the ports are known (their pages and
    // pictures name them); nothing is served before Start().
    auto balanceListen = http(
        "balance", options.balancePort, std::nullopt,
        [this](const HttpRequest& request) { return balance->Handle(request); }, &BalanceService::BodyLimit);
    if (!balanceListen)
        return Fail(error, balanceListen.Error());
    auto accountListen = http(
        "account", options.accountPort, std::nullopt,
        [this](const HttpRequest& request) { return account->Handle(request); }, &AccountService::BodyLimit);
    if (!accountListen)
        return Fail(error, accountListen.Error());
    auto webListen = http(
        "web", options.webPort, tls, [this](const HttpRequest& request) { return web->Handle(request); },
        &WebService::BodyLimit);
    if (!webListen)
        return Fail(error, webListen.Error());
    balanceServer = std::move(balanceListen.Value());
    accountServer = std::move(accountListen.Value());
    webServer = std::move(webListen.Value());
    // Read from the bound server and not from the options, since a configured port of 0 would
    // otherwise end up in the addresses that clients are given.
    ports.balance = balanceServer->Port();
    ports.account = accountServer->Port();
    ports.web = webServer->Port();
    CreateServices();
    GameServerOptions gameOptions;
    gameOptions.address = options.listenAddress;
    if (!address.loopback)
        gameOptions.tls = tls;
    gameOptions.port = static_cast<uint16_t>(options.gamePort);
    // An explicit count wins. Otherwise the number of cores is held within 2 to 8: 16 cores give 8
    // threads, and the 0 that hardware_concurrency may return when it cannot tell gives 2.
    gameOptions.threads = options.gameThreads > 0
                              ? options.gameThreads
                              : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 8);
    gameOptions.clock = RealSteadyNow;
    gameOptions.pingIntervalMs = options.pingIntervalMs;
    gameOptions.pingTimeoutMs = options.pingTimeoutMs;
    auto gameListen = GameServer::Listen(gameOptions, *hub);
    if (!gameListen)
        return Fail(error, gameListen.Error());
    gameServer = std::move(gameListen.Value());
    ports.game = gameServer->Port();
    // Hub and game server need each other, so the server takes the hub when it is made and the hub
    // learns of the server here, before either is started.
    hub->Attach(*gameServer);
    return true;
}

// Needs the web and account ports, so it must run after those servers are bound and before the
// game server is made. The same picture address goes to the account, web and hub options.
void Backend::Impl::CreateServices()
{
    const std::string pictureFolder = (std::filesystem::path(options.dataDir) / "pictures").string();
    const std::string pictureBase = Base("https", ports.web, address.urlHost) + "/pictures/";
    balance = std::make_unique<BalanceService>(*database);

    AccountServiceOptions accountOptions;
    accountOptions.pictureFolder = pictureFolder;
    accountOptions.pictureBase = pictureBase;
    // Names the loopback host whatever the listen address is, because the account server has no
    // TLS and does not leave loopback.
    accountOptions.publicBase = Base("http", ports.account);
    accountOptions.startingBalance = options.startingBalance;
    accountOptions.confirmLifetimeMs = kConfirmLifetimeMs;
    // A borrowed pointer into Impl, null with credentials off, which the account service takes as
    // the sign to trust the account named in the body.
    accountOptions.sessions = sessions ? &*sessions : nullptr;
    account = std::make_unique<AccountService>(*database, *credentials, *outbox, accountOptions);

    WebServiceOptions webOptions;
    webOptions.pictureFolder = pictureFolder;
    webOptions.pictureBase = pictureBase;
    webOptions.startingBalance = options.startingBalance;
    webOptions.sessions = sessions ? &*sessions : nullptr;
    web = std::make_unique<WebService>(*database, webOptions);

    GameHubOptions hubOptions;
    hubOptions.durations =
        RoundDurations{Seconds(options.bettingSeconds), Seconds(options.drawSeconds), Seconds(options.pauseSeconds)};
    hubOptions.seed = options.seed;
    hubOptions.pictureBase = pictureBase;
    hubOptions.weeklyPrize = options.weeklyPrize;
    hubOptions.tamper = options.tamperDraw;
    hubOptions.credentials = options.credentials ? &*socketCredentials : nullptr;
    hub = std::make_unique<GameHub>(*database, hubOptions);
}

Backend::Backend(std::unique_ptr<Impl> impl_) : impl(std::move(impl_)) {}

// Stop does nothing the second time, so destroying a backend that was already stopped is fine.
Backend::~Backend() { Stop(); }

// Any failing step returns its message, and the half-built Impl is released with its unique_ptr.
// Threads are started only after every step that can report an error has passed.
Engine::Result<std::unique_ptr<Backend>> Backend::Start(const BackendOptions& options)
{
    using Started = Engine::Result<std::unique_ptr<Backend>>;
    std::string error;
    auto failed = [&error] { return Started::Failure(error.empty() ? "the backend did not start" : error); };
    if (!CheckOptions(options, &error))
        return failed();
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->address = ReadListenAddress(options.listenAddress);
    if (!impl->OpenStorage(&error) || !impl->Listen(&error))
        return failed();
    // The hub starts before the game server that feeds it connections, the reverse of which would
    // let players reach a hub that is not yet running.
    impl->hub->Start();
    impl->gameServer->Start();
    impl->balanceServer->Start();
    impl->accountServer->Start();
    impl->webServer->Start();
    return Started::Success(std::unique_ptr<Backend>(new Backend(std::move(impl))));
}

BackendPorts Backend::Ports() const { return impl->ports; }

std::string Backend::CaFile() const { return impl->tls.caFile; }

// One line of JSON with the address of each service and the CA file, meant to be read by programs.
// The demo part appears only when a demo player is configured, and its socket URL carries a newly
// minted credential when credentials are on.
std::string Backend::ListeningLine() const
{
    const auto& ports = impl->ports;
    boost::json::object where;
    where["game"] = impl->GameUrl();
    where["balance"] = Base("http", ports.balance);
    where["account"] = Base("http", ports.account);
    where["web"] = Base("https", ports.web, impl->address.urlHost);
    where["ca"] = impl->tls.caFile;
    if (impl->options.demoPlayer) {
        // The launch extras of a host application, so that scripts and tests
        // can act as the demo player the way the client does.
        boost::json::object demo;
        demo["userId"] = *impl->options.demoPlayer;
        demo["url"] = Base("http", ports.balance);
        demo["socketUrl"] = SocketUrlFor(*impl->options.demoPlayer);
        where["demo"] = std::move(demo);
    }
    boost::json::object line;
    line["listening"] = std::move(where);
    return Engine::Json::Serialize(line);
}

// An empty string means that credentials are off; SocketUrlFor relies on this to leave the URL
// without the parameter.
std::string Backend::MintSocketCredential(const std::string& userId) const
{
    if (!impl->options.credentials)
        return {};
    return impl->socketCredentials->Mint(userId, RealWallMs(), impl->options.credentialLifetimeSeconds);
}

std::string Backend::SocketUrlFor(const std::string& userId) const
{
    const std::string credential = MintSocketCredential(userId);
    if (credential.empty())
        return impl->GameUrl();
    // Joined with "&" because the game URL already has a query string.
    return impl->GameUrl() + "&" + SocketCredentials::kQueryParameter + "=" + credential;
}

// The mutex is held for the whole shutdown, so a second caller blocks until the first has finished
// and then returns at once. The servers' threads must therefore not call Stop or Wait themselves.
void Backend::Stop()
{
    std::unique_lock lock(impl->stopMutex);
    if (impl->stopped)
        return;
    // Rounds first, so no step runs against a closing transport; then the
    // game connections, whose ends the hub hears; then the HTTP services.
    impl->hub->Stop();
    impl->gameServer->Stop();
    impl->hub->DropConnections();
    impl->balanceServer->Stop();
    impl->accountServer->Stop();
    impl->webServer->Stop();
    impl->stopped = true;
    impl->stoppedSignal.notify_all();
}

void Backend::Wait()
{
    std::unique_lock lock(impl->stopMutex);
    // The condition is tested before sleeping and after each wakeup, so a Stop that came earlier
    // is not missed and a spurious wakeup does not end the wait.
    impl->stoppedSignal.wait(lock, [this] { return impl->stopped; });
}

// Text that does not parse, or parses to something other than an object, is dropped without
// notice. The frame is built once and handed to the game server for all connections.
void Backend::BroadcastToAll(const std::string& event, const std::string& jsonObject)
{
    auto payload = Engine::Json::Parse(jsonObject);
    if (!payload || !payload->is_object())
        return;
    impl->gameServer->Broadcast(MakeFrame(SocketProtocol::EventFrame(event, *payload)));
}

size_t Backend::GameConnections() const { return impl->gameServer->Connections(); }

int RunBackendMain(const BackendOptions& options)
{
    // Blocked before any thread starts, so every thread inherits the mask
    // and only sigwait below takes the signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection that the peer has closed would otherwise end the process; with the
    // signal ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    auto started = Backend::Start(options);
    if (!started) {
        std::fprintf(stderr, "zorel backend: %s\n", started.Error().c_str());
        return 1;
    }
    const auto backend = std::move(started.Value());
    std::printf("%s\n", backend->ListeningLine().c_str());
    // Output to a pipe is buffered, so without the flush a program waiting for the listening line
    // might not see it while the backend runs.
    std::fflush(stdout);
    int received = 0;
    // Sleeps here for the life of the process. A signal that came during startup stays pending
    // because it is blocked, and is taken at once.
    sigwait(&signals, &received);
    Engine::Log::Line(std::string("backend: ") + (received == SIGINT ? "SIGINT" : "SIGTERM") + ", stopping");
    backend->Stop();
    return 0;
}

} // namespace Backend
