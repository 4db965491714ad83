/*
 * Compares the calling thread's id with the one the current runtime reports.
 */
#include "engine/core/MainThread.h"

#include <cassert>
#include <thread>

#include "engine/core/Runtime.h"

namespace Engine {

bool IsMainThread()
{
    Runtime* runtime = Runtime::Current();
    // The null test must come first, since threadId() needs a runtime.
    return runtime == nullptr || runtime->threadId() == std::this_thread::get_id();
}

#ifndef NDEBUG
void AssertMainThread() { assert(IsMainThread() && "engine state touched off the main thread"); }
#endif

} // namespace Engine
