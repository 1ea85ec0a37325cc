#pragma once
// The weather table of a map scene and the operation that applies one record: sun light,
// ambient light, fog, sky and reflection. Fog stays off unless the quality setting is high.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Light;
class Material;
class Texture;
}  // namespace engine

namespace game {

struct weather {
    engine::Ref<engine::Light> sun;
    engine::Vector3 sunRot{50, -30, 0};  // Euler angles
    float sunIntensty = 1.0f;
    engine::Color sunColor = engine::Color::white();
    engine::Color ambientColor{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Color fogColor{0.7f, 0.7f, 0.7f, 1.0f};
    float fogDensity = 0.002f;
    std::shared_ptr<engine::Material> sky;
    std::shared_ptr<engine::Texture> cubemap;
};

class weatherManager : public engine::Component {
public:
    std::vector<weather> weatherMode;
    /// Index of the record applied last (-1: none).
    int currentWeather = -1;

    /// Applies record `index` (ignored when out of range).
    void weatherSelect(int index);
};

}  // namespace game
