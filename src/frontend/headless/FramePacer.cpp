#include "frontend/headless/FramePacer.h"

#include <algorithm>

namespace Frontend {

FramePacer::FramePacer(double fps)
    : period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / std::max(fps, 1e-3))))
{
    Engine::FrameWake::SetWaker([this] { waiter.Wake(); });
}

FramePacer::~FramePacer() { Engine::FrameWake::SetWaker(nullptr); }

bool FramePacer::WaitForNextFrame()
{
    next += period;
    const auto now = Clock::now();
    // After a stall, pace from now instead of running a burst of frames.
    if (next < now - period)
        next = now;
    if (!waiter.WaitUntil(next))
        return false;
    next = Clock::now();
    return true;
}

} // namespace Frontend
