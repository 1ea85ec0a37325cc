/*
 * Keeps the index of the waypoint the car is heading for and reports arrivals to the race
 * progress. Each frame brings the index into range, measures the distance and, within
 * `reachDistance`, steps the index and calls `checkPointControl`. Without a car or any nodes,
 * nothing changes.
 */
#include "game/driving/waypointPath.h"

#include "game/driving/DriftRaceController.h"
#include "game/driving/RallyProgress.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace game {

engine::Vector3 waypointPath::nodePosition(int i) const {
    // An index out of range or a lost node yields the origin, so callers cannot tell it from a
    // waypoint placed there.
    if (i < 0 || i >= nodeCount()) return engine::Vector3(0);
    engine::Transform* t = nodes[static_cast<size_t>(i)].get();
    return t ? t->position() : engine::Vector3(0);
}

void waypointPath::Start() {
    if (!raceController && playerCar) raceController = playerCar->GetComponent<DriftRaceController>();
}

void waypointPath::Update() {
    const int count = nodeCount();
    engine::Transform* car = playerCar.get();
    if (count == 0 || !car) return;
    // A backwards route stepping below the first waypoint continues from the last one.
    if (CurrentWayPointID < 0) CurrentWayPointID = count - 1;
    if (CurrentWayPointID >= count) CurrentWayPointID = 0;

    // Measured before the finish test, so `distance` stays current after the race has ended.
    distance = glm::length(car->position() - nodePosition(CurrentWayPointID));
    // Once the race has ended the route neither advances nor counts checkpoints.
    RallyProgress* rp = rallyPro ? rallyPro.get() : RallyProgress::Instance.get();
    if (rp && rp->finish) return;
    if (distance <= reachDistance) {
        if (wrongPoints) {
            if (CurrentWayPointID != 1) CurrentWayPointID -= 1;
        } else {
            if (CurrentWayPointID != count + 1) CurrentWayPointID += 1;
        }
        DriftRaceController* rc = raceController.get();
        // A missing controller counts as not being in free ride.
        if ((!rc || !rc->isFreeRide) && rp) rp->checkPointControl();
    }
    // With five nodes, reaching index 4 gives 5, which becomes 0 here, so the index is in range
    // when Update ends.
    if (CurrentWayPointID >= count) CurrentWayPointID = 0;
    if (CurrentWayPointID < 0) CurrentWayPointID = count - 1;
}

}  // namespace game
