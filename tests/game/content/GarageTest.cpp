// The start-up scene, the garage's buttons and purchase panel, the car model holder and the
// end-of-race skin offer, in the real scenes.

#include "ContentFixture.h"
#include "TourneyProbe.h"

#include "game/common/PrefKeys.h"
#include "game/common/RaceEvents.h"
#include "game/content/GameData.h"
#include "game/driving/RallyProgress.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/carButtons.h"
#include "game/frontend/carSelectButton.h"
#include "game/frontend/newSkinControl.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace contenttest {

using namespace game;
using engine::GameObject;

// Runs the start, garage and race scenes in the engine and checks the screens, the saved
// preferences and the car model after each action. The skin states kept in the preferences link
// the tests: 0 is locked, 1 open and 2 owned, and the button labels, the purchases and the
// end-of-race offer follow or change them. Time passes only when a test steps the engine, so
// delayed work needs explicit steps before it can be checked. The ctl pointer stays null until
// openGarage has run.
class GarageTest : public ContentTest {
protected:
    void openGarage() {
        eng->loadSceneNow("garage");
        eng->stepSeconds(0.6, 0.02);  // the model is built after 0.1 s, the level frame settles at 0.5 s
        ctl = carSelectButton::instance.get();
        // A failed ASSERT in a helper leaves the helper only, and the calling test goes on.
        ASSERT_NE(ctl, nullptr);
    }
    // Finds the button for a car and skin, both counted from 0, or returns null when there is no
    // such pair.
    carButtons* button(int car, int skin) {
        for (auto* b : eng->FindObjectsOfType<carButtons>(true))
            if (b->carNo == car && b->skinNo == skin) return b;
        return nullptr;
    }
    // Goes through the Button component and not straight to the handler, so the button's wiring in
    // the scene is tested as well.
    void press(int car, int skin) {
        carButtons* b = button(car, skin);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->GetComponent<engine::Button>()->Press());
    }
    // Names count from 1, so car 0 with skin 0 is "c1v1" and car 15 with skin 2 is "c16v3". An
    // empty string stands for no holder or no model, which makes a comparison fail instead of
    // crashing on a null pointer.
    std::string modelName() const {
        auto* holder = selectedCarOpen::instance.get();
        return holder && holder->car ? holder->car->name() : std::string();
    }
    carSelectButton* ctl = nullptr;
};

TEST_F(GarageTest, FirstStartWritesItsValuesAndOpensTheGarageWithCarOneOwned) {
    eng->loadSceneNow(kStartSceneName);
    // These values must be there as soon as the scene is loaded, before a single frame is stepped.
    EXPECT_EQ(get(PrefKeys::carSkin(0, 0)), 2);
    EXPECT_EQ(get(PrefKeys::kFirstOpen), 1);
    EXPECT_EQ(get(PrefKeys::kRate), 1);
    // The two steps bracket the change of scene: still the start scene after 4.9 s, the garage by
    // 5.2 s.
    eng->stepSeconds(4.9, 0.02);
    EXPECT_EQ(scene(), kStartSceneName);
    eng->stepSeconds(0.3, 0.02);
    ASSERT_EQ(scene(), "garage");
    // The same settling time as in openGarage, which would load the garage directly and so skip
    // the change being tested.
    eng->stepSeconds(0.6, 0.02);
    // Car 0 skin 0 owned and selected, every other skin locked, level 1 only.
    EXPECT_EQ(modelName(), "c1v1");
    EXPECT_EQ(button(0, 0)->label()->text(), "\u2713");
    EXPECT_EQ(button(0, 1)->label()->text(), "Locked");
    EXPECT_EQ(button(17, 4)->label()->text(), "Locked");
    auto* frame = eng->FindObjectOfType<levelButton>(true);
    ASSERT_TRUE(frame->isPlayButton);
    EXPECT_EQ(frame->lvlId, 1);
    EXPECT_EQ(frame->levelsPanel->anchoredPosition(), engine::Vector2(0, 80));
    EXPECT_EQ(get(PrefKeys::kSeason1Level), 0);
    EXPECT_EQ(get(PrefKeys::kOneTimeOnly), 1);
    // Settings all at option 0; prices copied from the buttons once.
    for (const char* k : PrefKeys::kAllSettings) EXPECT_EQ(get(k), 0) << k;
    EXPECT_EQ(get(PrefKeys::carSkinPrice(3, 2)), content::cars()[3].skins[2].price);
    EXPECT_EQ(eng->FindObjectsOfType<TourneyManager>(true).size(), 1u);
}

