#pragma once
// One wheel of a car: ground contact and the ground material under it.
//
// Contract: the car controller calls `SetGround` once per physics step (physical car) or per
// frame (scripted car) for each of its four wheels. When the wheel stands on the ground, it
// looks its material up in the ground-material table and writes element i of the controller's
// `groundControls` target (i = this wheel object's position among its siblings): true exactly
// when the material is row 1 or 2 of the table (off-road). In the air it writes nothing.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine::vehicle {

class ICarController;

class CarWheel : public Component {
public:
    Ref<ICarController> car;      // the controller this wheel belongs to
    bool isGrounded = true;       // the wheel touches the ground
    int groundMaterialIndex = 0;  // row of the ground-material table under it (-1: none)
    float radius = 0.35f;

    void SetGround(bool grounded, int materialIndex);
};

}  // namespace engine::vehicle
