#pragma once
// Multicast callbacks.
//
//   Callback<Args...>  one subscriber: a lambda (each one its own identity)
//                      or Bind(object, &Class::Method) (equal when object and
//                      method are equal, so "the same method on the same
//                      object" can be removed again). A Bind on a component
//                      carries its lifetime token and is skipped once the
//                      component died.
//   Action<Args...>    the subscriber list: Add/+=, Remove/-=, Assign/=
//                      (replaces every subscriber), Invoke, Count.
//
// Invoke calls the subscribers as they were when the call began: a
// subscriber may add or remove subscribers, itself included, while it runs;
// the change applies from the next Invoke. An exception thrown by a
// subscriber leaves Invoke (the rest are not called), as the managed engine
// did; the engine's own call sites (button clicks, lifecycle hooks) catch and
// log it. Main thread only.

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Lifetime.h"

namespace Engine {

class Component;

namespace detail {

// Who a callback is, for Remove. Lambdas get a serial number; bound members
// keep the object address and the member pointer's bytes.
struct CallbackIdentity {
    uint64_t serial = 0;
    const void* object = nullptr;
    const std::type_info* methodType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};

    bool operator==(const CallbackIdentity& o) const
    {
        if (serial != 0 || o.serial != 0)
            return serial == o.serial;
        return object == o.object && methodType == o.methodType && method == o.method;
    }
};

uint64_t NextCallbackSerial();

template <class M>
CallbackIdentity MemberIdentity(const void* object, M member)
{
    static_assert(sizeof(M) <= 2 * sizeof(void*), "unsupported member pointer representation");
    CallbackIdentity id;
    id.object = object;
    id.methodType = &typeid(M);
    std::memcpy(id.method.data(), &member, sizeof(M));
    return id;
}

template <class T>
LifetimeToken TokenOf(const T* object)
{
    if constexpr (std::is_base_of_v<Component, T>)
        return object->Lifetime();
    else
        return {};
}

template <class T>
constexpr bool HasLifetime = std::is_base_of_v<Component, T>;

template <class T>
struct IsNotificationType : std::false_type {};

} // namespace detail

template <class... Args>
class Callback;
template <class... Args>
class Action;

namespace detail {
template <class... A>
struct IsNotificationType<Callback<A...>> : std::true_type {};
template <class... A>
struct IsNotificationType<Action<A...>> : std::true_type {};
} // namespace detail

template <class... Args>
class Callback {
public:
    Callback() = default;

    // From a lambda or other callable: a new identity, equal only to its copies.
    template <class F>
    requires(!detail::IsNotificationType<std::decay_t<F>>::value && std::is_invocable_v<F&, Args...>)
        Callback(F f) // NOLINT(google-explicit-constructor): `action += [] {...}` must read naturally
        : fn(std::move(f)), id{detail::NextCallbackSerial()}
    {}

    // From a callable that must not run once `owner` expired.
    template <class F>
    requires std::is_invocable_v<F&, Args...> Callback(LifetimeToken owner, F f)
        : fn(std::move(f)), life(std::move(owner)), guarded(true), id{detail::NextCallbackSerial()}
    {}

    // From a callback with compatible parameters (e.g. `const std::string&`
    // into `std::string`), keeping its identity and lifetime.
    template <class... Other>
    requires(!std::is_same_v<Callback<Other...>, Callback> &&
             std::is_invocable_v<const std::function<void(Other...)>&, Args...>)
        Callback(const Callback<Other...>& other) // NOLINT(google-explicit-constructor)
        : fn([inner = other.fn](Args... args) { inner(std::forward<Args>(args)...); }), life(other.life),
          guarded(other.guarded), id(other.id)
    {}

    // Engine use: a bound member with its identity and optional lifetime.
    Callback(std::function<void(Args...)> f, LifetimeToken owner, bool isGuarded, detail::CallbackIdentity identity)
        : fn(std::move(f)), life(std::move(owner)), guarded(isGuarded), id(identity)
    {}

    // True for a callback that holds a target.
    explicit operator bool() const { return static_cast<bool>(fn); }
    // False once its owner died (always true for a callback without owner).
    bool IsAlive() const { return fn && (!guarded || !life.expired()); }
    // Calls the target unless it is empty or its owner died.
    void operator()(Args... args) const
    {
        if (IsAlive())
            fn(std::forward<Args>(args)...);
    }
    bool operator==(const Callback& other) const { return id == other.id; }

private:
    template <class...>
    friend class Callback;

    std::function<void(Args...)> fn;
    LifetimeToken life;
    bool guarded = false;
    detail::CallbackIdentity id;
};