TEST_F(GarageTest, ALockedSkinOpensThePurchasePanelAndBothPurchasesRefuse) {
    set(PrefKeys::carSkin(0, 0), 2);
    set(PrefKeys::carSkinPrice(2, 1), 4321);  // written before: the button's own price does not replace it
    openGarage();
    // Car 2 with skin 1 is the pair whose price was stored above, and its icon is "c3v2" because
    // names count from 1.
    press(2, 1);
    EXPECT_TRUE(ctl->skinBuyPanel->activeSelf());
    EXPECT_EQ(ctl->carPricetxt->text(), "4321");
    EXPECT_EQ(ctl->buywithCoinsSprite->sprite()->name, "carIcons/c3v2");
    EXPECT_EQ(modelName(), "c1v1");  // rebuilt, still the current selection
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Clearing the history makes sure that the notice found below was played by this attempt
        // and not by the one before.
        ctl->notEnoughAnim->ClearHistory();
        if (attempt == 0)
            ctl->BuyWithcoins();
        else
            ctl->BuyWithadss();
        ASSERT_FALSE(ctl->notEnoughAnim->history().empty());
        EXPECT_EQ(ctl->notEnoughAnim->history().back().state, "NotEnoughCoins");
        // A refusal must leave everything as it was: the skin is still locked and the saved choice
        // is still car 0 with skin 0.
        EXPECT_EQ(get(PrefKeys::carSkin(2, 1)), 0);
        EXPECT_EQ(get(PrefKeys::kCar), 0);
        EXPECT_EQ(get(PrefKeys::kSkin), 0);
    }
}

TEST_F(GarageTest, AnOpenSkinIsSelectedWithoutPurchaseAndTheTickFollowsTheSelection) {
    set(PrefKeys::carSkin(0, 0), 2);
    set(PrefKeys::carSkin(15, 2), 1);
    openGarage();
    EXPECT_EQ(button(15, 2)->label()->text(), "Open");
    press(15, 2);
    EXPECT_FALSE(ctl->skinBuyPanel->activeSelf());
    EXPECT_EQ(get(PrefKeys::kCar), 15);
    EXPECT_EQ(get(PrefKeys::kSkin), 2);
    EXPECT_EQ(get(PrefKeys::carSkin(15, 2)), 1);  // still open, not owned
    EXPECT_EQ(modelName(), "c16v3");
    auto* holder = selectedCarOpen::instance.get();
    // Car 15 is one of the hatchbacks, ids 14 to 17, so the hatchback shadow is on and the sedan
    // one off.
    EXPECT_TRUE(holder->shadowHb->activeSelf());
    EXPECT_FALSE(holder->shadowSedan->activeSelf());
    EXPECT_EQ(holder->lightOn->name(), "Front16");
    // The labels are checked one frame after the press, once the buttons have had a chance to
    // follow the new selection.
    eng->step(1, 0.02);
    EXPECT_EQ(button(15, 2)->label()->text(), "\u2713");
    EXPECT_EQ(button(0, 0)->label()->text(), "Select");
    press(0, 0);
    eng->step(1, 0.02);
    EXPECT_EQ(button(15, 2)->label()->text(), "Select");
    EXPECT_EQ(button(0, 0)->label()->text(), "\u2713");
    EXPECT_FALSE(holder->shadowHb->activeSelf());

    // Buying an open skin with coins owns it (no coins are taken); the advert unlock likewise.
    set(PrefKeys::kMyCoins, 10);
    press(15, 2);
    ctl->BuyWithcoins();
    EXPECT_EQ(get(PrefKeys::carSkin(15, 2)), 2);
    EXPECT_EQ(get(PrefKeys::kMyCoins), 10);
    set(PrefKeys::carSkin(4, 0), 1);
    // Choosing the car and then the skin names the target of the unlock without pressing a button.
    ctl->selectCar(4);
    ctl->selectSkin(0);
    ctl->rewardedUnlockComplete();
    EXPECT_EQ(get(PrefKeys::carSkin(4, 0)), 2);
    EXPECT_EQ(get(PrefKeys::kCar), 4);
    ctl->rewardedUnlockComplete();  // only from state 1
    EXPECT_EQ(get(PrefKeys::carSkin(4, 0)), 2);
}

