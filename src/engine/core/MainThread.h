#pragma once
// Main-thread checks. Engine state is touched only on the runtime's thread;
// debug builds assert it at the entry points.

namespace Engine {

// True on the current runtime's thread (and when there is no runtime).
bool IsMainThread();

// Asserts IsMainThread() in debug builds; nothing in release builds.
#ifdef NDEBUG
inline void AssertMainThread() {}
#else
void AssertMainThread();
#endif

} // namespace Engine
