#pragma once
// The level-skip button of the result screen: it hides itself when enabled in free ride.

#include "platform/core/Component.h"

namespace game {

class SkipLvlBtn : public engine::Component {
public:
    void OnEnable() override;
};

}  // namespace game
