#pragma once
// The route of a level: ordered waypoints the car passes. Every frame it measures the distance
// to the current waypoint; on reaching it the route advances (backwards when `wrongPoints`)
// and, outside free ride, counts a checkpoint on RallyProgress.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Transform;
}

namespace game {

class RallyProgress;
class DriftRaceController;

class waypointPath : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> nodes;  // ordered waypoint positions
    engine::Ref<engine::Transform> playerCar;
    int CurrentWayPointID = 0;
    float reachDistance = 5.0f;  // setting
    float distance = 0.0f;       // last measured distance to the current waypoint
    bool wrongPoints = false;    // driven from the end toward the start
    bool startRace = false;      // set when the start countdown ends
    engine::Ref<RallyProgress> rallyPro;
    engine::Ref<DriftRaceController> raceController;  // of playerCar (found at Start when unset)

    /// Position of waypoint i.
    engine::Vector3 nodePosition(int i) const;
    int nodeCount() const { return static_cast<int>(nodes.size()); }

    void Start() override;
    void Update() override;
};

}  // namespace game
