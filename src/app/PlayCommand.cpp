#include "app/PlayCommand.h"

#include <cstdio>
#include <string>

#include "frontend/headless/ClientSession.h"

namespace App {

PlayCommand::PlayCommand(CLI::App& app)
{
    auto* play = app.add_subcommand("play", "start the reference backend on free loopback ports and the client on it");
    AddClientFlags(*play, options, extras, headless);
    play->add_flag("--lobby", lobby, "start in the lobby instead of the game screen");
    play->add_option("--player", user, "user id of the demo player");
    AddBackendFlags(*play, backend, false);
}

void PlayCommand::PointAt(const Backend::Backend& server)
{
    auto ports = server.Ports();
    std::string loopback = "127.0.0.1";
    ApplyExtras(extras, options);
    if (options.extras) {
        auto& bundle = *options.extras;
        bundle.try_emplace("userId", user);
        bundle.try_emplace("url", "http://" + loopback + ":" + std::to_string(ports.balance));
        bundle.try_emplace("GameId", "4");
        // As a host application does: the socket URL carries the player's credential.
        bundle.try_emplace("socketUrl", server.SocketUrlFor(bundle.at("userId")));
    }
    auto& hosts = options.hosts;
    hosts.accountHost = loopback + ":" + std::to_string(ports.account);
    hosts.balanceHost = loopback + ":" + std::to_string(ports.balance);
    hosts.webHost = loopback + ":" + std::to_string(ports.web);
    hosts.sellerHost = hosts.webHost;
    // The lobby's Play opens the game on the embedded game socket.
    hosts.gameSocketUrl =
        "ws://" + loopback + ":" + std::to_string(ports.game) + "/socket.io/?EIO=3&transport=websocket";
    if (hosts.caFile.empty())
        hosts.caFile = server.CaFile();
}

int PlayCommand::Run()
{
    if (options.dataDir.empty())
        options.dataDir = Frontend::DefaultDataDir();
    if (lobby && options.scene.empty())
        options.scene = "MainScene";
    // Launch extras that name servers mean a real deployment: no embedded
    // backend, the client goes where the flags say.
    if (extras.url || extras.socketUrl) {
        ApplyExtras(extras, options);
        return RunClient(std::move(options), headless);
    }

    // The embedded backend on free loopback ports, in this process, its data
    // in the user's data folder so the demo wallet persists.
    backend.dataDir = options.dataDir + "/backend";
    backend.gamePort = backend.balancePort = backend.accountPort = backend.webPort = 0;
    backend.demoPlayer = user;
    // Nobody reads this backend's outbox: the player finds the sign-up code
    // on the terminal.
    backend.codesOnTerminal = true;
    auto started = Backend::Backend::Start(backend);
    if (!started) {
        std::fprintf(stderr, "zorel: cannot start the backend: %s\n", started.Error().c_str());
        return 1;
    }
    const auto server = std::move(started.Value());
    PointAt(*server);
    int status = RunClient(std::move(options), headless);
    server->Stop();
    return status;
}

} // namespace App
