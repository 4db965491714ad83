#pragma once
// How a front end starts the client: what the host application would pass
// (the launch extras), where the client keeps its files, and how it is driven.

#include <map>
#include <optional>
#include <string>

#include "state/HostSettings.h"

namespace Frontend {

struct ClientOptions {
    // The launch intent's extras bundle; no value = an intent without extras.
    // Only the extras given on the command line are present in the bundle.
    std::optional<std::map<std::string, std::string>> extras = std::map<std::string, std::string>{};
    std::string dataDir;  // preference store and files; empty = XDG data folder
    bool control = false; // JSON lines on stdin/stdout
    bool headless = true;
    double fps = 60;
    std::string scene; // start in this scene instead of the launch screen
    HostSettings hosts;
};

// The XDG data folder of the client: $XDG_DATA_HOME/zorel or ~/.local/share/zorel.
std::string DefaultDataDir();

} // namespace Frontend
