#pragma once
// Where the runtime gets "now" from. The front ends use the real clock; tests
// use the manual clock so that every timing rule runs without sleeping.

#include <atomic>
#include <chrono>

namespace Engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary origin; never goes backwards. Any thread.
    virtual double Now() const = 0;
};

// The monotonic system clock (std::chrono::steady_clock).
class RealClock final : public Clock {
public:
    double Now() const override;

private:
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
};

// A clock that moves only when told. Starts at 0. Any thread.
class ManualClock final : public Clock {
public:
    double Now() const override { return now.load(); }
    // Moves to `seconds`; a value before the current time is ignored, so the
    // clock stays monotonic.
    void Set(double seconds);
    // Moves forward by `seconds` (negative values are ignored).
    void Advance(double seconds);

private:
    std::atomic<double> now{0.0};
};

} // namespace Engine
