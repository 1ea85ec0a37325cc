#pragma once
// Keeps a scripted car's drive path in step with the world: it sits on a root object at the
// origin, and when the floating origin shifts the root objects, it shifts the path by the same
// amount. Created before the car, so its Update runs before the car moves.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/vehicle/ScriptedCar.h"

namespace game::content {

class DrivePathAnchor : public engine::Component {
public:
    engine::Ref<engine::vehicle::ScriptedCar> car;
    void Awake() override;
    void Update() override;

private:
    engine::Vector3 last_{0, 0, 0};
};

}  // namespace game::content
