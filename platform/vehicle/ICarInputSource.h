#pragma once
// Who drives a car: the source of the driver's inputs for the one car controller on its object.
// Implementations: `TimelineDriver` (a scripted timeline), `PlayerCarInput` (keyboard, gamepad,
// touch controls) and `Autopilot` (follows the route).
//
// Contract
// - A Component on the car's root object, beside its `ICarController`. It runs before the car
//   controllers in every frame phase (kExecutionOrder -200; controllers -100, game logic 0).
// - `inputs()` gives this frame's inputs: gas, brake and handbrake 0..1, steer -1..1 (right
//   positive), and the gear-up / gear-down requests of this frame. They are computed once per
//   frame, by `produce()`, at the first request in that frame: the source's own Update or the
//   controller's Update, whichever runs first, so the controller always reads this frame's
//   values whatever order the components were created in.
// - The controller applies them while `canControl` is set and `cinematicControl` is not;
//   otherwise the inputs of the car keep what the game writes. Gear requests reach the
//   gearbox only while the gearbox is manual.
// Single-threaded: everything runs on the game thread.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine::vehicle {

class ICarController;

/// One frame of the driver's inputs.
struct CarInputs {
    float gas = 0.0f;
    float brake = 0.0f;
    float steer = 0.0f;
    float handbrake = 0.0f;
    bool gearUp = false;
    bool gearDown = false;
};

class ICarInputSource : public Component {
public:
    static constexpr int kExecutionOrder = -200;

    /// This frame's inputs (computed at the first request of the frame).
    const CarInputs& inputs();
    /// The car controller on the same object (null when there is none).
    ICarController* car() const;

    void Update() override;

protected:
    /// Computes this frame's inputs; `car` may be null, `dt` is the frame's game time.
    virtual CarInputs produce(ICarController* car, float dt) = 0;

private:
    CarInputs inputs_;
    int64_t producedFrame_ = -1;
    mutable Ref<ICarController> car_;
};

}  // namespace engine::vehicle
