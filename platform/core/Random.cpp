/*
 * Feeds every draw from one generator, created and seeded on first use, so all callers share one
 * sequence and an extra draw shifts what later callers get.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <random>

namespace engine {

namespace {
constexpr std::uint32_t kUnitSteps = 1u << 24;  // a float's mantissa: 2^24 + 1 evenly spaced values

std::mt19937& gen() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}

// A uniform draw from {0, 1/2^24, ..., 1}: both ends reachable.
float unit() {
    std::uniform_int_distribution<std::uint32_t> d(0, kUnitSteps);
    return static_cast<float>(d(gen())) / static_cast<float>(kUnitSteps);
}
}  // namespace

void Random::InitState(std::uint32_t seed) {
    gen().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive == minInclusive) return minInclusive;
    // 64-bit bounds keep the - 1 and + 1 from overflowing at the limits of int. Range(2, 5) draws
    // from 2 to 4, Range(5, 2) from 3 to 5.
    long long lo = minInclusive, hi = static_cast<long long>(maxExclusive) - 1;
    if (maxExclusive < minInclusive) {
        lo = static_cast<long long>(maxExclusive) + 1;
        hi = minInclusive;
    }
    std::uniform_int_distribution<long long> d(lo, hi);
    return static_cast<int>(d(gen()));
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = unit();
    // Returned as is, since min + (max - min) can round to a neighbour of max.
    if (t >= 1.0f) return maxInclusive;
    const float v = minInclusive + (maxInclusive - minInclusive) * t;
    return std::clamp(v, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

float Random::value() {
    return unit();
}

void Random::Reset() {
    gen().seed(std::random_device{}());
}

}  // namespace engine
