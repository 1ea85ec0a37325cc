#pragma once
// The physical car: a car controller that drives a rigid body of the physics world with four
// simulated wheels. It implements only ICarController (see that header for the seam).
//
// Each fixed step, before the physics step:
// - Suspension: per wheel a ray from above its travel down along the car's down axis against
//   the world's solid colliders (triggers and the car itself are skipped). A hit within the
//   travel gives a spring (rate per axle), a damper (bump and rebound), a bump stop past the
//   travel and the anti-roll bar of the axle; a wheel out of reach gives no force. The spring
//   lengths are set so the car rests with its wheel centres where the `CarWheel` objects are.
// - Tyres: combined slip (TyreModel) with a relaxation length (the force builds up over
//   `relaxationLength` of rolling, and holds a parked car still instead of letting it creep
//   or jitter), a low-speed damping, grip = the car's grip times the ground material's forward
//   and sideways stiffness (the row of CarSettings' table named by the hit collider's
//   material), rolling resistance plus the material's `damp`.
// - Drivetrain (Drivetrain.h): engine torque curve scaled by `engineTorque` / 2000, clutch,
//   automatic or manual gearbox (`settings().useAutomaticGear`), front, rear or all-wheel
//   drive, open or limited-slip differentials.
// - Brakes: `brakeInput` times the car's brake torque scaled by `brakeTorque` / 2000, split by
//   the brake balance, with anti-lock; the handbrake locks the rear wheels (no anti-lock).
// - Steering: the lock falls from `steerAngle` at standstill to `highspeedsteerAngle` at
//   `highspeedsteerAngleAtspeed` km/h; Ackermann geometry; counter-steer assist.
// - Assists the game tunes: `counterSteeringFactor` (share of the rear axle's slide beyond its
//   normal slip angle that the front wheels follow), `steerHelperLinearVelStrength` (share of
//   the car's turn its velocity follows), `steerHelperAngularVelStrength` (damping of the yaw
//   while the wheel is straight), `lineAssist` (a pull of the heading towards the direction of
//   travel that grows with speed squared), `TCS` (drive cut on spinning wheels), `ESP` (brakes
//   the outer front wheel when the car turns faster than its steering asks), `tractionHelper`
//   (keeps the front tyres near their best slip angle).
// Each frame (Update): the driver's inputs (ICarController::takeDriverInputs), the automatic
// reset, and the wheel models (turn, steer, follow the suspension).
//
// Roles: `speed()` is |velocity| in km/h; `direction()` -1 while the reverse gear is in;
// `currentGear()` the forward gear (0 in reverse); `engineRPM()`; `changingGear()` while a gear
// changes; `driftingNow()` while the mean sideways slip of the rear wheels on the ground exceeds
// `driftSlipAngle` degrees above `driftMinSpeed` km/h. The car's crashes reach the game as
// collisions of its body (OnCollisionEnter with the relative velocity).
//
// Set `spec` (and optionally `wheelModels`) before the car's Start; Start fits the rigid body
// (mass, centre of mass) to it and copies its steering lock and engine limits into the tuning
// fields. A body moved while kinematic (a recovery) starts again with resting wheels.

#include <array>

#include "platform/core/Object.h"
#include "platform/vehicle/CarSpec.h"
#include "platform/vehicle/Drivetrain.h"
#include "platform/vehicle/ICarController.h"
#include "platform/vehicle/TyreModel.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace engine::vehicle {

class PhysicalCar : public ICarController {
public:
    CarSpec spec;
    /// Visual wheels (in wheel-role order); each follows its wheel: steer, spin and suspension.
    std::array<Ref<Transform>, 4> wheelModels;
    bool ABS = true;
    float driftSlipAngle = 8.0f;  // degrees
    float driftMinSpeed = 20.0f;  // km/h

    // ICarController
    float speed() const override { return speedKmh_; }
    float engineRPM() const override { return drivetrain_.rpm(); }
    int currentGear() const override { return drivetrain_.gear() < 0 ? 0 : drivetrain_.gear(); }
    int direction() const override { return drivetrain_.gear() < 0 ? -1 : 1; }
    bool changingGear() const override { return drivetrain_.shifting(); }
    bool driftingNow() const override { return drifting_; }

    /// What one wheel did in the last step.
    struct WheelState {
        bool grounded = false;
        float compression = 0.0f;  // m above the rest position (negative: drooping)
        float load = 0.0f;         // N
        float omega = 0.0f;        // rad/s, rolling forwards positive
        float slipRatio = 0.0f;
        float slipAngle = 0.0f;                        // degrees, the contact sliding to the right positive
        float steer = 0.0f;                            // degrees
        float spin = 0.0f;                             // accumulated turn of the wheel, degrees
        int groundIndex = -1;                          // row of the ground-material table
        float deflectionX = 0.0f, deflectionY = 0.0f;  // tyre carcass, m
        float saturationX = 1.0f, saturationY = 1.0f;
        float absFactor = 1.0f, tcsFactor = 1.0f;
        float reaction = 0.0f;  // N·m the ground pushed back on the wheel with
    };
    const WheelState& wheelState(WheelRole role) const { return wheel_[static_cast<size_t>(role)]; }
    /// Mean sideways slip of the rear wheels on the ground, degrees (0 when none is).
    float rearSlipAngle() const { return rearSlip_; }
    /// Angle between the car's heading and its velocity, degrees (right positive).
    float bodySlipAngle() const { return bodySlip_; }
    const Drivetrain& drivetrain() const { return drivetrain_; }
    /// Physics steps the car has simulated.
    long long steps() const { return steps_; }

    /// A ground triangle a wheel stood on lately (in its static mesh's own space): the next
    /// steps' rays try these first.
    struct GroundTriangle {
        Ref<Collider> collider;               // checked before use: gone or moved out, the entry is dropped
        const void* object = nullptr;         // its object in the physics world
        Vector3 normal{0, 1, 0};              // unit, facing up the wheel's ray
        float offset = 0.0f;                  // normal · (a point of the plane)
        std::array<Vector3, 3> edgeNormal{};  // in the plane, pointing inwards
        std::array<float, 3> edgeOffset{};    // inside when edgeNormal · p >= edgeOffset
        bool valid = false;
    };
    /// Steps a wheel's rays are answered from the remembered triangles before a full query looks
    /// for anything that came in between.
    static constexpr int kGroundCacheSteps = 5;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

protected:
    void shiftRequest(int delta) override;

private:
    void setUp();
    void simulate(float dt);
    void placeWheelModels(float dt);

    bool setUp_ = false;
    std::array<WheelState, 4> wheel_{};
    // Per wheel, fixed at set-up (car local): rest centre, droop, spring rate, damping.
    std::array<Vector3, 4> restCentre_{};
    std::array<float, 4> droop_{}, springRate_{}, damping_{}, cornerMass_{};
    float groundHeight_ = 0.0f;  // car-local height of the ground under the resting wheels
    float wheelbase_ = 2.7f;
    float track_ = 1.6f;
    TyreModel tyre_;
    Drivetrain drivetrain_;
    float speedKmh_ = 0.0f;
    float rearSlip_ = 0.0f;
    float bodySlip_ = 0.0f;
    bool drifting_ = false;
    bool wasKinematic_ = false;
    long long steps_ = 0;
    std::array<const void*, 4> groundCollider_{};
    std::array<GroundTriangle, 12> ground_{};
    size_t nextGround_ = 0;
    std::array<int, 4> cacheAge_{};
    std::array<float, 4> lastInputs_{};
};

}  // namespace engine::vehicle
