#pragma once
// The game's random numbers: one generator (Mersenne Twister), seeded from the system at
// start, or with InitState for a repeatable sequence (the same seed gives the same draws).

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);
    /// Integer in [minInclusive, maxExclusive). When max == min, min. When max < min, the
    /// bounds swap roles: a value in (max, min], i.e. [max + 1, min].
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive], both bounds included (in either order).
    static float Range(float minInclusive, float maxInclusive);
    /// Float in [0, 1], both included.
    static float value();
    /// Seeds again from the system, as at start.
    static void Reset();
};

}  // namespace engine
