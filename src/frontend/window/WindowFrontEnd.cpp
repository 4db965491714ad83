#include "frontend/window/WindowFrontEnd.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "frontend/headless/ClientSession.h"
#include "frontend/window/WindowClient.h"

namespace Frontend {

namespace {

// Frames are paced to at most 60 per second: with vsync the display's own
// pace holds below that, without it (or while nothing changes and nothing
// is presented) this cap keeps an idle table from spinning.
constexpr double FramesPerSecond = 60.0;

} // namespace

int RunWindow(const ClientOptions& options)
{
    std::string error;
    auto client = WindowClient::Create(options, std::make_shared<Engine::RealClock>(), WindowSettings{}, &error);
    if (!client) {
        // A display that cannot be used is the same as none: play headless.
        std::fprintf(stderr, "zorel: %s; running headless\n", error.c_str());
        ClientOptions headless = options;
        headless.headless = true;
        return RunHeadless(headless);
    }
    using clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / FramesPerSecond));
    auto next = clock::now();
    while (!client->Finished()) {
        client->Step();
        next += period;
        const auto now = clock::now();
        // After a stall, pace from now instead of running a burst of frames.
        if (next < now - period)
            next = now;
        // Input or a socket event starts the next frame at once; the
        // schedule goes on from there.
        if (client->WaitUntil(next))
            next = clock::now();
    }
    client->Shutdown();
    return 0;
}

} // namespace Frontend
