/*
 * Moves one active trigger along a list of points as the player passes them. An accepted entry
 * sends "flash" to the race controller on the collider's root object, hides the current point,
 * lets `advance` choose the next index, shows that point and counts the pass toward the finish
 * object. `currentPoint` and `wrongFollow` carry position and direction from one entry to the
 * next.
 */
#include "game/driving/driftWayFollow.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/driving/DriftRaceController.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace game {

void driftWayFollow::Start() {
    if (Stored::GetInt(PrefKeys::kIsFreeRide) == 1) gameObject()->SetActive(false);
}

void driftWayFollow::pointEntered(int pointIndex, engine::Collider& other) {
    if (pointIndex != currentPoint || !other.CompareTag("Player")) return;
    if (points.empty()) return;
    if (auto* rc = other.transform()->root()->gameObject()->GetComponent<DriftRaceController>())
        rc->cameraTrigger("flash");
    // Hidden before `advance` changes the index; with a single point the index stays, so the same
    // point is hidden and shown again.
    if (engine::GameObject* p = points[static_cast<size_t>(currentPoint)].get()) p->SetActive(false);
    advance();
    if (engine::GameObject* p = points[static_cast<size_t>(currentPoint)].get()) p->SetActive(true);
    finPoint += 1;
    if (finPoint >= finishPointNo)
        if (engine::GameObject* f = finObj.get()) f->SetActive(true);
}

// Back and forth over three points gives 0, 1, 2, 2, 1, 0, 1: the last point is passed twice, the
// first only once per turn.
void driftWayFollow::advance() {
    const int last = static_cast<int>(points.size()) - 1;
    if (last <= 0) return;  // a single point stays current
    if (isFlatWay) {
        currentPoint = currentPoint >= last ? 0 : currentPoint + 1;
        return;
    }
    if (!wrongFollow) {
        if (currentPoint < last)
            currentPoint += 1;
        else
            wrongFollow = true;  // at the last point: stay there and turn round
    } else {
        if (currentPoint > 0) {
            currentPoint -= 1;
        } else {
            currentPoint = 1;
            wrongFollow = false;
        }
    }
}

}  // namespace game
