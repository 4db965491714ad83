#pragma once
// Lifetime tokens: a weak handle that expires when its owner (a component or
// an object) dies. Anything that may outlive its owner (an HTTP continuation,
// a socket acknowledgement kept for minutes, a handler left on the surviving
// socket) holds one and does nothing once it expired: never a dangling `this`.

#include <memory>
#include <type_traits>
#include <utility>

namespace Engine {

using LifetimeToken = std::weak_ptr<void>;

// Wraps `f` so that calling the result does nothing once `owner` expired.
// The result returns void whatever `f` returns. Main thread (the owner dies
// there).
template <class F>
auto Guarded(LifetimeToken owner, F f)
{
    return [owner = std::move(owner), f = std::move(f)](auto&&... args) mutable {
        if (owner.expired())
            return;
        static_cast<void>(f(std::forward<decltype(args)>(args)...));
    };
}

// A non-owning pointer to a component or object (anything with Lifetime())
// that reads as null once its target died, so a held reference never dangles.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* target) // NOLINT(google-explicit-constructor): a pointer is the natural way to set one
        : pointer(target), token(target ? target->Lifetime() : LifetimeToken{})
    {}

    // The target, or nullptr when unset or dead.
    T* Get() const { return token.expired() ? nullptr : pointer; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const WeakRef& other) const { return Get() == other.Get(); }

private:
    T* pointer = nullptr;
    LifetimeToken token;
};

} // namespace Engine
