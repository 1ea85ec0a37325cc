/*
 * Adds its own `index` to each trigger entry; the guide does the filtering.
 */
#include "game/driving/driftWayPoint.h"

#include "game/driving/driftWayFollow.h"

namespace game {

void driftWayPoint::OnTriggerEnter(engine::Collider& other) {
    if (driftWayFollow* g = guide.get()) g->pointEntered(index, other);
}

}  // namespace game
