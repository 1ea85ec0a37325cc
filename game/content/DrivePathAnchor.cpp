/*
 * Adds each change of the object's position since the previous Update to every point of the car's
 * path; Awake records the starting position so that it does not count as a shift.
 */
#include "game/content/DrivePathAnchor.h"

#include "platform/core/Transform.h"

namespace game::content {

void DrivePathAnchor::Awake() {
    last_ = transform()->position();
}

void DrivePathAnchor::Update() {
    const engine::Vector3 p = transform()->position();
    const engine::Vector3 d = p - last_;
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return;
    last_ = p;
    if (auto* c = car.get())
        for (auto& q : c->drivePath) q += d;
}

}  // namespace game::content
