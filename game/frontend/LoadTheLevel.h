#pragma once
// The level loader of the tournament hook-up in the garage: the same loading as the level
// strip, but drift maps load directly without the tutorial panel. When it is enabled after a
// tournament run (`TourneyManager.backfromGamePlay`), it reopens the tournament screens.
// Single instance `ins`, the first registered wins.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace game {

class LoadTheLevel : public engine::Component {
public:
    static engine::Ref<LoadTheLevel> ins;
    int lvlId = 1;

    void freeRidePlay(int clickedLvl);
    void play();
    void timescaleReset();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace game
