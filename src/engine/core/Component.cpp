/*
 * Holds the parts of a component that need its owner or the runtime. Changes of the enabled flag
 * go to RuntimeAccess::Sync, and routines go to the runtime's scheduler once the owner and state
 * have been checked. A component has no owner until it is attached, so several methods test for
 * one first.
 */
#include "engine/core/Component.h"

#include "engine/base/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;

Component::Component() : life(std::make_shared<char>()) {}

// The copy gets its own life token, so tokens taken from the original don't follow the copy. Owner
// and lifecycle flags stay at their defaults until it is attached.
Component::Component(const Component& other) : life(std::make_shared<char>()), enabledFlag(other.enabledFlag) {}

Component::~Component() = default;

void Component::OnPointerDown()
{
    // Not overridden: tell the press path to look further down.
    if (auto* st = RuntimeAccess::Current())
        st->pressFellThrough = true;
}

RectTransform& Component::transform() const { return owner->transform(); }

const std::string& Component::name() const { return owner->name(); }

void Component::SetEnabled(bool value)
{
    AssertMainThread();
    if (enabledFlag == value)
        return;
    // Stored before Sync, so hooks that run from it read the new value. Without an owner only the
    // flag changes.
    enabledFlag = value;
    if (owner)
        RuntimeAccess::Sync(*this);
}

bool Component::isActiveAndEnabled() const { return enabledFlag && owner && owner->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine routine) { return StartCoroutineKeeping(std::move(routine), nullptr); }

RoutineHandle Component::StartCoroutineKeeping(Routine routine, std::shared_ptr<void> keepAlive)
{
    AssertMainThread();
    auto* st = RuntimeAccess::Current();
    if (!st || !owner)
        return {};
    // The enabled flag isn't tested: a disabled component on an active object can still start
    // routines.
    if (dying || !owner->activeInHierarchy()) {
        Log::Line("Coroutine couldn't be started because the game object '" + owner->name() + "' is inactive!");
        return {};
    }
    return st->routines.Start(this, std::move(routine), std::move(keepAlive));
}

void Component::StopCoroutine(const RoutineHandle& handle)
{
    AssertMainThread();
    auto* st = RuntimeAccess::Current();
    // An empty handle or another component's routine is ignored.
    const auto& state = detail::RoutineScheduler::StateOf(handle);
    if (!st || !state || state->owner != this)
        return;
    st->routines.Stop(state);
}

void Component::StopAllCoroutines()
{
    AssertMainThread();
    auto* st = RuntimeAccess::Current();
    if (!st || routineCount == 0)
        return;
    st->routines.StopOwner(this);
}

} // namespace Engine
