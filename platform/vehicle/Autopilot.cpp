#include "platform/vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/ICarController.h"

namespace engine::vehicle {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;
constexpr float kGravity = 9.81f;

float wrapAngle(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

float headingOf(const Vector3& d) {
    return std::atan2(d.x, d.z);
}

}  // namespace

void Autopilot::setPath(std::vector<Vector3> points, bool loop, Transform* frame) {
    points_ = std::move(points);
    loop_ = loop;
    frame_ = frame;
    located_ = false;
    cursor_ = 0;
    const int n = static_cast<int>(points_.size());
    curvature_.assign(points_.size(), 0.0f);
    speedPlan_.assign(points_.size(), maxSpeedKmh / 3.6f);
    if (n < 3) return;
    float total = 0.0f;
    for (int i = 0; i + 1 < n; ++i)
        total += glm::length(points_[static_cast<size_t>(i + 1)] - points_[static_cast<size_t>(i)]);
    spacing_ = std::max(0.5f, total / static_cast<float>(n - 1));

    // Curvature from the change of heading over a window of about 12 m.
    const int k = std::max(1, static_cast<int>(std::lround(6.0f / spacing_)));
    auto local = [&](int i) { return points_[static_cast<size_t>(wrap(i))]; };
    std::vector<float> raw(points_.size(), 0.0f);
    for (int i = 0; i < n; ++i) {
        if (!loop_ && (i - k < 0 || i + k >= n)) continue;
        const float h0 = headingOf(local(i) - local(i - k));
        const float h1 = headingOf(local(i + k) - local(i));
        raw[static_cast<size_t>(i)] = wrapAngle(h1 - h0) / (static_cast<float>(k) * spacing_);
    }
    // The plan reads the sharpest curvature near each point, so it slows before the apex.
    const int reach = std::max(1, static_cast<int>(std::lround(8.0f / spacing_)));
    const float lateral = corneringGrip * kGravity;
    const float cap = maxSpeedKmh / 3.6f;
    for (int i = 0; i < n; ++i) {
        curvature_[static_cast<size_t>(i)] = raw[static_cast<size_t>(i)];
        float sharpest = 0.0f;
        for (int j = -reach; j <= reach; ++j) {
            const int q = i + j;
            if (!loop_ && (q < 0 || q >= n)) continue;
            sharpest = std::max(sharpest, std::abs(raw[static_cast<size_t>(wrap(q))]));
        }
        float v = sharpest > 1e-5f ? std::sqrt(lateral / sharpest) : cap;
        if (driftMode && sharpest > driftMinCurvature) v = std::min(v, driftEntrySpeed / 3.6f);
        speedPlan_[static_cast<size_t>(i)] = std::min(cap, v);
    }
    // Braking points: nowhere faster than the car can slow down to what comes next.
    const int laps = loop_ ? 2 : 1;
    for (int lap = 0; lap < laps; ++lap)
        for (int i = n - 2 + (loop_ ? 1 : 0); i >= 0; --i) {
            const float next = speedPlan_[static_cast<size_t>(wrap(i + 1))];
            const float reachable = std::sqrt(next * next + 2.0f * brakingDeceleration * spacing_);
            float& v = speedPlan_[static_cast<size_t>(i)];
            v = std::min(v, reachable);
        }
}

int Autopilot::wrap(int i) const {
    const int n = static_cast<int>(points_.size());
    if (n == 0) return 0;
    if (loop_) return ((i % n) + n) % n;
    return std::clamp(i, 0, n - 1);
}

Vector3 Autopilot::pointAt(int i) const {
    const Vector3& p = points_[static_cast<size_t>(wrap(i))];
    return Vector3(toWorld_ * Vector4(p, 1.0f));
}

void Autopilot::locate(const Vector3& position) {
    const int n = static_cast<int>(points_.size());
    // Compared in the line's own space: one transform for the car instead of one per point.
    const Vector3 local(toLocal_ * Vector4(position, 1.0f));
    auto dist2 = [&](int i) {
        const Vector3 d = points_[static_cast<size_t>(i)] - local;
        return d.x * d.x + d.z * d.z;
    };
    int best = cursor_;
    float bestD = dist2(cursor_);
    const int back = 5, ahead = 40;
    for (int j = -back; j <= ahead; ++j) {
        const int i = loop_ ? wrap(cursor_ + j) : cursor_ + j;
        if (i < 0 || i >= n) continue;
        const float d = dist2(i);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    if (!located_ || bestD > 25.0f * 25.0f) {
        // Lost (first frame, a recovery teleport): search the whole line.
        for (int i = 0; i < n; ++i) {
            const float d = dist2(i);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        located_ = true;
    }
    cursor_ = best;
    lineDistance_ = std::sqrt(bestD);
}

float Autopilot::steerTowards(ICarController& car, const Vector3& target, float speedMs) const {
    Transform* t = car.transform();
    const Vector3 local = glm::inverse(t->rotation()) * (target - t->position());
    const float l2 = local.x * local.x + local.z * local.z;
    if (l2 < 1e-4f) return 0.0f;
    float wheelbase = 2.7f;
    if (CarWheel* fl = car.wheel(WheelRole::FrontLeft))
        if (CarWheel* rl = car.wheel(WheelRole::RearLeft))
            wheelbase =
                std::max(1.0f, glm::length(fl->transform()->position() - rl->transform()->position()));
    float angle;
    if (local.z <= 0.0f)
        angle = (local.x >= 0 ? 1.0f : -1.0f) * 60.0f * kDeg;  // behind: full lock towards it
    else
        angle = std::atan(2.0f * local.x * wheelbase / l2);
    const float share =
        std::clamp(speedMs * 3.6f / std::max(1.0f, car.highspeedsteerAngleAtspeed), 0.0f, 1.0f);
    const float lock =
        std::max(1.0f, car.steerAngle + (car.highspeedsteerAngle - car.steerAngle) * share) * kDeg;
    return std::clamp(angle / lock, -1.0f, 1.0f);
}

void Autopilot::drift(ICarController& car, CarInputs& in, float slip, float speedMs, const Vector3& position,
                      const Vector3& velocity, const Vector3& target, float steer) {
    const int cornerAhead = static_cast<int>(std::lround((speedMs * 0.45f + 2.0f) / spacing_));
    const float kAhead = curvature_[static_cast<size_t>(wrap(cursor_ + cornerAhead))];
    const float kHere = curvature_[static_cast<size_t>(wrap(cursor_))];
    const float turn = static_cast<float>(turnSign_);
    switch (phase_) {
        case Phase::Drive:
            if (cooldown_ <= 0.0f && std::abs(kAhead) > driftMinCurvature && lineDistance_ < 3.0f &&
                std::abs(slip) < 10.0f * kDeg && speedMs * 3.6f > 0.7f * driftEntrySpeed) {
                phase_ = Phase::Entry;
                phaseTime_ = 0.0f;
                turnSign_ = kAhead > 0 ? 1 : -1;
            }
            break;
        case Phase::Entry:
            // A flick: wheel into the corner with the handbrake until the tail is out.
            in.steer = turn;
            in.handbrake = 1.0f;
            in.gas = 0.5f;
            in.brake = 0.0f;
            if (slip * turn > 0.5f * driftAngle * kDeg || phaseTime_ > 0.6f) {
                phase_ = Phase::Hold;
                phaseTime_ = 0.0f;
            }
            break;
        case Phase::Hold: {
            // The handbrake holds the rear out (more of it when the slide is smaller than
            // wanted), the steering follows the line (which counter-steers by itself, the nose
            // being turned in), and the throttle keeps the speed up.
            const float angle = slip * turn / kDeg;
            const float error = (driftAngle - angle) / driftAngle;
            in.handbrake = std::clamp(driftHandbrake + driftHandbrakeGain * error, 0.08f, 1.0f);
            const float lock = std::max(1.0f, car.steerAngle);
            in.steer = std::clamp(steer - driftSteerGain * (angle - driftAngle) * turn / lock, -1.0f, 1.0f);
            in.gas = speedMs * 3.6f < 38.0f ? 1.0f : driftThrottle;
            in.brake = 0.0f;
            const bool cornerOver =
                std::abs(kHere) < 0.5f * driftMinCurvature && std::abs(kAhead) < 0.5f * driftMinCurvature;
            const bool wide = -turn * offset_ > 4.5f;  // outside of the line
            const bool spinning = angle > driftAngle + 30.0f;
            const bool lost = angle < -5.0f || speedMs * 3.6f < 20.0f;
            if (spinning || wide || lost) {
                phase_ = Phase::Catch;
                phaseTime_ = 0.0f;
            } else if ((cornerOver && phaseTime_ > 0.5f) || phaseTime_ > 8.0f) {
                phase_ = Phase::Drive;
                phaseTime_ = 0.0f;
                cooldown_ = 0.5f;
            }
            (void)position;
            (void)velocity;
            (void)target;
            break;
        }
        case Phase::Catch:
        case Phase::Reverse:
            break;
    }
}

CarInputs Autopilot::produce(ICarController* car, float dt) {
    CarInputs in;
    if (!car || points_.size() < 3 || !car->gameStarted) return in;
    Transform* t = car->transform();
    const Vector3 position = t->position();
    if (Transform* f = frame_.get()) {
        toWorld_ = f->localToWorldMatrix();
        toLocal_ = glm::inverse(toWorld_);
    } else {
        toWorld_ = toLocal_ = Matrix4x4(1.0f);
    }
    locate(position);

    Rigidbody* rb = car->rigid();
    const Vector3 velocity =
        rb ? rb->velocity() : t->forward() * (car->speed() / 3.6f * static_cast<float>(car->direction()));
    const float speedMs = car->speed() / 3.6f;
    const float forward = glm::dot(velocity, t->forward());

    // Where to look and how fast to go.
    // Off the line it looks further ahead, in step with the distance, so it joins the line at a
    // shallow angle instead of crossing it steeply and weaving about it.
    float lookahead = std::max(std::clamp(0.4f * speedMs + 5.0f, 6.0f, 26.0f), 1.5f * lineDistance_ + 5.0f);
    lookahead = std::min(lookahead, 40.0f);
    const int step = std::max(1, static_cast<int>(std::lround(lookahead / spacing_)));
    const Vector3 target = pointAt(cursor_ + step);
    const int planAhead = static_cast<int>(std::lround(speedMs * 0.35f / spacing_));
    float planned = speedPlan_[static_cast<size_t>(wrap(cursor_ + planAhead))];
    if (lineDistance_ > 8.0f) planned = std::min(planned, 45.0f / 3.6f);
    plannedKmh_ = planned * 3.6f;
    // Pure pursuit of the point ahead, plus a pull back onto the line from the side of it.
    const Vector3 along = pointAt(cursor_ + 1) - pointAt(cursor_ - 1);
    const Vector3 side =
        glm::length(along) > 1e-4f ? Vector3(along.z, 0.0f, -along.x) / glm::length(along) : Vector3(0);
    offset_ = glm::dot(position - pointAt(cursor_), side);
    const float lock =
        car->steerAngle +
        (car->highspeedsteerAngle - car->steerAngle) *
            std::clamp(speedMs * 3.6f / std::max(1.0f, car->highspeedsteerAngleAtspeed), 0.0f, 1.0f);
    // The pull only corrects small offsets: far from the line it would hold the wheel at full
    // lock towards the side of the line whatever the heading, and the car circles there.
    const float pullShare = std::clamp((8.0f - lineDistance_) / 4.0f, 0.0f, 1.0f);
    const float pull =
        -pullShare * std::atan(lineGain * offset_ / std::max(speedMs, 5.0f)) / (std::max(1.0f, lock) * kDeg);
    float steer = std::clamp(steerTowards(*car, target, speedMs) + pull, -1.0f, 1.0f);
    // Well off the line it heads back on a wide arc: full lock there only turns it in circles.
    if (lineDistance_ > 6.0f) steer = std::clamp(steer, -0.5f, 0.5f);
    const bool manual = !CarSettings::Instance().useAutomaticGear;
    phaseTime_ += dt;

    // Stuck: reverse out of it.
    if (phase_ == Phase::Reverse) {
        in.brake = 1.0f;
        in.steer = -steer;
        if (manual && car->direction() > 0 && phaseTime_ < dt * 1.5f) in.gearDown = true;
        if (phaseTime_ > 1.2f) {
            phase_ = Phase::Drive;
            phaseTime_ = 0.0f;
            stuckTime_ = 0.0f;
            if (manual) in.gearUp = true;
        }
        return in;
    }

    // Speed control towards the plan.
    const float error = planned - speedMs;
    if (error > -1.0f) {
        in.gas = std::clamp(0.4f + 0.4f * error, 0.0f, 1.0f);
    } else {
        in.brake = std::clamp(-(error + 1.0f) * 0.3f, 0.0f, 1.0f);
    }
    in.steer = steer;

    // Sliding too far (a spin, or a drift gone wrong): steer along the velocity, no brake.
    const Vector3 fwd = t->forward();
    const float slip = speedMs > 2.0f ? wrapAngle(headingOf(fwd) - headingOf(velocity)) : 0.0f;
    // How far the rear axle slides sideways (a spin on the spot shows here, not in `slip`).
    float rearSlip = slip;
    if (rb) {
        CarWheel* rl = car->wheel(WheelRole::RearLeft);
        CarWheel* rr = car->wheel(WheelRole::RearRight);
        if (rl && rr) {
            const Vector3 axle = (rl->transform()->position() + rr->transform()->position()) * 0.5f;
            const Vector3 va = rb->GetPointVelocity(axle);
            if (glm::length(va) > 1.0f) rearSlip = wrapAngle(headingOf(fwd) - headingOf(va));
        }
    }
    if (phase_ == Phase::Drive && std::abs(slip) > 35.0f * kDeg && speedMs > 4.0f) {
        phase_ = Phase::Catch;
        phaseTime_ = 0.0f;
    }

    if (driftMode) drift(*car, in, slip, speedMs, position, velocity, target, steer);

    if (phase_ == Phase::Catch) {
        const float lock = std::max(1.0f, car->steerAngle);
        in.steer = std::clamp((-0.9f * slip) / kDeg / lock + 0.3f * steer, -1.0f, 1.0f);
        in.gas = std::abs(slip) > 45.0f * kDeg ? 0.0f : 0.2f;
        in.brake = 0.0f;
        in.handbrake = driftHandbrake;
        if (std::abs(slip) < 10.0f * kDeg || speedMs < 4.0f || phaseTime_ > 3.0f) {
            phase_ = Phase::Drive;
            phaseTime_ = 0.0f;
            cooldown_ = 1.5f;
        }
    }
    if (phase_ == Phase::Drive) {
        // Braking while steering hard would spin the car: trail off the brake. And lift off
        // when the tail steps out under power.
        in.brake *= 1.0f - 0.6f * std::min(1.0f, std::abs(in.steer));
        in.gas *= std::clamp(1.0f - (std::abs(rearSlip) - 6.0f * kDeg) / (12.0f * kDeg), 0.35f, 1.0f);
    }
    cooldown_ = std::max(0.0f, cooldown_ - dt);

    // Gears of a manual gearbox by engine speed.
    if (manual && !car->changingGear()) {
        if (car->direction() < 0 && phase_ != Phase::Reverse) {
            in.gearUp = true;
        } else if (car->engineRPM() > 0.92f * car->maxEngineRPM) {
            in.gearUp = true;
        } else if (car->currentGear() > 0 && car->engineRPM() < 0.45f * car->maxEngineRPM) {
            in.gearDown = true;
        }
    }

    // Stuck against something with the gas held.
    if (in.gas > 0.5f && speedMs < 3.0f / 3.6f && std::abs(forward) < 1.0f)
        stuckTime_ += dt;
    else
        stuckTime_ = 0.0f;
    if (stuckTime_ > 1.5f && phase_ == Phase::Drive) {
        phase_ = Phase::Reverse;
        phaseTime_ = 0.0f;
        ++recoveries_;
    }
    return in;
}

}  // namespace engine::vehicle
