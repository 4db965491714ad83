/*
 * Supplies window tests with a scratch folder, an X server run as a child process, and readings of
 * pixels and window size. The display constructor finds the server program, starts it and builds
 * the display name from the first line it prints. If any of those steps fails the name stays
 * empty, so test it before use.
 */
#include "WindowTestSupport.h"

#include <cctype>
#include <cstdlib>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <stdlib.h>
#include <unistd.h>

namespace WindowTest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zorel-window-XXXXXX").string();
    // mkdtemp rewrites the X's in place; on failure dir stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data()))
        dir = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!dir.empty())
        std::filesystem::remove_all(dir, ignored);
}

std::optional<std::string> FindInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        // An empty PATH entry is skipped; it would otherwise give "/program" in the root folder.
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

XvfbDisplay::XvfbDisplay()
{
    auto xvfb = FindInPath("Xvfb");
    if (!xvfb)
        return;
    // -displayfd makes the server pick a free display and print its number;
    // -noreset keeps it from restarting (and refusing connections for a
    // moment) each time the last window of a test closes.
    server = std::make_unique<TestSupport::ChildProcess>(std::vector<std::string>{
        *xvfb, "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    if (!server->Started())
        return;
    auto line = server->ReadLine(15.0);
    if (!line || line->empty() || !std::isdigit(static_cast<unsigned char>((*line)[0])))
        return;
    display = ":" + *line;
}

Rgba PixelAt(const Engine::Image& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return {};
    // Four bytes per pixel, row by row: at width 540, (10, 2) starts at (2 * 540 + 10) * 4 = 4360.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4u;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

SDL_Point RealWindowSize(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {-1, -1};
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return {-1, -1};
    return {attributes.width, attributes.height};
}

} // namespace WindowTest
