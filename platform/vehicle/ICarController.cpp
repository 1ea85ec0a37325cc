#include "platform/vehicle/ICarController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace engine::vehicle {

Rigidbody* ICarController::rigid() const {
    return GetComponent<Rigidbody>();
}

Transform* ICarController::frontLeftWheelTransform() const {
    CarWheel* w = wheel(WheelRole::FrontLeft);
    return w ? w->transform() : nullptr;
}

bool ICarController::wheelGrounded(WheelRole role) const {
    CarWheel* w = wheel(role);
    return w && w->isGrounded;
}

void ICarController::TickAutoReset(float frameTime) {
    Rigidbody* rb = rigid();
    const bool kinematic = rb && rb->isKinematic();
    if (!autoReset || kinematic) return;
    const float roll = transform()->eulerAngles().z;
    if (roll > 60.0f && roll < 300.0f) {
        resetTime_ += frameTime;
        if (resetTime_ > 2.0f) {
            resetTime_ = 0.0f;
            if (onAutoReset) onAutoReset();
        }
    } else {
        resetTime_ = 0.0f;
    }
}

}  // namespace engine::vehicle
