#pragma once
// The drift path guide: trigger points the player passes one after another (only the current
// one is shown), looping or back and forth; after `finishPointNo` passes the finish object shows.
// Each point's trigger forwards to `pointEntered` (driftWayPoint.h).

#include <vector>

#include "game/driving/driftWayPoint.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

class driftWayFollow : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> points;
    int currentPoint = 0;
    bool wrongFollow = false;
    bool isFlatWay = false;  // setting: loop instead of back and forth
    int finishPointNo = 10;  // setting: passes needed
    int finPoint = 0;
    engine::Ref<engine::GameObject> finObj;

    /// A collider entered point `pointIndex`; only the current point counts, and only for a
    /// collider tagged "Player".
    void pointEntered(int pointIndex, engine::Collider& other);

    void Start() override;

private:
    void advance();
};

}  // namespace game
