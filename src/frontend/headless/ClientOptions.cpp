/*
 * Chooses the default data folder from the environment: an absolute XDG_DATA_HOME first, then
 * HOME, else a folder relative to the working directory.
 */
#include "frontend/headless/ClientOptions.h"

#include <cstdlib>

namespace Frontend {

std::string DefaultDataDir()
{
    if (auto* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/zorel";
    if (auto* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/zorel";
    return ".zorel";
}

} // namespace Frontend
