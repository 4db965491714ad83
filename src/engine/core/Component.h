#pragma once
// Component: behaviour attached to a GameObject.
//
// Lifecycle, in this order, honoured everywhere:
//   Awake        once, when the component first sits on an object that is
//                active in the hierarchy: at AddComponent (after its setup
//                function, if given), when the object is activated, or when an
//                Instantiate copy is complete. Independent of `enabled`.
//   OnEnable     right after Awake when enabled, and every time it becomes
//                enabled while its object is active in the hierarchy.
//   Start        once, in step 3 of the first frame in which it is awake,
//                enabled and active (the frame it was created in, unless it
//                was created after step 3), before its first Update.
//   Update       step 4 of every frame while started, enabled and active.
//   OnDisable    when it stops being enabled-and-active (disabled,
//                deactivated, or destroyed while enabled). On deactivation and
//                destruction the object's routines are stopped first.
//   OnDestroy    once, when its object (or the component) is destroyed, if
//                Awake ran; after OnDisable.
// Application events (step 2, every awake component on an active object, in
// hierarchy order): OnApplicationPause, OnApplicationFocus,
// OnApplicationQuit. Presses (step 2): OnPointerDown, see Runtime.h.
// A component that is marked for destruction gets no further Start or
// Update; its routines run until it is destroyed in step 8.
// An exception leaving a hook is logged as "Exception in <Hook> of <object>:
// <what>" and the frame goes on.
//
// Components are created with GameObject::AddComponent<T>() and owned by
// their object; a raw pointer to one stays valid until its object is
// destroyed (use WeakRef or Lifetime() to hold one across frames).
// Main thread only.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Lifetime.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class RectTransform;
class CloneMap;
namespace detail {
struct RuntimeAccess;
class RoutineScheduler;
} // namespace detail

class Component {
public:
    virtual ~Component();
    Component& operator=(const Component&) = delete;

    // ---- Lifecycle hooks (called by the engine; defaults do nothing).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // Called when a press starts on this object's rect (the touch area) and
    // no button took it; Input::mousePosition holds the press point.
    // Override it to take presses; the default lets the press go on to the
    // next object below.
    virtual void OnPointerDown();

    // ---- The object.
    // The owning object; valid for the component's whole life.
    GameObject* gameObject() const { return owner; }
    RectTransform& transform() const;
    const std::string& name() const;
    // The first component of type T on the same object, or nullptr.
    template <class T, class G = GameObject>
    T* GetComponent() const
    {
        return static_cast<G*>(owner)->template GetComponent<T>();
    }

    // ---- Enabled state. SetEnabled calls OnEnable/OnDisable as needed; it
    // does not stop routines.
    bool enabled() const { return enabledFlag; }
    void SetEnabled(bool value);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // ---- Routines (Routine.h).
    // Runs `routine` at once up to its first wait. Refused (empty handle,
    // log line) when the object is inactive or being destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    // Starts a lambda coroutine, keeping the lambda alive while it runs.
    template <class F>
    requires std::is_invocable_r_v<Routine, F&> RoutineHandle StartCoroutine(F coroutineLambda);
    // Stops `handle` if it is a routine of this component.
    void StopCoroutine(const RoutineHandle& handle);
    // Stops every routine of this component.
    void StopAllCoroutines();

    // ---- Lifetime.
    // Expires when this component is destroyed (after OnDestroy).
    LifetimeToken Lifetime() const { return life; }
    // `f` wrapped so that it does nothing once this component died.
    template <class F>
    auto Guard(F f) const
    {
        return Guarded(Lifetime(), std::move(f));
    }
    // True between the Destroy request (or scene unload) and death.
    bool IsBeingDestroyed() const { return markedForDestroy || dying; }

    // ---- Copying (Instantiate).
    // A new component with the same settings, or nullptr when this type
    // cannot be copied (derive from Cloneable<T> to support it).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // After a copy: point references into the copied tree at the copies
    // (`field = map(field);`). References outside the tree stay as they are.
    virtual void RemapReferences(const CloneMap& /*map*/) {}

protected:
    Component();
    // Copies settings only (enabled); the copy has its own life and state.
    Component(const Component& other);

private:
    friend class GameObject;
    friend struct detail::RuntimeAccess;
    friend class detail::RoutineScheduler;

    RoutineHandle StartCoroutineKeeping(Routine routine, std::shared_ptr<void> keepAlive);

    GameObject* owner = nullptr;
    std::shared_ptr<char> life;
    bool enabledFlag = true;
    bool awoken = false;
    bool enableCalled = false;
    bool started = false;
    bool markedForDestroy = false;
    bool dying = false;
    bool syncDeferred = false;
    int routineCount = 0;
};

// Implements Clone() by copy construction. `class Image : public
// Cloneable<Image> {...}`; Base lets a hierarchy (Cloneable<Button,
// Selectable>) keep its own base class.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    std::unique_ptr<Component> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

protected:
    Cloneable() = default;
    Cloneable(const Cloneable&) = default;
};

template <class F>
requires std::is_invocable_r_v<Routine, F&> RoutineHandle Component::StartCoroutine(F coroutineLambda)
{
    auto holder = std::make_shared<F>(std::move(coroutineLambda));
    Routine routine = (*holder)();
    return StartCoroutineKeeping(std::move(routine), std::move(holder));
}

} // namespace Engine

// Components are always used with their objects.
#include "engine/core/GameObject.h"
