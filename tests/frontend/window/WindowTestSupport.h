#pragma once
// Shared pieces of the window front end's tests: a temporary folder, a
// private X server (Xvfb on a display it picks itself), and pixel reading.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "engine/image/Image.h"
#include "support/ChildProcess.h"

namespace WindowTest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }

private:
    std::string dir;
};

// An Xvfb server of our own, found in PATH; it ends with the object.
class XvfbDisplay {
public:
    // Starts the server and waits (bounded) for the display it chose.
    XvfbDisplay();
    // ":N", or empty when Xvfb is missing or did not come up.
    const std::string& name() const { return display; }

private:
    std::unique_ptr<TestSupport::ChildProcess> server;
    std::string display;
};

// The full path of `program` in PATH, or nothing.
std::optional<std::string> FindInPath(const std::string& program);

// The window's size as the X server has it (what the display really shows,
// whatever SDL believes); {-1, -1} when the window is not on X11.
SDL_Point RealWindowSize(SDL_Window* window);

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// The pixel at (x, y) of an RGBA picture (top row first); zeros outside.
Rgba PixelAt(const Engine::Image& image, int x, int y);
// The share (0..1) of pixels in the rectangle for which `test` holds.
template <class Test>
double ShareOf(const Engine::Image& image, int x0, int y0, int x1, int y1, Test test)
{
    int hits = 0;
    int total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++total;
            hits += test(PixelAt(image, x, y)) ? 1 : 0;
        }
    }
    return total ? static_cast<double>(hits) / total : 0.0;
}

} // namespace WindowTest
