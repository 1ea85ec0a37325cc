#pragma once
// A kinematic car: a car controller whose state (speed, rpm, gear, drifting, wheel contact...)
// is set from outside instead of simulated, for tests and the scenario runner. Its driver is
// usually a `TimelineDriver` on the same object, which applies a timeline of `CarState`s.
//
// Contract:
// - `apply(state)` sets the car roles a state gives (speed, rpm, gear, direction, drifting,
//   changingGear, grounded, offRoad, roll, position); roles it leaves out keep their value.
//   Driver roles (gas, brake, steer, handbrake) are not the car's: the timeline driver keeps
//   them.
// - Each Update first takes the driver's inputs (see ICarController.h), then moves the car.
// - `position` teleports the car when its entry is applied. Between entries the car moves at
//   its speed: along `drivePath` when one is set (facing along it), otherwise along its own
//   forward axis; a negative speed in a state moves it backwards. `speed()` reports the
//   magnitude; `direction()` is the state's direction. `roll` sets the roll angle (Euler z)
//   while keeping the heading.
// - Grounded and off-road flags go to the four wheels every frame (off-road → ground row 1,
//   otherwise row 0), which write the game's `groundControls`.
// - A non-kinematic rigid body on the car has its velocities cleared every Update, so forces
//   and gravity move it only within the physics steps of one frame.
// - Then the automatic reset is ticked with the frame time.
// - Arrays (grounded, offRoad) are in wheel-role order: front left, front right, rear left,
//   rear right.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/vehicle/ICarController.h"

namespace engine::vehicle {

/// One timeline entry; unset roles are left unchanged.
struct CarState {
    double at = 0;
    std::optional<float> speed, gas, brake, steer, handbrake, rpm, roll;
    std::optional<bool> drifting, changingGear;
    std::optional<int> gear, direction;
    std::optional<std::array<bool, 4>> grounded, offRoad;
    std::optional<Vector3> position;

    /// Reads {"at": 10, "speed": 50, "drifting": true, "gas": 1, "brake": 0, "steer": 0.3,
    /// "handbrake": 0, "rpm": 5900, "gear": 2, "direction": 1, "changingGear": false,
    /// "grounded": [true, true, true, true], "offRoad": [false, false, false, false],
    /// "roll": 0, "position": [0, 0, 0]}. Throws std::invalid_argument naming the bad key and
    /// listing the accepted ones.
    static CarState FromJson(const nlohmann::json& j);
    /// The accepted keys, comma separated.
    static const char* acceptedKeys();
};

class ScriptedCar : public ICarController {
public:
    // ICarController
    float speed() const override { return speed_ < 0 ? -speed_ : speed_; }
    float engineRPM() const override { return rpm_; }
    int currentGear() const override { return gear_; }
    int direction() const override { return direction_; }
    bool changingGear() const override { return changingGear_; }
    bool driftingNow() const override { return drifting_; }

    /// Sets the car roles the state gives (the driver roles are ignored here).
    void apply(const CarState& s);
    /// Polyline the car drives along at its speed (empty: straight ahead).
    std::vector<Vector3> drivePath;
    bool moveWithSpeed = true;

    float roll() const { return roll_; }

    void Update() override;

private:
    void move(float dt);
    void pushWheels();

    float speed_ = 0, rpm_ = 800, roll_ = 0;  // speed_ is signed: negative moves backwards
    int gear_ = 0, direction_ = 1;
    bool drifting_ = false, changingGear_ = false;
    std::array<bool, 4> grounded_{true, true, true, true};
    std::array<bool, 4> offRoad_{false, false, false, false};
    size_t pathSegment_ = 0;
};

}  // namespace engine::vehicle
