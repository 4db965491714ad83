// The `zorel` command line: play (backend + client), client, backend.
// Flags are parsed here and nowhere else; every subsystem gets a plain
// options struct.

// GCC 12 at -O2 sees a possible null string inside CLI11's own splitting of
// option names (a false positive in the library's inlined code, reported at
// the standard library's line, so it must be off before the first include).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif

#include <cstdio>

#include <CLI/CLI.hpp>

#include "app/CommandFlags.h"
#include "app/PlayCommand.h"
#include "backend/Backend.h"
#include "frontend/headless/ClientSession.h"

int main(int argc, char** argv)
{
    CLI::App app{"Zorel: a round-based food-wheel betting game with its lobby and a reference backend"};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "help of every subcommand");

    Frontend::ClientOptions clientOptions;
    App::ExtraFlags extras;
    bool forceHeadless = false;
    Backend::BackendOptions backendOptions;

    auto* client = app.add_subcommand("client", "the client alone, started as a host application would start it");
    App::AddClientFlags(*client, clientOptions, extras, forceHeadless);

    auto* backend = app.add_subcommand("backend", "the reference backend alone");
    backend->add_option("--data-dir", backendOptions.dataDir,
                        "folder of the backend's database, certificates and outbox");
    App::AddBackendFlags(*backend, backendOptions, true);
    backend->add_option("--listen", backendOptions.listenAddress,
                        "address of the game socket and web services (default 127.0.0.1); beyond loopback the game "
                        "socket is wss and credentials must be on");
    bool noCredentials = false;
    backend->add_flag("--no-credentials", noCredentials,
                      "development only: a game connection plays as whoever it registers as, without a credential");

    App::PlayCommand play(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "zorel: %s (see zorel --help)\n", e.what());
        return 2;
    }

    if (client->parsed()) {
        App::ApplyExtras(extras, clientOptions);
        return App::RunClient(std::move(clientOptions), forceHeadless);
    }
    if (backend->parsed()) {
        if (backendOptions.dataDir.empty())
            backendOptions.dataDir = Frontend::DefaultDataDir() + "/backend";
        backendOptions.credentials = !noCredentials;
        return Backend::RunBackendMain(backendOptions);
    }

    return play.Run();
}
