#pragma once
// On each car model: the model's local position when it was created, where the holder puts it.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace game {

class carFirstPos : public engine::Component {
public:
    engine::Vector3 firstPos{0, 0, 0};
    void Awake() override;
};

}  // namespace game
