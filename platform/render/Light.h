#pragma once
// A light source; a directional light shines along its transform's forward axis.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

enum class LightType { Spot, Directional, Point, Area };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;      // point and spot lights, metres
    float spotAngle = 30.0f;  // spot lights, degrees
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;
    int cullingMask = ~0;

    /// Lights whose object is active and which are enabled (what the renderer uses).
    static std::vector<Light*> activeLights();
};

}  // namespace engine
