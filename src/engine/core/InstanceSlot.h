#pragma once
// A class-wide instance: the component that registered itself last.
//
//   class Zorel_Timer : public Engine::Component {
//   public:
//       static inline Engine::InstanceSlot<Zorel_Timer> Instance{"Zorel_Timer"};
//       void Awake() override { Instance.Set(this); }
//       void OnDestroy() override { Instance.ClearIf(this); }
//   };
//
// Get() also answers null once the registered component died, even if it
// never cleared itself, so a stale instance is never dereferenced. Main
// thread only.

#include <stdexcept>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Lifetime.h"

namespace Engine {

// Thrown by InstanceSlot::Require when the instance is absent; engine call
// sites (hooks, button clicks, routines) log it and go on. Callbacks use
// GetOrLog instead, so nothing is thrown across them.
class MissingInstance : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class InstanceSlot {
public:
    constexpr InstanceSlot() = default;
    constexpr explicit InstanceSlot(const char* typeName) : label(typeName) {}

    // Registers `component` (null clears).
    void Set(T* component)
    {
        pointer = component;
        token = component ? component->Lifetime() : LifetimeToken{};
    }
    // Clears only when the slot still holds `component`.
    void ClearIf(const T* component)
    {
        if (pointer == component)
            Set(nullptr);
    }
    // The instance, or nullptr when none is registered or it died.
    T* Get() const { return token.expired() ? nullptr : pointer; }
    // The instance, or nullptr after the log line "<Type>.Instance is
    // absent": for a callback that has nothing to do without it, so that it
    // returns instead of throwing across the callback.
    T* GetOrLog() const
    {
        T* live = Get();
        if (live == nullptr)
            Log::Line(std::string(label ? label : "instance") + ".Instance is absent");
        return live;
    }
    // The instance; throws MissingInstance when absent.
    T& Require() const
    {
        if (T* live = Get())
            return *live;
        throw MissingInstance(std::string(label ? label : "instance") + ".Instance is absent");
    }
    T* operator->() const { return &Require(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* pointer = nullptr;
    LifetimeToken token;
    const char* label = nullptr;
};

} // namespace Engine
