#pragma once
// A co-driver call trigger (an object tagged "NavigationObject"): the code of its call.

#include "platform/core/Component.h"

namespace game {

class naviMini : public engine::Component {
public:
    int naviCode = 0;
};

}  // namespace game
