/*
 * Reads car states from JSON and plays them on a car that has no simulation of its own. `FromJson`
 * fills only the roles an entry names, `apply` copies those into the stored state, and `Update`
 * turns that state into movement and wheel contact each frame. `apply` and `move` share
 * `pathSegment_`, the index of the path point the car last left, so a teleport also decides where
 * the drive continues.
 */
#include "platform/vehicle/ScriptedCar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace engine::vehicle {

namespace {

const char* const kKeys =
    "at, speed, drifting, gas, brake, steer, handbrake, rpm, gear, direction, changingGear, grounded, "
    "offRoad, "
    "roll, position";

// Never returns, so the readers below can call `get` right after their check without a fallback
// value.
[[noreturn]] void bad(const std::string& what) {
    throw std::invalid_argument("car state: " + what + " (accepted keys: " + kKeys + ")");
}

float number(const nlohmann::json& v, const std::string& key) {
    if (!v.is_number()) bad("\"" + key + "\" must be a number");
    return v.get<float>();
}

int integer(const nlohmann::json& v, const std::string& key) {
    // Stricter than `number`: a gear written as 2.0 is a floating-point value in JSON and is
    // rejected, while a speed of 50 or 50.0 passes.
    if (!v.is_number_integer()) bad("\"" + key + "\" must be an integer");
    return v.get<int>();
}

bool boolean(const nlohmann::json& v, const std::string& key) {
    if (!v.is_boolean()) bad("\"" + key + "\" must be true or false");
    return v.get<bool>();
}

std::array<bool, 4> fourFlags(const nlohmann::json& v, const std::string& key) {
    if (!v.is_array() || v.size() != 4) bad("\"" + key + "\" must be a list of 4 booleans");
    std::array<bool, 4> out{};
    for (size_t i = 0; i < 4; ++i) out[i] = boolean(v[i], key);
    return out;
}

}  // namespace

const char* CarState::acceptedKeys() {
    return kKeys;
}

// An empty object is valid: it gives a state at time 0 that changes nothing when applied.
CarState CarState::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) bad("an entry must be an object");
    CarState s;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        if (k == "at")
            s.at = number(v, k);
        else if (k == "speed")
            s.speed = number(v, k);
        else if (k == "gas")
            s.gas = number(v, k);
        else if (k == "brake")
            s.brake = number(v, k);
        else if (k == "steer")
            s.steer = number(v, k);
        else if (k == "handbrake")
            s.handbrake = number(v, k);
        else if (k == "rpm")
            s.rpm = number(v, k);
        else if (k == "roll")
            s.roll = number(v, k);
        else if (k == "drifting")
            s.drifting = boolean(v, k);
        else if (k == "changingGear")
            s.changingGear = boolean(v, k);
        else if (k == "gear")
            s.gear = integer(v, k);
        else if (k == "direction")
            s.direction = integer(v, k);
        else if (k == "grounded")
            s.grounded = fourFlags(v, k);
        else if (k == "offRoad")
            s.offRoad = fourFlags(v, k);
        else if (k == "position") {
            if (!v.is_array() || v.size() != 3) bad("\"position\" must be a list of 3 numbers");
            s.position = Vector3(number(v[0], k), number(v[1], k), number(v[2], k));
        } else {
            // An unknown key rejects the whole entry, so a misspelt role cannot pass unnoticed as
            // one left unchanged.
            bad("unknown key \"" + k + "\"");
        }
    }
    // Checked after the loop because the keys may come in any order.
    if (s.at < 0) bad("\"at\" must not be negative");
    return s;
}

