#pragma once
// `zorel play`: the reference backend on free loopback ports in this
// process and the client on it, as a host application would start it; with
// launch extras that name servers (--url, --socketUrl) the client alone,
// on them.

#include <string>

#include "app/CommandFlags.h"

namespace App {

class PlayCommand {
public:
    // Adds the subcommand and its flags to `app`, which must outlive it.
    explicit PlayCommand(CLI::App& app);

    // Runs it, once `app` parsed the command line. The process exit status.
    int Run();

private:
    // The client's extras (unless --no-extras) and hosts: `server`'s ports.
    void PointAt(const Backend::Backend& server);

    Frontend::ClientOptions options;
    ExtraFlags extras;
    bool headless = false;
    bool lobby = false;
    Backend::BackendOptions backend;
    std::string user = "demo";
};

} // namespace App
