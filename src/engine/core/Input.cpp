/*
 * Reads input state held by the current runtime; without a runtime, presses read false and the
 * position is a default Vector3.
 */
#include "engine/core/Input.h"

#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;

bool Input::GetKeyDown(Key key)
{
    auto* st = RuntimeAccess::Current();
    // Any key but Back reads false.
    return st && key == Key::Back && st->backDown;
}

bool Input::GetMouseButtonDown(int button)
{
    auto* st = RuntimeAccess::Current();
    return st && button == 0 && st->pressDown;
}

Vector3 Input::mousePosition()
{
    auto* st = RuntimeAccess::Current();
    return st ? st->mousePosition : Vector3{};
}

} // namespace Engine
