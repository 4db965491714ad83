#pragma once
// The front end's rendered frame, for code that takes screenshots. A front
// end that draws pixels installs a reader of its last drawn frame; without
// one (the headless front end) a screenshot is a blank frame of the screen
// size, so sharing still has a picture to hand on. Main thread only.

#include <functional>
#include <optional>

#include "engine/image/Image.h"

namespace Engine {

class ScreenCapture {
public:
    // Answers the last fully drawn frame (RGBA8, top row first), or nothing
    // when it cannot be read.
    using Reader = std::function<std::optional<Image>()>;

    // Installs the front end's reader (nullptr = none, blank frames). Returns
    // the previous one so a front end can restore it when it closes.
    static Reader SetReader(Reader reader);
    // True while a reader is installed.
    static bool HasReader();
    // The frame as drawn, its alpha made opaque; a blank opaque black frame of
    // width x height (each at least 1) when no reader is installed or it
    // failed.
    static Image ReadScreenPixels(int width, int height);
    // An opaque black frame of width x height (each at least 1).
    static Image BlankFrame(int width, int height);
};

} // namespace Engine
