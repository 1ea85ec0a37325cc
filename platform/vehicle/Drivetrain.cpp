/*
 * Works out gear, engine speed and axle torque step by step. reset() must come first, since
 * without a spec the other methods do nothing useful. automatic() or requestShift() only start a
 * gear change; drive() counts its time down and puts the new gear in, so a change never finishes
 * unless drive() keeps being called. Use the pedals automatic() returns, not the raw ones, because
 * they swap roles in reverse.
 */
#include "platform/vehicle/Drivetrain.h"

#include <algorithm>
#include <cmath>

namespace engine::vehicle {

namespace {
constexpr float kRadPerSecToRPM = 60.0f / (2.0f * 3.14159265358979f);
}

// Keeps a pointer, not a copy: `spec` must outlive this object or the next reset, and changes made
// to it take effect at once.
void Drivetrain::reset(const CarSpec& spec) {
    spec_ = &spec;
    gear_ = 0;
    pendingGear_ = 0;
    shiftTimer_ = 0.0f;
    rpm_ = spec.engine.idleRPM;
    limiterCut_ = false;
    clutchLocked_ = false;
}

// With the default gearbox, first gear gives 3.4 · 3.7 = 12.58 and reverse gives -12.21. The clamp
// keeps the index valid should the spec end up with fewer gears.
float Drivetrain::ratio() const {
    if (!spec_) return 0.0f;
    const GearboxSpec& g = spec_->gearbox;
    if (gear_ < 0) return -g.reverse * g.finalDrive;
    const size_t i = std::min(static_cast<size_t>(gear_), g.ratios.size() - 1);
    return g.ratios[i] * g.finalDrive;
}

// Wheels turning backwards in reverse multiply two negatives into a positive engine speed. Wheels
// turning against the gear give 0 instead of a negative rpm. In default first gear, 10 rad/s makes
// about 1201 rpm.
float Drivetrain::wheelRPM(float drivenOmega) const {
    return std::max(0.0f, drivenOmega * ratio()) * kRadPerSecToRPM;
}

void Drivetrain::startShift(int toGear) {
    if (toGear == gear_ || !spec_) return;
    pendingGear_ = toGear;
    // The tiny minimum matters when shiftTime is 0: with a zero timer shifting() would be false
    // and drive() would never put the pending gear in.
    shiftTimer_ = std::max(spec_->gearbox.shiftTime, 1e-4f);
}

Drivetrain::Pedals Drivetrain::automatic(float gas, float brake, float forwardSpeed, float rollingOmega,
                                         bool driverControls) {
    if (!spec_) return {gas, brake};
    if (!shifting()) {
        const GearboxSpec& g = spec_->gearbox;
        const int top = static_cast<int>(g.ratios.size()) - 1;
        const float limiter = spec_->engine.limiterRPM;
        if (gear_ >= 0) {
            // Tested before the normal shift points, so a stopped car with the brake held goes to
            // reverse from whichever forward gear it is in.
            if (driverControls && brake > 0.1f && gas < 0.1f && forwardSpeed < 0.5f) {
                startShift(-1);
            } else {
                const float rpm = wheelRPM(rollingOmega);
                if (gear_ < top && rpm > g.upshiftShare * limiter) {
                    startShift(gear_ + 1);
                } else if (gear_ > 0 && rpm < g.downshiftShare * limiter) {
                    // Only when the lower gear leaves room below the upshift point.
                    const float lower =
                        rpm * g.ratios[static_cast<size_t>(gear_ - 1)] / g.ratios[static_cast<size_t>(gear_)];
                    // In default second gear, 3600 rpm would become 3600 · 3.4 / 2.2 ≈ 5564 in
                    // first, below 0.85 · 6956 ≈ 5913, so it shifts. Without this margin the box
                    // could shift straight back up.
                    if (lower < 0.85f * g.upshiftShare * limiter) startShift(gear_ - 1);
                }
            }
        } else if (driverControls && gas > 0.1f && brake < 0.1f && forwardSpeed > -0.5f) {
            startShift(0);
        }
    }
    // In reverse the brake pedal drives and the gas pedal brakes.
    const bool reverse = (shifting() ? pendingGear_ : gear_) < 0;
    return reverse ? Pedals{brake, gas} : Pedals{gas, brake};
}

void Drivetrain::requestShift(int delta, float forwardSpeed) {
    if (!spec_ || shifting()) return;
    const int top = static_cast<int>(spec_->gearbox.ratios.size()) - 1;
    int to = gear_ + (delta > 0 ? 1 : -1);
    if (to < -1) to = -1;
    // Asking for more than the top gear ends in the current gear, which startShift ignores.
    if (to > top) to = top;
    if (to == -1 && forwardSpeed > 1.0f) return;  // no reverse while rolling forwards
    if (gear_ == -1 && to == 0 && forwardSpeed < -1.0f) return;
    startShift(to);
}

Drivetrain::Output Drivetrain::drive(float throttle, float drivenOmega, float minRPM, float maxRPM,
                                     float torqueScale, float dt) {
    Output out;
    if (!spec_) return out;
    const EngineSpec& e = spec_->engine;
    throttle = std::clamp(throttle, 0.0f, 1.0f);
    const float limiter = std::max(maxRPM, e.idleRPM + 500.0f);
    const float floorRPM = std::clamp(minRPM, e.idleRPM, limiter - 300.0f);
    // Since limiter is at least idle + 500, limiter - 300 stays above idle and the clamp above has
    // valid bounds. With idle 900, minRPM 1000, maxRPM 7500 and launch 3200, floorRPM is 1000 and
    // the clutch locks from 3200.
    const float engaged = std::max(floorRPM, std::min(e.launchRPM, limiter - 300.0f));
    const float wheel = wheelRPM(drivenOmega);
    const float G = ratio();
    const float eff = spec_->gearbox.efficiency;

    if (shifting()) {
        shiftTimer_ -= dt;
        clutchLocked_ = false;
        // The free engine follows the throttle between the floor and the limiter.
        const float target = floorRPM + throttle * (limiter - floorRPM) * 0.8f;
        // Capping the factor at 1 stops a long step from overshooting the target.
        rpm_ += (target - rpm_) * std::min(1.0f, 8.0f * dt);
        if (shiftTimer_ <= 0.0f) {
            shiftTimer_ = 0.0f;
            gear_ = pendingGear_;
        }
        // The step that completes the change still gives no torque; drive returns on the next
        // call.
        return out;
    }

    float engineTorque = 0.0f;
    if (wheel >= engaged) {
        clutchLocked_ = true;
        rpm_ = wheel;
        if (rpm_ >= limiter) limiterCut_ = true;
        // The gap prevents flutter at the limiter: with 7500, fuel is cut at 7500 and comes back
        // below 7350.
        if (limiterCut_ && rpm_ < limiter - 150.0f) limiterCut_ = false;
        const float friction = -e.frictionTorque * std::min(1.0f, rpm_ / limiter);
        if (limiterCut_)
            engineTorque = friction;
        else
            engineTorque = throttle * e.torqueAt(rpm_) * torqueScale + (1.0f - throttle) * friction;
        // Inertia seen through a gear grows with the ratio squared: 0.18 · 12.58² ≈ 28.5 kg·m² in
        // default first gear. A slipping clutch leaves it at 0.
        out.reflectedInertia = e.inertia * G * G;
    } else {
        // The clutch slips: the engine is held at its pulling-away speed (idle without gas).
        clutchLocked_ = false;
        limiterCut_ = false;
        const float target = throttle > 0.0f ? floorRPM + throttle * (engaged - floorRPM) : floorRPM;
        rpm_ += (target - rpm_) * std::min(1.0f, 10.0f * dt);
        // The engine never turns slower than the wheels would turn it, which avoids a dip just
        // before the clutch locks.
        rpm_ = std::max(rpm_, wheel);
        engineTorque = throttle * e.torqueAt(rpm_) * torqueScale;
    }
    // The sign of G makes the torque negative in reverse, so it pushes the car backwards.
    out.axleTorque = engineTorque * G * eff;
    return out;
}

}  // namespace engine::vehicle
