#pragma once
// Input state of the current frame, set in step 2 from the runtime's queue.
// Main thread only.

#include "engine/core/Runtime.h"
#include "engine/core/Vector.h"

namespace Engine {

class Input {
public:
    // True during the frame in which `key` went down.
    static bool GetKeyDown(Key key);
    // True during the frame in which a press began (button 0 only).
    static bool GetMouseButtonDown(int button);
    // The screen point of the latest press (z = 0).
    static Vector3 mousePosition();
};

} // namespace Engine
