/*
 * Plays sorted car states against the game clock: produce applies the entries that have come due,
 * and apply merges their set fields into the inputs it returns.
 */
#include "platform/vehicle/TimelineDriver.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace engine::vehicle {

void TimelineDriver::setTimeline(std::vector<CarState> states) {
    // Stable, so of two entries with equal times the one given later applies last and wins.
    std::stable_sort(states.begin(), states.end(),
                     [](const CarState& a, const CarState& b) { return a.at < b.at; });
    timeline_ = std::move(states);
    // The clock and the current inputs carry on; only the position restarts.
    next_ = 0;
}

void TimelineDriver::apply(const CarState& s) {
    if (s.gas) current_.gas = *s.gas;
    if (s.brake) current_.brake = *s.brake;
    if (s.steer) current_.steer = *s.steer;
    if (s.handbrake) current_.handbrake = *s.handbrake;
    if (auto* scripted = GetComponent<ScriptedCar>()) scripted->apply(s);
}

double TimelineDriver::elapsed() const {
    return Time::time() - startTime_;
}

void TimelineDriver::Awake() {
    startTime_ = Time::time();
}

CarInputs TimelineDriver::produce(ICarController*, float) {
    const double now = elapsed();
    while (next_ < timeline_.size() && timeline_[next_].at <= now + 1e-9) apply(timeline_[next_++]);
    return current_;
}

}  // namespace engine::vehicle
