/*
 * Holds the parts shared by all car controllers: finding the body and driver, copying the driver's
 * inputs, and timing the automatic reset. Both lookups are cached and repeated when the cache has
 * nothing usable.
 */
#include "platform/vehicle/ICarController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/ICarInputSource.h"

namespace engine::vehicle {

Rigidbody* ICarController::rigid() const {
    if (Rigidbody* cached = rigid_.get()) return cached;
    Rigidbody* found = GetComponent<Rigidbody>();
    rigid_ = found;
    return found;
}

Transform* ICarController::frontLeftWheelTransform() const {
    CarWheel* w = wheel(WheelRole::FrontLeft);
    return w ? w->transform() : nullptr;
}

bool ICarController::wheelGrounded(WheelRole role) const {
    CarWheel* w = wheel(role);
    return w && w->isGrounded;
}

ICarInputSource* ICarController::driver() const {
    // A cached driver that has been disabled is dropped, so another enabled source on the object
    // can take over.
    if (ICarInputSource* cached = driver_.get(); cached && cached->isActiveAndEnabled()) return cached;
    driver_.reset();
    for (ICarInputSource* source : GetComponents<ICarInputSource>())
        if (source->isActiveAndEnabled()) {
            driver_ = source;
            return source;
        }
    return nullptr;
}

bool ICarController::takeDriverInputs() {
    ICarInputSource* source = driver();
    if (!source) return false;
    // The driver advances every frame (a timeline keeps its clock), whoever the inputs go to.
    const CarInputs& in = source->inputs();
    if (!canControl || cinematicControl) return false;
    gasInput = in.gas;
    brakeInput = in.brake;
    steerInput = in.steer;
    handbrakeInput = in.handbrake;
    // Gear requests follow the same gate as the pedals: none get through while control is
    // withheld.
    if (in.gearUp) shiftRequest(1);
    if (in.gearDown) shiftRequest(-1);
    return true;
}

void ICarController::TickAutoReset(float frameTime) {
    Rigidbody* rb = rigid();
    const bool kinematic = rb && rb->isKinematic();
    if (!autoReset || kinematic) return;
    const float roll = transform()->eulerAngles().z;
    // Means tilted by more than 60° to either side: a roll of 350 is only 10° and does not count.
    if (roll > 60.0f && roll < 300.0f) {
        resetTime_ += frameTime;
        if (resetTime_ > 2.0f) {
            // Cleared before the callback, so a car that stays tipped over fires again only after
            // more than 2 further seconds.
            resetTime_ = 0.0f;
            if (onAutoReset) onAutoReset();
        }
    } else {
        resetTime_ = 0.0f;
    }
}

}  // namespace engine::vehicle
