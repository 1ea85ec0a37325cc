/*
 * Turns clicks in the garage into a stored car and skin. selectCar and selectSkin only note the
 * candidate; sendSprite then runs carCheck, which either stores the candidate and rebuilds the
 * model or opens the purchase panel. The buying and unlocking methods work on that same candidate,
 * so carCod and skinCod must be set before any of them. The skin's state is read from the store at
 * each decision: 2 owned, 1 open, anything else locked.
 */
#include "game/frontend/carSelectButton.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

using engine::PlayerPrefs;

engine::Ref<carSelectButton> carSelectButton::instance;

// Stored values and static mirror change together: the store keeps the choice, while carButtons
// compares itself with the mirror every frame.
void carSelectButton::selectStored(int car, int skin) {
    PlayerPrefs::SetInt(PrefKeys::kCar, car);
    PlayerPrefs::SetInt(PrefKeys::kSkin, skin);
    selectedCarOpen::selectedCarNo = car;
    selectedCarOpen::selectedSkinNo = skin;
}

void carSelectButton::Awake() {
    if (!instance) instance = this;
    if (newCarButton) newCarButton->SetActive(Stored::GetInt(PrefKeys::kHaveNewCar) == 1);
    if (OpenTolvyn) {
        // The handler looks up the tournament instance at click time, so a click without one does
        // nothing.
        openToken_ = OpenTolvyn->onClick().Subscribe([] {
            if (TourneyManager::Instance) TourneyManager::Instance->OpenUI();
        });
    }
}

void carSelectButton::OnDestroy() {
    if (OpenTolvyn && openToken_) OpenTolvyn->onClick().Unsubscribe(openToken_);
    // A second controller never registered itself, so its destruction must leave the first one's
    // entry alone.
    if (instance.get() == this) instance.reset();
}

void carSelectButton::OnEnable() {
    // Being in the garage ends any tournament run; otherwise inTournamentRun would still report
    // one.
    if (TourneyManager::Instance) TourneyManager::Instance->isTounery = false;
    // Whatever way the garage was reached (the tournament screens' way back included), it runs in
    // normal time, not in the slow motion a race's finish left behind.
    engine::Time::setTimeScale(1.0f);
}

void carSelectButton::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && ExistPanel) ExistPanel->SetActive(true);
}

int carSelectButton::state() const {
    return Stored::GetInt(PrefKeys::carSkin(carCod, skinCod));
}

void carSelectButton::playClick() {
    if (auSourves) auSourves->Play();
}

void carSelectButton::rebuildModel() {
    if (selectedCarOpen::instance) selectedCarOpen::instance->openSelectedCar();
}

void carSelectButton::openCarForAds() {
    rebuildModel();
}

void carSelectButton::selectCar(int carCode) {
    carCod = carCode;
}
void carSelectButton::selectSkin(int skinCode) {
    skinCod = skinCode;
}

// Has to come after selectCar and selectSkin, because carCheck decides at once from the codes they
// set.
void carSelectButton::sendSprite(std::shared_ptr<engine::Sprite> selectedSprite) {
    selectedSkinSprite = std::move(selectedSprite);
    carCheck();
}

void carSelectButton::carCheck() {
    const int s = state();
    if (s == 1 || s == 2) {
        selectStored(carCod, skinCod);
        rebuildModel();
    } else {
        // The locked candidate is not stored, so the selection still names the previous car and
        // skin.
        rebuildModel();
        if (skinBuyPanel) skinBuyPanel->SetActive(true);
        if (buywithCoinsSprite) buywithCoinsSprite->setSprite(selectedSkinSprite);
        carPrice = Stored::GetInt(PrefKeys::carSkinPrice(carCod, skinCod));
        if (carPricetxt) carPricetxt->setText(std::to_string(carPrice));
    }
    playClick();
}

void carSelectButton::BuyWithcoins() {
    // Only state 1 passes; a locked skin and one already owned both end in the animation.
    if (state() != 1) {
        if (notEnoughAnim) notEnoughAnim->Play("NotEnoughCoins", -1, 0.0f);
        return;
    }
    PlayerPrefs::SetInt(PrefKeys::carSkin(carCod, skinCod), 2);
    selectStored(carCod, skinCod);
    if (skinBuyPanel) skinBuyPanel->SetActive(false);
    // The panel closes now and the model is rebuilt one second later.
    Invoke(
        "openCarForAds", [this] { openCarForAds(); }, 1.0);
}

void carSelectButton::BuyWithadss() {
    const int s = state();
    if (s != 1 && s != 2) {
        if (notEnoughAnim) notEnoughAnim->Play("NotEnoughCoins", -1, 0.0f);
        return;
    }
    // Selects the skin without changing its state; the step from 1 to 2 belongs to
    // rewardedUnlockComplete.
    selectStored(carCod, skinCod);
    rebuildModel();
    Invoke(
        "openCarForAds", [this] { openCarForAds(); }, 1.0);
    playClick();
}

void carSelectButton::rewardedUnlockComplete() {
    // Makes a repeated call harmless: the first one turns 1 into 2, the next one returns here.
    if (state() != 1) return;
    PlayerPrefs::SetInt(PrefKeys::carSkin(carCod, skinCod), 2);
    selectStored(carCod, skinCod);
    rebuildModel();
    if (skinOpenPanel) skinOpenPanel->SetActive(false);
}

void carSelectButton::carsButtonClick() {
    // Cleared in the store too, so the next Awake keeps the notice hidden.
    PlayerPrefs::SetInt(PrefKeys::kHaveNewCar, 0);
    if (newCarButton) newCarButton->SetActive(false);
}

void carSelectButton::exitt() {
    engine::Application::Quit();
}

void carSelectButton::loadingPanelOpen() {
    if (!loadinPanel) return;
    // Switching off first makes an overlay that is already showing go through activation again.
    loadinPanel->SetActive(false);
    loadinPanel->SetActive(true);
}

void carSelectButton::loadingPanelOpenForPlay() {
    loadingPanelOpen();
    // Nothing here shows child 1 again, so it stays hidden when loadingPanelOpen is called later.
    if (loadinPanel && loadinPanel->transform()->childCount() > 1)
        loadinPanel->transform()->GetChild(1)->gameObject()->SetActive(false);
}

}  // namespace game
