#pragma once
// The gravity of the running engine's world (m/s², (0, -9.81, 0) until set). The physics world
// simulates with it and the particle systems pull their particles with it, so neither needs the
// other. Physics::setGravity sets it; a change reaches the rigid bodies at once.

#include <cstdint>

#include "platform/core/Math.h"

namespace engine {

class WorldGravity {
public:
    /// The running engine's gravity (the default when no engine runs).
    static Vector3 get();
    static void set(const Vector3& g);
    /// Grows with every set, so a follower that caches the value knows when to read it again.
    static uint64_t version();
    static Vector3 standard() { return Vector3(0, -9.81f, 0); }
};

}  // namespace engine
