#pragma once
// The application as game code sees it. Main thread only.

namespace Engine {

class Application {
public:
    // Asks the application to quit: delivered in step 2 of the next frame
    // like Runtime::QueueQuit (OnApplicationQuit everywhere, then the
    // runtime reports IsQuitRequested).
    static void Quit();
    // True once a quit has been delivered.
    static bool isQuitting();
    // Latest focus and pause state delivered (focused, not paused at start).
    static bool isFocused();
    static bool isPaused();
};

} // namespace Engine
