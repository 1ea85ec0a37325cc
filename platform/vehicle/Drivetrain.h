#pragma once
// Engine, clutch and gearbox of the physical car: from the pedals and the speed of the driven
// wheels to the torque at the driven axle(s), the engine speed and the gear.
//
// - Engine: full-throttle torque from the car's curve (times `torqueScale`), engine braking off
//   throttle, a rev limiter that cuts the fuel at the limiter and gives it back 150 rpm lower,
//   and an idle speed it never falls below.
// - Clutch: locked when the driven wheels turn the engine at least at its pulling-away speed
//   (the higher of the launch rpm and the minimum engine rpm); below that it slips, the engine
//   holds that speed and the clutch passes its torque on. Open while a gear changes.
// - Gearbox: gears 0..n-1 forward and -1 reverse. A change takes the car's shift time, during
//   which no drive reaches the wheels. Automatic: up at the upshift share of the limiter, down
//   below the downshift share (of the engine speed the road speed makes); stopped with the brake held (and no
//   gas), it engages reverse, and then the brake pedal drives and the gas pedal brakes, until the car stops
//   again with the gas held. Reverse is engaged only while the driver has control. Manual: `requestShift`.

#include "platform/vehicle/CarSpec.h"

namespace engine::vehicle {

class Drivetrain {
public:
    void reset(const CarSpec& spec);

    /// -1 in reverse, else the forward gear (0-based).
    int gear() const { return gear_; }
    bool shifting() const { return shiftTimer_ > 0.0f; }
    float rpm() const { return rpm_; }
    bool clutchLocked() const { return clutchLocked_; }

    /// Overall ratio from engine to wheel of the current gear (negative in reverse).
    float ratio() const;
    /// Engine rpm the driven wheels' mean spin (rad/s, forward positive) makes in this gear.
    float wheelRPM(float drivenOmega) const;

    struct Pedals {
        float throttle = 0.0f;
        float brake = 0.0f;
    };
    /// The automatic gearbox's gear choice for this step (including reverse); returns which pedal
    /// drives and which brakes. Shift points go by `rollingOmega`, the spin the wheels would have
    /// rolling at the car's speed, so spinning wheels (a drift, a launch) do not shift up.
    Pedals automatic(float gas, float brake, float forwardSpeed, float rollingOmega, bool driverControls);
    /// Manual gearbox: a request to shift up (+1) or down (-1); down from first engages reverse
    /// only below 1 m/s.
    void requestShift(int delta, float forwardSpeed);

    struct Output {
        float axleTorque = 0.0f;        // N·m at the driven wheels together, forward positive
        float reflectedInertia = 0.0f;  // kg·m² of the engine seen at the driven wheels together
    };
    /// Advances the engine and the clutch by dt and gives the drive at the wheels.
    Output drive(float throttle, float drivenOmega, float minRPM, float maxRPM, float torqueScale, float dt);

private:
    void startShift(int toGear);

    const CarSpec* spec_ = nullptr;
    int gear_ = 0;
    int pendingGear_ = 0;
    float shiftTimer_ = 0.0f;
    float rpm_ = 900.0f;
    bool limiterCut_ = false;
    bool clutchLocked_ = false;
};

}  // namespace engine::vehicle
