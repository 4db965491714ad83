#include "engine/core/Random.h"

#include <random>
#include <utility>

namespace Engine {

namespace {

std::mt19937& Generator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

float Random::value()
{
    // The closed range [0, 1]: nextafter makes the upper end reachable.
    std::uniform_real_distribution<float> unit(0.0f, std::nextafter(1.0f, 2.0f));
    float v = unit(Generator());
    return v > 1.0f ? 1.0f : v;
}

float Random::Range(float min, float max)
{
    if (min > max)
        std::swap(min, max);
    return min + (max - min) * value();
}

int Random::Range(int min, int max)
{
    if (max <= min)
        return min;
    // uniform_int_distribution includes its upper bound; the engine's
    // integer range excludes it.
    std::uniform_int_distribution<int> pick(min, max - 1);
    return pick(Generator());
}

} // namespace Engine
