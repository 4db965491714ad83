/*
 * Reads and writes the screen size held by the current runtime; without one the getters answer
 * fixed defaults and SetSize does nothing.
 */
#include "engine/core/Screen.h"

#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;

int Screen::width()
{
    auto* st = RuntimeAccess::Current();
    return st ? st->screenWidth : 1080;
}

int Screen::height()
{
    auto* st = RuntimeAccess::Current();
    return st ? st->screenHeight : 1920;
}

// 1080 / 1920 gives 0.5625; SetSize stores no height below 1, so it cannot bring in a zero
// divisor.
float Screen::aspect() { return static_cast<float>(width()) / static_cast<float>(height()); }

void Screen::SetSize(int w, int h)
{
    auto* st = RuntimeAccess::Current();
    if (!st)
        return;
    st->screenWidth = w < 1 ? 1 : w;
    st->screenHeight = h < 1 ? 1 : h;
}

} // namespace Engine