// A callback that calls `method` on `object`; equal to every other Bind of
// the same object and method. On a component it is skipped once the
// component died. The object must outlive the callback unless it is a
// component.
template <class Obj, class Cls, class R, class... A>
requires std::derived_from<Obj, Cls> Callback<A...> Bind(Obj* object, R (Cls::*method)(A...))
{
    Cls* target = object;
    return Callback<A...>(
        [target, method](A... args) { static_cast<void>((target->*method)(std::forward<A>(args)...)); },
        detail::TokenOf(object), detail::HasLifetime<Obj>,
        detail::MemberIdentity(static_cast<const void*>(target), method));
}

template <class Obj, class Cls, class R, class... A>
requires std::derived_from<Obj, Cls> Callback<A...> Bind(const Obj* object, R (Cls::*method)(A...) const)
{
    const Cls* target = object;
    return Callback<A...>(
        [target, method](A... args) { static_cast<void>((target->*method)(std::forward<A>(args)...)); },
        detail::TokenOf(object), detail::HasLifetime<Obj>,
        detail::MemberIdentity(static_cast<const void*>(target), method));
}

template <class... Args>
class Action {
public:
    using CallbackType = Callback<Args...>;

    Action() = default;
    // `Action<> a = [] {...};` and `a = Bind(...)` assign a single subscriber.
    template <class F>
    // NOLINTNEXTLINE(google-explicit-constructor): `Action<> a = [] {...};` is the point
    requires(!std::is_same_v<std::decay_t<F>, Action> && std::is_constructible_v<CallbackType, F>) Action(F f)
    {
        Assign(CallbackType(std::move(f)));
    }

    // Appends a subscriber (empty callbacks are ignored). Subscribers whose
    // owner died are dropped at the same time.
    void Add(CallbackType callback);
    // Removes the first subscriber equal to `callback`; false when none is.
    bool Remove(const CallbackType& callback);
    // Replaces every subscriber with `callback` (none when it is empty).
    void Assign(CallbackType callback);
    void Clear() { list.reset(); }
    // Calls every live subscriber in order, as the list was when it began.
    void Invoke(Args... args) const;
    // Subscribers held, live or not yet dropped.
    size_t Count() const { return list ? list->size() : 0; }
    bool Empty() const { return Count() == 0; }
    // True when a subscriber equal to `callback` is present.
    bool Contains(const CallbackType& callback) const;

    Action& operator+=(CallbackType callback)
    {
        Add(std::move(callback));
        return *this;
    }
    Action& operator-=(const CallbackType& callback)
    {
        Remove(callback);
        return *this;
    }
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Action> && std::is_constructible_v<CallbackType, F>) Action&
    operator=(F f)
    {
        Assign(CallbackType(std::move(f)));
        return *this;
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

    // The button-event spelling of the same operations.
    void AddListener(CallbackType callback) { Add(std::move(callback)); }
    void RemoveListener(const CallbackType& callback) { Remove(callback); }
    void RemoveAllListeners() { Clear(); }

private:
    using List = std::vector<CallbackType>;
    // Copy on write: Invoke holds the list it started with while the
    // subscribers change this one, and an idle Invoke allocates nothing.
    std::shared_ptr<const List> list;
};

template <class... Args>
void Action<Args...>::Add(CallbackType callback)
{
    if (!callback)
        return;
    auto next = std::make_shared<List>();
    if (list) {
        next->reserve(list->size() + 1);
        for (const auto& existing : *list) {
            if (existing.IsAlive())
                next->push_back(existing);
        }
    }
    next->push_back(std::move(callback));
    list = std::move(next);
}

template <class... Args>
bool Action<Args...>::Remove(const CallbackType& callback)
{
    if (!list)
        return false;
    for (size_t i = 0; i < list->size(); ++i) {
        if (!((*list)[i] == callback))
            continue;
        auto next = std::make_shared<List>(*list);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        list = next->empty() ? nullptr : std::move(next);
        return true;
    }
    return false;
}

template <class... Args>
void Action<Args...>::Assign(CallbackType callback)
{
    if (!callback) {
        list.reset();
        return;
    }
    list = std::make_shared<const List>(List{std::move(callback)});
}

template <class... Args>
void Action<Args...>::Invoke(Args... args) const
{
    std::shared_ptr<const List> snapshot = list;
    if (!snapshot)
        return;
    for (const auto& subscriber : *snapshot)
        subscriber(args...);
}

template <class... Args>
bool Action<Args...>::Contains(const CallbackType& callback) const
{
    if (!list)
        return false;
    for (const auto& existing : *list) {
        if (existing == callback)
            return true;
    }
    return false;
}

} // namespace Engine