TEST_F(GarageTest, ModelPartsAndPaint) {
    set(PrefKeys::carSkin(0, 0), 2);
    openGarage();
    auto* holder = selectedCarOpen::instance.get();
    GameObject* model = holder->car.get();
    ASSERT_NE(model, nullptr);
    // These are the parts that the level test below finds in the race controller as carOnTampon,
    // carArkaTampon and carOzelKaput, so their names must match exactly.
    for (const char* part : {"Front", "Bumper", "Hood"}) {
        engine::Transform* t = model->transform()->Find(part);
        ASSERT_NE(t, nullptr) << part;
        EXPECT_TRUE(t->gameObject()->activeSelf());
        EXPECT_EQ(t->localPosition(), engine::Vector3(0, 0, 0));
    }
    // Body materials are counted because the checks inside the loop would pass unseen if no
    // material name contained "body".
    int bodies = 0;
    for (auto* r : model->GetComponentsInChildren<engine::MeshRenderer>(true))
        for (const auto& m : r->materials())
            if (m->name.find("body") != std::string::npos) {
                ++bodies;
                EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
                EXPECT_EQ(m->GetColor("_EmissionColor"), engine::Color(0, 0, 0, 1));
            }
    EXPECT_GE(bodies, 1);
    // Every car and skin has its model and icon.
    for (const auto& c : content::cars())
        for (int m = 0; m < static_cast<int>(c.skins.size()); ++m) {
            // Both names are built from the indices, so a null result means that no asset exists
            // for that pair.
            EXPECT_NE(engine::Resources::Load(selectedCarOpen::modelName(c.id, m)), nullptr);
            EXPECT_NE(engine::Resources::Load<engine::Sprite>(selectedCarOpen::iconName(c.id, m)), nullptr);
        }
}

TEST_F(GarageTest, TheModelTravelsToTheLevelAndItsPartsGoToTheRaceController) {
    set(PrefKeys::carSkin(0, 0), 2);
    set(PrefKeys::carSkin(16, 1), 1);
    set(PrefKeys::kOneTimeOnly, 1);
    openGarage();
    press(16, 1);
    eng->step(1, 0.02);  // clicks come in frames: the old model is gone at the end of this one
    // The raw pointer is kept to prove later that the very same object reached the level, not an
    // equal copy.
    GameObject* model = selectedCarOpen::instance->car.get();
    auto* frame = eng->FindObjectOfType<levelButton>(true);
    frame->lvlId = 1;
    frame->play();
    // The scene change asked for by play() needs frames to happen, so the scene is checked after
    // two of them.
    eng->step(2, 0.02);
    ASSERT_EQ(scene(), "Sezon_1_RallyMap");
    auto* holder = selectedCarOpen::instance.get();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->car.get(), model);  // the same object, found by its name
    // A second object of this name would mean that the level had built its own car beside the one
    // that travelled.
    int copies = 0;
    for (const auto& o : eng->objects())
        if (o->name() == "c17v2") ++copies;
    EXPECT_EQ(copies, 1);
    auto* rc = dynamic_cast<DriftRaceController*>(holder->raceController.get());
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->carOnTampon->gameObject()->name(), "Front");
    EXPECT_EQ(rc->carArkaTampon->gameObject()->name(), "Bumper");
    EXPECT_EQ(rc->carOzelKaput->gameObject()->name(), "Hood");
    // Car 16's axle offset from the data must arrive unchanged on the wheel collider.
    EXPECT_FLOAT_EQ(holder->wheelCol1->localPosition().z, content::cars()[16].rearAxle);
    EXPECT_EQ(holder->soundTemp->name(), "Engine17");
    EXPECT_EQ(RallyProgress::Instance->carSoundOff.get(), holder->soundTemp.get());
    // Only the chosen car's engine sound may be left under the parent; the count of 1 rules out
    // leftovers for other cars.
    EXPECT_EQ(holder->soundTemp->transform()->parent()->childCount(), 1);
}

