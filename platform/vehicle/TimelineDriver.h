#pragma once
// A driver that follows a timeline of `CarState`s (tests, the scenario runner, scripted runs).
//
// Contract:
// - Time is counted in game seconds from the driver's Awake (the scene load when the car is
//   built with its scene). Each frame, at the first request for the inputs, every entry whose
//   `at` has been reached is applied once, in order (`apply`).
// - Applying an entry keeps its driver roles (gas, brake, steer, handbrake): they are this
//   driver's inputs from then on, until a later entry replaces them. Its car roles (speed,
//   rpm, gear, drifting, position...) go to the `ScriptedCar` on the same object, when there
//   is one; another car controller simulates them itself and they are ignored.
// - The driver never requests gear changes.

#include <vector>

#include "platform/vehicle/ICarInputSource.h"
#include "platform/vehicle/ScriptedCar.h"

namespace engine::vehicle {

class TimelineDriver : public ICarInputSource {
public:
    /// Replaces the timeline (entries are sorted by `at`; entries already due apply next frame).
    void setTimeline(std::vector<CarState> states);
    /// Applies one state now (as if its time had come).
    void apply(const CarState& s);
    /// Game seconds since Awake.
    double elapsed() const;
    /// The driver inputs the timeline has reached.
    const CarInputs& current() const { return current_; }

    void Awake() override;

protected:
    CarInputs produce(ICarController* car, float dt) override;

private:
    std::vector<CarState> timeline_;
    size_t next_ = 0;
    double startTime_ = 0;
    CarInputs current_;
};

}  // namespace engine::vehicle
