/*
 * Forwards quit requests to the current runtime and answers queries from its state; with no
 * runtime, the application reads as focused, not paused and not quitting.
 */
#include "engine/core/Application.h"

#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;

void Application::Quit()
{
    if (Runtime* runtime = Runtime::Current())
        runtime->QueueQuit();
}

bool Application::isQuitting()
{
    auto* st = RuntimeAccess::Current();
    return st && st->quitDelivered;
}

bool Application::isFocused()
{
    auto* st = RuntimeAccess::Current();
    return !st || st->focused;
}

bool Application::isPaused()
{
    auto* st = RuntimeAccess::Current();
    return st && st->paused;
}

} // namespace Engine
