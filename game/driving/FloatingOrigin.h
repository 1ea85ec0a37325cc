#pragma once
// Keeps coordinates small on long tracks: when this object (the car) is more than `threshold`
// from the origin horizontally, every root object and every world-space particle is shifted
// back by its x and z; rigid bodies far from the origin stop sleeping.

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/ParticleSystem.h"

namespace game {

class FloatingOrigin : public engine::Component {
public:
    float threshold = 100.0f;
    float physicsThreshold = 1000.0f;
    float defaultSleepThreshold = 0.14f;
    std::vector<engine::Particle> parts;

    void FixedUpdate() override;
};

}  // namespace game
