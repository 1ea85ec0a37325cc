#pragma once
// The physical make-up of one car model: body, engine, gearbox, drive, brakes, steering,
// suspension and tyres. One per car in assets/cars.json (its "physics" record); whatever a
// record leaves out keeps the defaults below, which describe a mid-size rear-driven sedan.
//
// Units: kilograms, metres, seconds, newtons, newton-metres, revolutions per minute, degrees
// for angles given to people (steering lock), radians inside the simulation.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::vehicle {

enum class DriveType { Front, Rear, All };
enum class DifferentialType { Open, Limited };

struct EngineSpec {
    float idleRPM = 900.0f;
    float limiterRPM = 7400.0f;
    /// Full-throttle torque at the crank by rpm, as (rpm, N·m) points in rising rpm order;
    /// linear between points, flat beyond the ends.
    std::vector<std::pair<float, float>> torqueCurve{
        {1000, 170}, {2500, 215}, {4200, 240}, {5800, 230}, {7400, 195}};
    float inertia = 0.18f;         // kg·m² of the crank and flywheel
    float frictionTorque = 22.0f;  // N·m of engine braking at the limiter, off throttle
    float launchRPM = 3200.0f;     // rpm the slipping clutch holds while pulling away
    float torqueAt(float rpm) const;
    float peakTorque() const;
};

struct GearboxSpec {
    std::vector<float> ratios{3.4f, 2.2f, 1.6f, 1.25f, 1.0f, 0.84f};  // forward gears
    float reverse = 3.3f;
    float finalDrive = 3.7f;
    float shiftTime = 0.25f;      // s without drive while a gear changes
    float efficiency = 0.9f;      // share of the engine's torque that reaches the wheels
    float upshiftShare = 0.94f;   // automatic: shift up at this share of the limiter
    float downshiftShare = 0.5f;  // automatic: shift down below this share of the limiter
};

struct SuspensionSpec {
    float frontStiffness = 36000.0f;  // N/m per wheel
    float rearStiffness = 32000.0f;
    float bump = 0.09f;               // m of travel above the static position
    float dampingRatio = 0.35f;       // of critical damping of the corner's sprung mass
    float reboundFactor = 1.5f;       // rebound damping over bump damping
    float bumpStopStiffness = 12.0f;  // times the spring rate, past the travel
    float frontAntiRoll = 14000.0f;   // N/m of force per metre of difference across the axle
    float rearAntiRoll = 9000.0f;
};

struct TyreSpec {
    float radius = 0.34f;
    float wheelInertia = 1.1f;   // kg·m² per wheel
    float peakSlipAngle = 7.0f;  // degrees
    float peakSlipRatio = 0.11f;
    float shape = 1.5f;                // magic-formula shape factor C (falloff beyond the peak)
    float relaxationLength = 0.25f;    // m of rolling for the force to build up
    float rollingResistance = 0.012f;  // share of the load
};

struct CarSpec {
    std::string carClass = "sedan";
    float mass = 1320.0f;
    float centerOfMassHeight = 0.48f;  // m above the ground at rest
    float frontWeightShare = 0.53f;    // share of the weight on the front axle
    DriveType drive = DriveType::Rear;
    float frontTorqueShare = 0.4f;  // all-wheel drive: share of the torque sent to the front
    DifferentialType differential = DifferentialType::Limited;
    float lsdPreload = 60.0f;  // N·m a limited-slip differential transfers at least
    float lsdLocking = 0.35f;  // share of each side's torque it may move to the slower wheel
    EngineSpec engine;
    GearboxSpec gearbox;
    float grip = 1.0f;                // peak friction coefficient on the reference surface
    float brakeTorque = 2400.0f;      // N·m per wheel at full brake
    float brakeBalance = 0.64f;       // share of the brake torque at the front
    float handbrakeTorque = 3500.0f;  // N·m per rear wheel
    float steerAngle = 36.0f;         // degrees of lock at standstill
    float dragArea = 0.66f;           // drag coefficient times frontal area, m²
    SuspensionSpec suspension;
    TyreSpec tyre;

    /// Reads a "physics" record: any field may be left out. Throws std::invalid_argument
    /// naming the field ("physics.engine.torque: ...") for a wrong type or value.
    static CarSpec FromJson(const nlohmann::json& j);
    /// Throws std::invalid_argument naming the first field outside its sensible range.
    void validate() const;
};

}  // namespace engine::vehicle