void ScriptedCar::apply(const CarState& s) {
    if (s.speed) speed_ = *s.speed;
    if (s.drifting) drifting_ = *s.drifting;
    if (s.changingGear) changingGear_ = *s.changingGear;
    if (s.rpm) rpm_ = *s.rpm;
    if (s.gear) gear_ = *s.gear;
    if (s.direction) direction_ = *s.direction;
    if (s.grounded) grounded_ = *s.grounded;
    if (s.offRoad) offRoad_ = *s.offRoad;
    if (s.roll) {
        roll_ = *s.roll;
        // Only z is replaced, which keeps the heading. `roll_` is stored as well because `move`
        // rebuilds the whole rotation on a path.
        Vector3 e = transform()->eulerAngles();
        e.z = roll_;
        transform()->setEulerAngles(e);
    }
    if (s.position) {
        transform()->setPosition(*s.position);
        // Continue along the path from the nearest point.
        if (drivePath.size() >= 2) {
            // Distances are measured to the start point of each segment, not to the line between
            // points. With points at z = 0, 10 and 20, a teleport to z = 6 picks the one at 10,
            // and the car then heads for 20. The last point starts no segment and is left out.
            float best = std::numeric_limits<float>::max();
            for (size_t i = 0; i + 1 < drivePath.size(); ++i) {
                const float d = glm::length(drivePath[i] - *s.position);
                if (d < best) {
                    best = d;
                    pathSegment_ = i;
                }
            }
        }
    }
}

// Inputs come first because a driver may call `apply` from there; the move and the wheel flags
// then use the new state in the same frame.
void ScriptedCar::Update() {
    takeDriverInputs();
    const float dt = Time::deltaTime();
    // The state decides where the car is: what the simulation did to its body is undone.
    if (Rigidbody* rb = rigid(); rb && !rb->isKinematic()) {
        rb->setVelocity(Vector3(0));
        rb->setAngularVelocity(Vector3(0));
    }
    if (moveWithSpeed) move(dt);
    pushWheels();
    TickAutoReset(dt);
}

void ScriptedCar::move(float dt) {
    // Speed is in km/h: 36 km/h is 10 m/s, so 0.2 m in a 0.02 s frame. The sign is kept for
    // reversing.
    float dist = speed_ / 3.6f * dt;
    if (dist == 0.0f) return;
    Transform* t = transform();
    // Reversing follows the car's own axis even with a path set, and leaves `pathSegment_` where
    // it was.
    if (drivePath.size() < 2 || dist < 0.0f) {
        t->setPosition(t->position() + t->forward() * dist);
        return;
    }
    Vector3 pos = t->position();
    // One frame may pass several points: with 5 m to go and the next point 2 m ahead, the car
    // reaches it and spends the other 3 m on the following segment. At the last point the rest is
    // dropped and the car stays there, though `speed()` still reports its value.
    while (dist > 0.0f && pathSegment_ + 1 < drivePath.size()) {
        const Vector3 target = drivePath[pathSegment_ + 1];
        const Vector3 to = target - pos;
        const float len = glm::length(to);
        // Coincident points give no direction, so the heading is kept. A zero length also always
        // takes the branch that advances, which keeps the division below away from zero.
        if (len > 1e-5f) {
            const Vector3 dir = to / len;
            // Yaw is measured from +z towards +x: a direction of (1, 0, 0) gives 90 degrees. Pitch
            // is set to 0, so the car stays level on a sloping path.
            const float yaw = std::atan2(dir.x, dir.z) * math::Rad2Deg;
            t->setEulerAngles(Vector3(0.0f, yaw, roll_));
        }
        if (len <= dist) {
            pos = target;
            dist -= len;
            ++pathSegment_;
        } else {
            pos += to / len * dist;
            dist = 0.0f;
        }
    }
    t->setPosition(pos);
}

// Entry i of both flag arrays belongs to `wheels[i]`; empty wheel slots are skipped. The ground
// row is sent even for a wheel that is off the ground.
void ScriptedCar::pushWheels() {
    for (size_t i = 0; i < wheels.size(); ++i)
        if (CarWheel* w = wheels[i].get()) w->SetGround(grounded_[i], offRoad_[i] ? 1 : 0);
}

}  // namespace engine::vehicle
