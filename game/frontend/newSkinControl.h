#pragma once
// The end-of-race skin offer on the car rig of a map scene. It enables itself when the race
// announces its result (RaceEvents::Finished): a won race opens the first locked skin
// (state 0 → 1) and offers it; a lost race (or a won race with nothing locked) offers the first
// open skin. Enabled otherwise, it offers by the last result announced (lost when none). Taking the offer
// (advert reward) makes the skin owned and selects it. Single instance `instance`, registered only while no
// live one exists.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Image;
struct Sprite;
}  // namespace engine

namespace game {

class newSkinControl : public engine::Component {
public:
    static engine::Ref<newSkinControl> instance;

    engine::Ref<engine::Image> skinImage;  // offer icon
    std::vector<int> skinCounts;           // number of skins of each car
    std::shared_ptr<engine::Sprite> skinSprite;
    int carCod = -1, skinCod = -1;                 // the offered skin (-1: none)
    engine::Ref<engine::GameObject> openedButton;  // shown once the offer was taken; parent = offer panel
    engine::Ref<engine::GameObject> offlinePnl;
    bool raceStatus = false;
    bool deleteOldCar = false;  // the selection changed: do not carry the old model
    bool rewardedWatch = false;

    /// True when the registered offer changed the selection.
    static bool selectionChanged() { return instance && instance->deleteOldCar; }

    void rewardedUnlockSkin();
    void rewardedComplete();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void makeOffer();
    engine::EventToken finishedToken_ = 0;
    bool lastRaceWon_ = false;
};

}  // namespace game
