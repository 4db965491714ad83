#pragma once
// The screen in reference pixels (1080 x 1920 portrait by default). Tests of
// screen fitting set other sizes. Read from the current runtime (defaults
// without one). Main thread only.

namespace Engine {

class Screen {
public:
    static int width();
    static int height();
    // width / height in floating point (a portrait ratio in integers is 0).
    static float aspect();
    // Sizes below 1 are taken as 1.
    static void SetSize(int width, int height);
};

} // namespace Engine
