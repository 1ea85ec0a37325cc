#pragma once
// The car controller seam: everything the driving logic of the game reads from and writes to a
// car. Implementations: `ScriptedCar` (a kinematic car whose state a timeline sets; tests and
// the scenario runner) and `PhysicalCar` (a simulated car on the physics world). Who drives is
// separate: an `ICarInputSource` on the same object (ICarInputSource.h).
//
// Contract
// - It is a Component on the car's root object. The car's rigid body (`rigid()`) is on the same
//   object; its four wheels are `CarWheel` components on four sibling child objects.
// - Frame order: the driver (-200) runs before the controller (kExecutionOrder -100), which
//   runs before the game's components (0) and the camera rigs (100), in every frame phase.
// - State (the pure virtual getters) is advanced by the implementation in its own Update
//   (scripted) or FixedUpdate (physical).
// - Speed is a magnitude: `speed()` is in km/h and never negative; `direction()` carries the
//   sign of travel (1 forward, -1 in reverse). Nothing divides by a signed speed.
// - Inputs (`gasInput`, `brakeInput`, `handbrakeInput` 0..1, `steerInput` -1..1): at the start of
//   its Update the controller calls `takeDriverInputs()`, which, while `canControl` is set and
//   `cinematicControl` is not, writes this frame's inputs of the driver (the ICarInputSource
//   on the same object, when it has one) to them. The game's own changes (start sequence,
//   automatic brake, finish brake) are written after that, in its Update and LateUpdate, and
//   win for the rest of the frame; while `cinematicControl` is set, or `canControl` is clear,
//   only the game writes them. The physical car applies the values they hold at its fixed
//   steps.
// - Tuning values (torques, steering, assists) are plain fields: the game writes them, the car
//   reads them at its next step.
// - `gameStarted` is false until the start countdown ends; `canControl` false makes the car
//   ignore the driver (it keeps applying the inputs the game writes).
// - Automatic reset: while `autoReset` is on and the body is not kinematic, the controller
//   accumulates frame time while its roll angle (Euler z, degrees in [0, 360)) lies strictly
//   between 60 and 300; once more than 2 s have accumulated it calls `onAutoReset` and starts
//   again from 0. Leaving the range also returns the time to 0. Implementations call
//   `TickAutoReset()` once per Update. The game connects `onAutoReset` to its recovery.
// - Wheels write the game's off-road flags through `groundControls` (see CarWheel.h).
// - Global settings (gearbox, control type, sensitivity, ground materials): `settings()`.
// - The camera rig (`cameraRig`) is a separate object; see CarCamera.h.
// Single-threaded: everything runs on the game thread.

#include <array>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/CarWheel.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace engine::vehicle {

enum class WheelRole { FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3 };

class ICarInputSource;

class ICarController : public Component {
public:
    static constexpr int kExecutionOrder = -100;

    // ---- state, advanced by the implementation ------------------------------------------
    /// Speed in km/h, a magnitude (never negative); the sign of travel is direction().
    virtual float speed() const = 0;
    /// Engine revolutions per minute.
    virtual float engineRPM() const = 0;
    /// Current gear, 0-based (0 = first gear; in reverse it is 0 and direction() is -1).
    virtual int currentGear() const = 0;
    /// Travel direction: 1 forward, -1 in reverse.
    virtual int direction() const = 0;
    /// A gear change is in progress.
    virtual bool changingGear() const = 0;
    /// The car slides sideways enough to count as drifting.
    virtual bool driftingNow() const = 0;

    // ---- parts ----------------------------------------------------------------------------
    /// The car body (a Rigidbody on the same object), null when it has none.
    Rigidbody* rigid() const;
    /// The wheels by role (null until assigned).
    std::array<Ref<CarWheel>, 4> wheels;
    CarWheel* wheel(WheelRole role) const { return wheels[static_cast<int>(role)].get(); }
    /// Transform of the front-left wheel (null without that wheel).
    Transform* frontLeftWheelTransform() const;
    /// True when that wheel touches the ground.
    bool wheelGrounded(WheelRole role) const;

    // ---- inputs (see the contract) ------------------------------------------------------
    float gasInput = 0.0f;
    float brakeInput = 0.0f;
    float steerInput = 0.0f;
    float handbrakeInput = 0.0f;

    /// The active input source on the same object (null: nobody drives).
    ICarInputSource* driver() const;
    /// Writes the driver's inputs of this frame to the input fields while `canControl` is set
    /// and `cinematicControl` is not, and passes its gear requests to `shiftRequest`. Returns
    /// whether the driver's inputs were applied. Implementations call it first in Update.
    bool takeDriverInputs();

    // ---- engine, brakes, steering and assists (written by the game) -----------------------
    float engineTorque = 2000.0f;  // N·m at the wheels in first gear
    float brakeTorque = 2000.0f;
    float minEngineRPM = 1000.0f;
    float maxEngineRPM = 7500.0f;
    float steerAngle = 40.0f;                    // degrees at standstill
    float highspeedsteerAngle = 15.0f;           // degrees at and above highspeedsteerAngleAtspeed
    float highspeedsteerAngleAtspeed = 100.0f;   // km/h
    float steerHelperLinearVelStrength = 0.1f;   // linear steering-assist strength
    float steerHelperAngularVelStrength = 0.1f;  // angular steering-assist strength
    float lineAssist = 0.0f;                     // pull toward the direction of travel
    float counterSteeringFactor = 0.5f;
    bool TCS = false;             // traction control
    bool ESP = false;             // stability control
    bool tractionHelper = false;  // traction assist

    // ---- flags ----------------------------------------------------------------------------
    bool canControl = true;         // the driver's input is applied
    bool gameStarted = false;       // set when the start countdown ends
    bool cinematicControl = false;  // a script drives the inputs

    // ---- automatic reset ------------------------------------------------------------------
    bool autoReset = true;
    std::function<void()> onAutoReset;
    /// Frame time accumulated while the roll is in the reset range.
    float resetTime() const { return resetTime_; }
    /// Adds this frame's time to the reset timer (see the contract) and fires the reset.
    void TickAutoReset(float frameTime);

    // ---- links to the game ----------------------------------------------------------------
    /// Off-road flags written by the wheels (element = wheel sibling index). Owned by the game;
    /// it must clear the pointer before the array goes away.
    std::array<bool, 4>* groundControls = nullptr;
    /// The camera rig that films this car (may be null).
    Ref<CarCamera> cameraRig;

    static CarSettings& settings() { return CarSettings::Instance(); }

protected:
    /// A request of the driver to shift up (+1) or down (-1). Only a manual gearbox obeys.
    virtual void shiftRequest(int delta) { (void)delta; }

private:
    float resetTime_ = 0.0f;
    mutable Ref<ICarInputSource> driver_;
    mutable Ref<Rigidbody> rigid_;
};

}  // namespace engine::vehicle
