#pragma once
// The touch-screen source of the camera rig's input axes: "Mouse X"/"Mouse Y" answer the first
// touch's movement since the last frame divided by `TouchSensitivity` while the screen is
// touched, otherwise the engine's own axis.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/vehicle/CarCamera.h"

namespace game {

class mobileCameraAxisInput : public engine::Component {
public:
    engine::Vector2 TouchSensitivity{10.0f, 10.0f};
    /// The rig whose axis source this becomes (the first rig in the scene when unset).
    engine::Ref<engine::vehicle::CarCamera> rig;

    float GetAxis(const std::string& axisName) const;

    void Start() override;
};

}  // namespace game
