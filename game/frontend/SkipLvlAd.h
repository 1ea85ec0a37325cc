#pragma once
// The advert hook of the level skip. Showing the advert is left to a rewarded-advert service;
// its reward callback calls `RallyProgress::SkipLvlReward()`.

#include "platform/core/Component.h"

namespace game {

class SkipLvlAd : public engine::Component {
public:
    /// Bound to the skip button; no advert service is attached.
    void SkipLvl() {}
};

}  // namespace game
