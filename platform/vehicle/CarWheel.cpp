/*
 * Stores a wheel's contact state and passes the off-road flag for its ground on to the
 * controller's array.
 */
#include "platform/vehicle/CarWheel.h"

#include "platform/core/Transform.h"
#include "platform/vehicle/ICarController.h"

namespace engine::vehicle {

void CarWheel::SetGround(bool grounded, int materialIndex) {
    isGrounded = grounded;
    // In the air the last material and the last off-road flag stay as they were.
    if (!grounded) return;
    groundMaterialIndex = materialIndex;
    ICarController* c = car.get();
    if (!c || !c->groundControls) return;
    const int i = transform()->GetSiblingIndex();
    // An index outside the four flags is ignored, which prevents a write past the array.
    if (i < 0 || i >= static_cast<int>(c->groundControls->size())) return;
    (*c->groundControls)[static_cast<size_t>(i)] = CarSettings::isOffRoadIndex(materialIndex);
}

}  // namespace engine::vehicle
