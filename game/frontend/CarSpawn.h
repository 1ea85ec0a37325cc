#pragma once
// A reference to a car object; no behaviour.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

class CarSpawn : public engine::Component {
public:
    engine::Ref<engine::GameObject> CarObject;
};

}  // namespace game
