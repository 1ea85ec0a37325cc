#pragma once
// Drift levels only: turns toward `lookatObj`, then limits its local yaw to [-30, 30] degrees
// around the back direction.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Transform;
}

namespace game {

class camRotDetect : public engine::Component {
public:
    engine::Ref<engine::Transform> lookatObj;
    float rtrt = 0.0f;

    void Start() override;
    void Update() override;
};

}  // namespace game
