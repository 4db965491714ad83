#pragma once
// Game randomness: one generator per process, seeded from std::random_device
// unless a test seeds it. Main thread only.

#include <cstdint>

namespace Engine {

class Random {
public:
    // Reseeds the generator (tests use a fixed seed for repeatable draws).
    static void InitState(uint32_t seed);
    // Uniform in [0, 1], both ends included.
    static float value();
    // Uniform in [min, max], both ends included (min > max is swapped).
    static float Range(float min, float max);
    // Uniform in [min, max): the upper end excluded; min when max <= min.
    static int Range(int min, int max);
};

} // namespace Engine
