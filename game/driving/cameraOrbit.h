#pragma once
// Switches the orbit camera's recentring off while the screen is touched, and back on 2 s
// after the last touch (and when disabled).

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/vehicle/CarCamera.h"

namespace game {

class cameraOrbit : public engine::Component {
public:
    engine::Ref<engine::vehicle::CarCamera> cfl;
    float timer = 0.0f;

    void Update() override;
    void OnDisable() override;
};

}  // namespace game
