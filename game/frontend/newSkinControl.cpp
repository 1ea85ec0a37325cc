/*
 * Picks one skin to offer after a race and hands it over when the reward is complete. The race
 * result arrives through an event that stores it and switches the object on; OnEnable then makes
 * the offer from the stored result. Skin states move from 0 through 1 to 2 in the preferences, and
 * carCod stays -1 while there is nothing to offer, which rewardedComplete() relies on.
 */
#include "game/frontend/newSkinControl.h"

#include "game/common/PrefKeys.h"
#include "game/common/RaceEvents.h"
#include "game/common/StoredValues.h"
#include "game/frontend/carSelectButton.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

namespace game {

using engine::PlayerPrefs;

engine::Ref<newSkinControl> newSkinControl::instance;

void newSkinControl::Awake() {
    if (!instance) instance = this;
    engine::Ref<newSkinControl> self(this);
    finishedToken_ = RaceEvents::Finished().Subscribe([self](const RaceResult& result) {
        newSkinControl* offer = self.get();
        if (!offer) return;
        // Must be stored before the activation below, because makeOffer() reads it from OnEnable.
        offer->lastRaceWon_ = result.won;
        offer->gameObject()->SetActive(true);
        offer->setEnabled(true);
    });
}

void newSkinControl::OnDestroy() {
    if (instance.get() == this) instance.reset();
    RaceEvents::Finished().Unsubscribe(finishedToken_);
}

void newSkinControl::OnEnable() {
    makeOffer();
}

void newSkinControl::makeOffer() {
    raceStatus = lastRaceWon_;
    carCod = skinCod = -1;
    // Scans by car, then by skin, and writes its outputs only on a hit. With skinCounts {2, 3} and
    // car 1's skin 1 as the first match, it yields (1, 1).
    auto firstWithState = [this](int wanted, int& car, int& skin) {
        for (int c = 0; c < static_cast<int>(skinCounts.size()); ++c)
            for (int s = 0; s < skinCounts[static_cast<size_t>(c)]; ++s)
                if (Stored::GetInt(PrefKeys::carSkin(c, s)) == wanted) {
                    car = c;
                    skin = s;
                    return true;
                }
        return false;
    };
    int c = -1, s = -1;
    bool found = false;
    // A win with no skin in state 0 falls through to the search for state 1, the same one a loss
    // uses.
    if (raceStatus && firstWithState(0, c, s)) {
        PlayerPrefs::SetInt(PrefKeys::carSkin(c, s), 1);
        PlayerPrefs::SetInt(PrefKeys::kHaveNewCar, 1);
        found = true;
    } else {
        found = firstWithState(1, c, s);
    }
    if (!found) {
        if (openedButton && openedButton->transform()->parent())
            openedButton->transform()->parent()->gameObject()->SetActive(false);
        return;
    }
    carCod = c;
    skinCod = s;
    skinSprite = engine::Resources::Load<engine::Sprite>(selectedCarOpen::iconName(c, s));
    if (skinImage) skinImage->setSprite(skinSprite);
}

void newSkinControl::rewardedUnlockSkin() {
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable &&
        offlinePnl)
        offlinePnl->SetActive(true);
}

void newSkinControl::rewardedComplete() {
    // Accepts one reward in this component's life, and only with an offer present.
    if (rewardedWatch || carCod < 0) return;
    rewardedWatch = true;
    // Makes selectionChanged() true, so selectedCarOpen does not carry the old model into the next
    // level.
    deleteOldCar = true;
    PlayerPrefs::SetInt(PrefKeys::carSkin(carCod, skinCod), 2);
    carSelectButton::selectStored(carCod, skinCod);
    if (openedButton) openedButton->SetActive(true);
}

}  // namespace game
