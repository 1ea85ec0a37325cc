#pragma once
// A driver that drives the car along a line by itself: it follows the route, plans its speed
// from the curvature ahead (cornering at a share of the tyres' grip, braking in time for the
// slower parts ahead), recovers when it is stuck, and in drift mode slides through the corners
// on purpose (handbrake to start, throttle and counter-steer to hold, straight wheels to end).
//
// Contract:
// - `setPath(points, loop, frame)`: the line in driving order, in the local space of `frame`
//   (world space without one), so it moves with the world when the floating origin shifts it.
//   A loop joins the last point to the first. The speed plan is made once, here.
// - It drives only while the car's `gameStarted` is set; before that it gives no inputs.
// - Steering: pure pursuit of a point ahead on the line, its distance growing with speed.
// - Speed: gas and brake follow the planned speed at the car's place on the line.
// - Stuck: with the gas held and less than 3 km/h for 1.5 s, it reverses with the wheels
//   turned the other way for 1.2 s, then drives on.
// - Gears: with a manual gearbox it asks for gears by engine speed (and for reverse when
//   stuck); the automatic gearbox needs nothing.
// - Drift mode: before each corner sharper than `driftMinCurvature` it enters with the
//   handbrake, then holds the slide until the corner ends.

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/vehicle/ICarInputSource.h"

namespace engine {
class Transform;
}

namespace engine::vehicle {

class Autopilot : public ICarInputSource {
public:
    /// The line to drive (see the contract).
    void setPath(std::vector<Vector3> points, bool loop, Transform* frame = nullptr);

    bool driftMode = false;
    /// Share of g the plan corners at (tyre grip times a margin).
    float corneringGrip = 0.8f;
    /// Deceleration the plan brakes with, m/s².
    float brakingDeceleration = 7.0f;
    float maxSpeedKmh = 320.0f;
    /// Drift mode: corners sharper than this (1/m) are drifted.
    float driftMinCurvature = 1.0f / 70.0f;
    /// Drift mode: the body slip angle held in a drift, degrees.
    float driftAngle = 24.0f;
    /// Drift mode: handbrake held through a drift, and how much more of it per share of the
    /// angle missing.
    float driftHandbrake = 0.5f;
    float driftHandbrakeGain = 0.65f;
    /// Drift mode: steering against an angle beyond the wanted one (per degree, as a share of
    /// the lock), and the throttle held above 38 km/h.
    float driftSteerGain = 0.4f;
    float driftThrottle = 0.6f;
    /// Drift mode: speed the car enters a drift at, km/h.
    float driftEntrySpeed = 62.0f;
    /// How hard it steers back onto the line from beside it.
    float lineGain = 1.5f;

    // ---- what it is doing (read-only) ----
    /// Index of the line point the car is at.
    int pathIndex() const { return cursor_; }
    /// Planned speed at the car's place, km/h.
    float plannedSpeed() const { return plannedKmh_; }
    /// Distance from the car to the line, m.
    float lineDistance() const { return lineDistance_; }
    int recoveries() const { return recoveries_; }
    bool drifting() const { return phase_ == Phase::Hold || phase_ == Phase::Entry; }
    size_t pathSize() const { return points_.size(); }

protected:
    CarInputs produce(ICarController* car, float dt) override;

private:
    enum class Phase { Drive, Entry, Hold, Catch, Reverse };
    Vector3 pointAt(int i) const;  // world position of a line point (index wrapped or clamped)
    int wrap(int i) const;
    void locate(const Vector3& position);
    float steerTowards(ICarController& car, const Vector3& target, float speedMs) const;
    void drift(ICarController& car, CarInputs& in, float slip, float speedMs, const Vector3& position,
               const Vector3& velocity, const Vector3& target, float steer);

    std::vector<Vector3> points_;   // in the frame's local space
    std::vector<float> curvature_;  // signed, 1/m (right turns positive)
    std::vector<float> speedPlan_;  // m/s
    float spacing_ = 2.0f;
    bool loop_ = false;
    Ref<Transform> frame_;
    Matrix4x4 toWorld_{1.0f}, toLocal_{1.0f};  // of the frame, this frame
    int cursor_ = 0;
    bool located_ = false;
    float plannedKmh_ = 0.0f;
    float lineDistance_ = 0.0f;
    float offset_ = 0.0f;  // to the right of the line, m
    Phase phase_ = Phase::Drive;
    float phaseTime_ = 0.0f;
    float stuckTime_ = 0.0f;
    int recoveries_ = 0;
    int turnSign_ = 1;
    float cooldown_ = 0.0f;  // s before the next drift may start
};

}  // namespace engine::vehicle
