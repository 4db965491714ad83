#pragma once
// The SDL2 desktop front end: a resizable window that draws the engine's UI
// model in the 1080 x 1920 portrait reference, letterboxed, with mouse,
// touch and keyboard input, SDL2_mixer sound and drawn toasts.

#include "frontend/headless/ClientOptions.h"

namespace Frontend {

// Runs the client in a window until it closes. Main thread; needs a display.
// Returns the process exit status.
int RunWindow(const ClientOptions& options);

} // namespace Frontend
