// The game's panels and notices show and hide at their moments in the real scenes: a notice a
// state shows leaves when the state ends, the recovery's black fades away, the wrong-way sign
// pulses twice a second, the start lights leave after the start.
#include <gtest/gtest.h>

#include <string>

#include "ContentFixture.h"
#include "game/driving/DriftRaceController.h"
#include "game/frontend/carSelectButton.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Animator.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/UI.h"

namespace contenttest {
namespace {

// Loads the rally and garage scenes, starts a state or switches an object on, steps the engine's
// clock, then reads back which objects are active and how their graphics are coloured. Each test
// writes its prefs before loading a scene, and holds pointers only from the scene it loaded last.
// find() looks up a root object by name and then walks a slash-separated path below it, which also
// reaches inactive children such as a hidden notice. It returns null when either part is missing,
// so every caller asserts on the result before using it.
engine::GameObject* find(const std::string& root, const std::string& path) {
    engine::GameObject* r = engine::GameObject::Find(root);
    if (!r) return nullptr;
    engine::Transform* t = r->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

class InterfaceStateTest : public ContentTest {
protected:
    // The level pref counts from zero, so 0 is level 1, and it has to agree with the map named in
    // the load: the first season's rally map.
    void startRally() {
        set("selectedLevel", 0);
        set("first open", 1);
        set("car0skin0", 2);
        eng->loadSceneNow("Sezon_1_RallyMap");
        eng->step(2);
    }
};

TEST_F(InterfaceStateTest, TheDriftFailedNoticeLeavesWhenItsStateEnds) {
    startRally();
    auto* race = engine::FindObjectOfType<game::DriftRaceController>();
    ASSERT_NE(race, nullptr);
    engine::GameObject* notice = find("RaceCanvas", "DriftFailed/Text");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeSelf()) << "hidden until a drift fails";
    // Starts the state at its first moment without a drift having to fail, so the times below
    // count from this call. No step follows before the first check, so Play itself must show the
    // notice.
    race->driftFailObj->Play("driftFailed", -1, 0.0f);
    EXPECT_TRUE(notice->activeSelf());
    eng->stepSeconds(1.0);
    EXPECT_TRUE(notice->activeSelf());
    // This makes 1.4 s since Play: the notice has to last beyond 1.0 s and be gone by now.
    eng->stepSeconds(0.4);
    EXPECT_FALSE(notice->activeSelf()) << "gone once the state is over";
}

TEST_F(InterfaceStateTest, ThePurchaseRefusalSaysSoAndLeaves) {
    set("car0skin0", 2);
    eng->loadSceneNow("garage");
    eng->step(2);
    auto* ctl = engine::FindObjectOfType<game::carSelectButton>();
    ASSERT_NE(ctl, nullptr);
    // Car first, then skin, then the sprite: these calls lead to the buy panel, and the assert
    // below makes sure it is open before a purchase is tried.
    ctl->selectCar(2);
    ctl->selectSkin(1);
    ctl->sendSprite(nullptr);
    ASSERT_TRUE(ctl->skinBuyPanel->activeSelf());
    engine::GameObject* notice = find("GarageDialogCanvas", "SkinBuyPanel/NotEnoughText");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeSelf());
    ctl->BuyWithcoins();  // no coins
    eng->step(1);
    EXPECT_TRUE(notice->activeSelf());
    eng->stepSeconds(2.0);
    // Nothing here closes the notice, so it must have gone by itself within the two seconds.
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_TRUE(ctl->skinBuyPanel->activeSelf()) << "the panel stays for another try or its close button";
}

TEST_F(InterfaceStateTest, TheRecoveryBlackFadesAwayAndTheWrongWaySignPulses) {
    startRally();
    auto* race = engine::FindObjectOfType<game::DriftRaceController>();
    ASSERT_NE(race, nullptr);

    engine::GameObject* black = race->recoBlackScreen.get();
    ASSERT_NE(black, nullptr);
    EXPECT_FALSE(black->activeSelf());
    // EXPECT does not stop the test, so switching off first makes the next line a true activation
    // even if the screen was already on.
    black->SetActive(false);
    black->SetActive(true);  // as the recovery shows it
    auto* cover = black->GetComponent<engine::Graphic>();
    eng->step(1);
    const float early = cover->color().a;
    eng->stepSeconds(0.4);
    const float later = cover->color().a;
    EXPECT_GT(early, 0.8f);
    EXPECT_LT(later, early);
    // About one second since activation. The object must switch itself off by then, as being fully
    // transparent would not satisfy the check.
    eng->stepSeconds(0.6);
    EXPECT_FALSE(black->activeSelf()) << "the view comes back after a recovery";

    engine::GameObject* sign = race->wrongWayObj.get();
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->activeSelf());
    race->setEnabled(false);  // the race would take the sign down again: the car is on its way
    sign->SetActive(true);
    auto* back = sign->GetComponent<engine::Graphic>();
    // Two pulses a second: bright, dim a quarter second later, bright again at half a second.
    eng->step(1, 0.001);
    // The 1 ms step reads the pulse almost at its start. The next samples come at 0.251 s and
    // 0.501 s, which is half a period and a full period of a 0.5 s pulse.
    const float a0 = back->color().a;
    eng->stepSeconds(0.25, 0.005);
    const float a1 = back->color().a;
    eng->stepSeconds(0.25, 0.005);
    const float a2 = back->color().a;
    // A steady sign would fail the middle check, and a single fade-out would fail the last.
    EXPECT_GT(a0, 0.9f);
    EXPECT_LT(a1, 0.5f);
    EXPECT_GT(a2, 0.9f);
}

