/*
 * Aims its object at a target each frame and narrows the resulting yaw; outside drift mode it
 * switches its own object off at start.
 */
#include "game/driving/camRotDetect.h"

#include "game/driving/DriftRaceController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace game {

void camRotDetect::Start() {
    if (!DriftRaceController::isDriftMode) gameObject()->SetActive(false);
}

void camRotDetect::Update() {
    engine::Transform* target = lookatObj.get();
    if (!target) return;
    engine::Transform* t = transform();
    t->LookAt(target->position());
    engine::Vector3 e = t->localEulerAngles();
    // A local yaw of 200 becomes 20, while 250 becomes 70 and is cut to 30.
    rtrt = engine::math::Clamp(e.y - 180.0f, -30.0f, 30.0f);
    e.y = rtrt;
    t->setLocalEulerAngles(e);
}

}  // namespace game