TEST_F(GarageTest, TheEndOfRaceOffer) {
    struct Case {
        bool won;
        std::vector<std::pair<int, int>> open, owned;  // skins by state before
        int car, skin;                                 // offer (-1: none, panel hidden)
        int stateAfter;
    };
    std::vector<std::pair<int, int>> everything;
    for (const auto& c : content::cars())
        for (int m = 0; m < static_cast<int>(c.skins.size()); ++m) everything.emplace_back(c.id, m);
    std::vector<std::pair<int, int>> allButOneOwned = everything;
    // With five skins on car 0, entry 7 would be car 1 with skin 2. The case below reads the pair
    // from the list, so it holds for other skin counts too.
    allButOneOwned.erase(allButOneOwned.begin() + 7);
    const std::vector<Case> cases = {
        {true, {}, {{0, 0}}, 0, 1, 1},         // won: first locked skin opens
        {false, {{3, 2}}, {{0, 0}}, 3, 2, 1},  // lost: first open skin
        {false, {}, {{0, 0}}, -1, -1, 0},      // lost, nothing open: no offer
        {true, {everything[7]}, allButOneOwned, everything[7].first, everything[7].second, 1},  // won, none
                                                                                                // locked
        {true, {}, everything, -1, -1, 2},  // everything owned: panel hidden
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        // Each case starts from its own preferences, so that skins unlocked by an earlier case do
        // not change the offer.
        PlayerPrefs::UseMemory();
        for (auto [car, skin] : c.open) set(PrefKeys::carSkin(car, skin), 1);
        for (auto [car, skin] : c.owned) set(PrefKeys::carSkin(car, skin), 2);
        set(PrefKeys::kSelectedLevel, 0);
        eng->loadSceneNow("Sezon_1_RallyMap");
        auto* offer = newSkinControl::instance.get();
        ASSERT_NE(offer, nullptr);
        EXPECT_FALSE(offer->enabled()) << "the offer waits for the race's result";
        // The panel is reached as the parent of its button, so this depends on how the scene is
        // nested.
        GameObject* panel = offer->openedButton->transform()->parent()->gameObject();
        RaceResult result;
        result.won = c.won;
        result.rank = c.won ? 1 : 6;
        // Raising the event with a made-up result replaces driving a whole race.
        RaceEvents::Finished().Invoke(result);
        EXPECT_TRUE(offer->enabled());
        EXPECT_EQ(offer->raceStatus, c.won);
        EXPECT_EQ(offer->carCod, c.car) << "case " << k;
        EXPECT_EQ(offer->skinCod, c.skin) << "case " << k;
        EXPECT_EQ(panel->activeSelf(), c.car >= 0) << "case " << k;
        // Without an offer both indices are -1, which name no skin, so the remaining checks do not
        // apply.
        if (c.car < 0) continue;
        // An offered skin is at least open by now: case 0 found it locked and the win raised it
        // from 0 to 1.
        EXPECT_EQ(get(PrefKeys::carSkin(c.car, c.skin)), c.stateAfter) << "case " << k;
        EXPECT_EQ(offer->skinImage->sprite()->name, selectedCarOpen::iconName(c.car, c.skin));
        // Case 3 is also a win, but its skin was open beforehand, so the new-car notice is checked
        // only where a locked skin was opened.
        if (c.won && k == 0) {
            EXPECT_EQ(get(PrefKeys::kHaveNewCar), 1);
        }
        // Completing the advert takes the skin from open to owned and selects it.
        offer->rewardedComplete();
        EXPECT_EQ(get(PrefKeys::carSkin(c.car, c.skin)), 2);
        EXPECT_EQ(get(PrefKeys::kCar), c.car);
        EXPECT_EQ(get(PrefKeys::kSkin), c.skin);
        EXPECT_TRUE(offer->deleteOldCar);
        EXPECT_TRUE(offer->openedButton->activeSelf());
    }
}

TEST_F(GarageTest, NewCarNoticeTournamentEntryAndQuit) {
    set(PrefKeys::carSkin(0, 0), 2);
    set(PrefKeys::kHaveNewCar, 1);
    // The probe is created before the start scene is loaded, because the tournament link is made
    // there.
    gametest::TourneyProbe probe;
    eng->loadSceneNow(kStartSceneName);  // the tournament link is made here and kept
    auto* tm = TourneyManager::Instance.get();
    ASSERT_NE(tm, nullptr);
    // Set by hand so that the check below can see the garage switch it off.
    tm->isTounery = true;
    openGarage();
    EXPECT_FALSE(tm->isTounery);  // enabling the garage controller ends the tournament run
    EXPECT_TRUE(ctl->newCarButton->activeSelf());
    ctl->carsButtonClick();
    EXPECT_FALSE(ctl->newCarButton->activeSelf());
    EXPECT_EQ(get(PrefKeys::kHaveNewCar), 0);

    ASSERT_TRUE(ctl->OpenTolvyn->Press());
    ASSERT_EQ(probe.opened.size(), 1u);
    EXPECT_EQ(probe.opened[0].panel, Tolvyn::Tourney::Connector::Panels::TourneyPanel);
    EXPECT_EQ(get(PrefKeys::kMyCoins), 250);
    // The garage panel is hidden while the tournament is open and must return with OnBackToLobby.
    EXPECT_FALSE(ctl->garagePanel->activeSelf());
    tm->OnBackToLobby();
    EXPECT_TRUE(ctl->garagePanel->activeSelf());

    ctl->loadingPanelOpenForPlay();
    EXPECT_TRUE(ctl->loadinPanel->activeSelf());
    // Children count from 0, so this is the loading panel's second child.
    EXPECT_FALSE(ctl->loadinPanel->transform()->GetChild(1)->gameObject()->activeSelf());
}

}  // namespace contenttest