TEST_F(InterfaceStateTest, TheHudsStartLightsLeaveAfterTheStart) {
    startRally();
    engine::GameObject* lights = find("RaceCanvas", "StartLights");
    ASSERT_NE(lights, nullptr);
    auto* group = lights->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f) << "shown for the countdown";
    auto* race = engine::FindObjectOfType<game::DriftRaceController>();
    ASSERT_NE(race, nullptr);
    // Through the countdown and a few seconds of racing.
    eng->stepSeconds(20.0, 0.05);
    // 20 s in steps of 0.05 s is 400 steps. Without a started race, the alpha check below would
    // say nothing about leaving after the start.
    ASSERT_TRUE(race->carCntrl->gameStarted);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    // Every light object is still there for the logic and the gantry.
    EXPECT_EQ(lights->transform()->childCount(), 14);
}

TEST_F(InterfaceStateTest, LevelsNotYetReachedCarryALock) {
    set("car0skin0", 2);
    set("Season1Level", 2);  // levels 1 and 2 played: 3 is next
    eng->loadSceneNow("garage");
    eng->stepSeconds(1.0);  // the list settles on the next level
    struct Case {
        int level;
        bool locked;
    };
    // With 2 stored, levels 3 and 4 lie on either side of the boundary: 3 is open as the next one,
    // 4 is the first locked.
    for (const Case c : {Case{1, false}, Case{3, false}, Case{4, true}, Case{9, true}}) {
        SCOPED_TRACE(c.level);
        engine::GameObject* lock =
            find("GarageCanvas",
                 "GaragePanel/LevelArea/LevelWindow/LevelsPanel/Level" + std::to_string(c.level) + "/Lock");
        // An open level keeps its Lock object, only inactive, so a missing one is a failure and
        // does not count as unlocked.
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->activeSelf(), c.locked);
    }
}

TEST_F(InterfaceStateTest, AHeldButtonDarkensAndShrinksUntilLetGo) {
    set("car0skin0", 2);
    set("have a new car", 1);
    eng->loadSceneNow("garage");
    auto* es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    eng->step(2);
    // The button's screen centre is read below to aim the pointer, so the layout has to be up to
    // date first.
    engine::UI::UpdateLayout();
    engine::GameObject* cars = find("GarageCanvas", "GaragePanel/CarsButton");
    ASSERT_NE(cars, nullptr);
    auto* img = cars->GetComponent<engine::Image>();
    const engine::Color before = img->color();
    const engine::Vector2 centre = engine::UI::ScreenCenter(cars);

    es->PointerDown(centre);
    // The press multiplies the colour channels by 0.85 and leaves alpha alone: a red of 1.0
    // becomes 0.85. No step runs in between, so the change has to happen inside PointerDown.
    EXPECT_NEAR(img->color().r, before.r * 0.85f, 1e-4);
    EXPECT_NEAR(img->color().b, before.b * 0.85f, 1e-4);
    EXPECT_FLOAT_EQ(img->color().a, before.a);
    EXPECT_NEAR(cars->transform()->localScale().x, 0.96f, 1e-4);
    es->PointerUp(centre);
    EXPECT_EQ(img->color(), before);
    EXPECT_FLOAT_EQ(cars->transform()->localScale().x, 1.0f);
    // The pref was set to 1 before the load, so 0 shows that the button's own action ran.
    EXPECT_EQ(get("have a new car"), 0) << "the click still reaches the button";
}

}  // namespace
}  // namespace contenttest
