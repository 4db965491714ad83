#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/base/Guarded.h"
#include "engine/base/Log.h"
#include "engine/core/FrameWake.h"

namespace Engine {

void MainThreadQueue::Post(std::function<void()> action)
{
    if (!action)
        return;
    {
        std::lock_guard lock(mutex);
        if (closed)
            return;
        queued.push_back(std::move(action));
    }
    // The action runs in the next frame: let that frame start now.
    FrameWake::Wake();
}

void MainThreadQueue::RunAll()
{
    {
        std::lock_guard lock(mutex);
        running.swap(queued);
    }
    // Delivered outside the lock so an action may post again (it runs next
    // frame); one try per action.
    for (auto& action : running)
        Guarded("posted action", action);
    running.clear();
}

void MainThreadQueue::Close()
{
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex);
        closed = true;
        dropped.swap(queued);
    }
    // `dropped` dies outside the lock: a captured object's destructor may post.
}

size_t MainThreadQueue::Pending() const
{
    std::lock_guard lock(mutex);
    return queued.size();
}

} // namespace Engine
