#pragma once
// One trigger point of a drift path guide: reports the colliders entering it to the guide.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Collider;
}

namespace game {

class driftWayFollow;

class driftWayPoint : public engine::Component {
public:
    engine::Ref<driftWayFollow> guide;
    int index = 0;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
