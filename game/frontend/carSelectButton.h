#pragma once
// The garage controller: choosing cars and skins, the purchase panel (which refuses for locked
// skins with "NotEnoughCoins"), the advert unlock, the new-car notice, the loading overlay and
// the entry to the tournament screens. Single instance `instance`, registered only while no
// live one exists.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace engine {
class Animator;
class AudioSource;
class Button;
class GameObject;
class Image;
struct Sprite;
class Text;
}  // namespace engine

namespace game {

class carSelectButton : public engine::Component {
public:
    static engine::Ref<carSelectButton> instance;

    int carCod = 0, skinCod = 0;
    int carPrice = 0;
    std::shared_ptr<engine::Sprite> selectedSkinSprite;
    engine::Ref<engine::GameObject> skinOpenPanel, skinBuyPanel;
    engine::Ref<engine::Image> buywithCoinsSprite;
    engine::Ref<engine::Text> carPricetxt;
    engine::Ref<engine::Animator> notEnoughAnim;
    engine::Ref<engine::GameObject> newCarButton;
    engine::Ref<engine::GameObject> loadinPanel;
    engine::Ref<engine::Button> OpenTolvyn;
    engine::Ref<engine::GameObject> garagePanel;
    engine::Ref<engine::GameObject> ExistPanel;
    engine::Ref<engine::AudioSource> auSourves;

    // ---- bound to the garage interface ---------------------------------------------------
    void selectCar(int carCode);
    void selectSkin(int skinCode);
    void sendSprite(std::shared_ptr<engine::Sprite> selectedSprite);
    void BuyWithcoins();
    void BuyWithadss();
    void rewardedUnlockComplete();
    void carsButtonClick();
    void exitt();
    void loadingPanelOpen();
    void loadingPanelOpenForPlay();
    // Bound in the garage but without behaviour.
    void rewardedUnlock() {}
    void carunlock() {}
    void storeUrlOpen() {}
    void ShowAd() {}
    void Setting_Button() {}
    void Garage_back_Button() {}
    void Free_Button() {}

    /// Stores (car, skin) as the selection and updates the mirror.
    static void selectStored(int car, int skin);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void carCheck();
    void rebuildModel();
    void openCarForAds();
    void playClick();
    int state() const;
    engine::EventToken openToken_ = 0;
};

}  // namespace game
