#pragma once
// Surface settings of a collider. Two touching surfaces use the average of their frictions and
// the average of their bouncinesses. The simulation uses `dynamicFriction`.

#include <string>

namespace engine {

struct PhysicMaterial {
    std::string name;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;  // 0: no bounce, 1: no energy lost
};

}  // namespace engine
