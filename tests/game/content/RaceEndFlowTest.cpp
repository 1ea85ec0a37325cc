// What follows the end of a race in the real scenes: next level and retry after every level,
// the result screen's buttons, scenes built from the car data, and a scene that cannot be built.

#include "ContentFixture.h"
#include "TourneyProbe.h"

#include <vector>

#include "game/common/LevelProgress.h"
#include "game/common/PrefKeys.h"
#include "game/content/GameData.h"
#include "game/driving/LevelManager.h"
#include "game/driving/RallyProgress.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/openFirstScene.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace contenttest {

using namespace game;
using engine::GameObject;

namespace {

/// The finish line of the level being played (in drift levels it waits hidden under its object).
engine::Collider* finishLine() {
    // Inactive objects are searched too; without that, the hidden line of a drift level would come
    // back as null.
    for (auto* c : engine::FindObjectsOfType<engine::Collider>(true))
        if (c->gameObject()->name() == "FinishCollider") return c;
    return nullptr;
}

/// Crosses the finish line far ahead of the rivals (or after a huge drift total).
void winTheRace() {
    // A map scene must be loaded first, because the race progress and the finish line both belong
    // to it. The drift flag must also match that scene, since it decides how the win is arranged.
    RallyProgress* rp = RallyProgress::Instance.get();
    ASSERT_NE(rp, nullptr);
    if (DriftRaceController::isDriftMode) {
        rp->playerDriftScore = 10000000;
    } else {
        // Places the run at its last checkpoint, index 9 of 10 for example, with one second on the
        // clock, so the race can end without the route being driven.
        rp->currentCheckpoint = rp->checkpointCount - 1;
        rp->raceTime = 1.0f;
    }
    engine::Collider* line = finishLine();
    ASSERT_NE(line, nullptr) << "the level has no finish line";
    // The trigger handler is called directly, so no car has to move and no physics step is needed.
    rp->OnTriggerEnter(*line);
    ASSERT_TRUE(rp->finish);
    ASSERT_EQ(rp->playerRank, 1);
}

// The function returns void because the ASSERT macros need that. A failed ASSERT leaves this
// helper but not the calling test, which runs on with the failure recorded.
void press(const std::string& buttonName) {
    GameObject* go = GameObject::Find(buttonName);
    ASSERT_NE(go, nullptr) << buttonName << " is not shown";
    auto* button = go->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << buttonName << " is no button";
    EXPECT_TRUE(button->Press()) << buttonName;
}

}  // namespace

// Runs each level twice, once leaving through nextLevel and once through retrytScene. After either
// one, the level that opens must have a map, be in the right mode and be winnable again.
TEST_F(ContentTest, NextAndRetryAfterEveryLevelPlayAFinishableLevel) {
    enum class After { Next, Retry };
    for (const content::LevelRecord& rec : content::levels()) {
        for (const After after : {After::Next, After::Retry}) {
            // A won race moves the stored selection, so each run starts from empty preferences and
            // sets its own.
            PlayerPrefs::UseMemory();
            set(PrefKeys::kFirstOpen, 1);
            set(PrefKeys::kSelectedLevel, rec.id - 1);
            eng->loadSceneNow(LevelProgress::mapSceneForId(rec.id));
            SCOPED_TRACE("level " + std::to_string(rec.id) + (after == After::Next ? ", next" : ", retry"));
            winTheRace();
            RallyProgress* rp = RallyProgress::Instance.get();
            if (after == After::Next) {
                rp->nextLevel(2);
                // On the way to a drift level the tutorial panel can open first, and its OK button
                // then carries the run on.
                if (rp->driftTutorialPnl->activeSelf()) rp->tutorialOkButton();
            } else {
                rp->retrytScene(2);
            }
            // The load asked for above takes place during this frame. The checks after it look the
            // level manager up again, and winTheRace fetches the new race progress, since rp
            // belongs to the scene that was left.
            eng->step(1, 0.02);

            // The won race moved the selection on; past the last level it starts again at level 1.
            const int expected = rec.id < 32 ? rec.id : 0;
            // Ids count from 1 and the selection from 0, so the id of the won level is already the
            // index of the next one: winning level 5 stores 5, which is level 6. Winning level 32
            // stores 0.
            EXPECT_EQ(get(PrefKeys::kSelectedLevel), expected);
            auto* lm = eng->FindObjectOfType<LevelManager>(true);
            ASSERT_NE(lm, nullptr);
            EXPECT_EQ(lm->levelNo, expected);
            const Levels& R = lm->level[static_cast<size_t>(expected)];
            ASSERT_TRUE(R.map) << "a blank level";
            EXPECT_TRUE(R.map->activeSelf());
            EXPECT_EQ(DriftRaceController::isDriftMode,
                      content::levels()[static_cast<size_t>(expected)].drift);
            // Adding 1 turns the index back into an id. After level 8 the index is 8, and the
            // scene must be the one for id 9, Sezon_2_RallyMap.
            if (after == After::Next) {
                EXPECT_EQ(scene(), LevelProgress::mapSceneForId(expected + 1));
            }
            // The race can be finished again.
            winTheRace();
        }
    }
}

TEST_F(ContentTest, TheResultScreenButtonsAreBound) {
    // The field level counts from 1 and levelAfter from 0. Winning level 1 and going on gives 1,
    // which is level 2; losing it gives 0, which is level 1 again.
    struct Case {
        int level;
        bool won;
        const char* button;
        const char* scene;  // scene after the press
        int levelAfter;     // level played there (-1: the garage)
    };
    const Case cases[] = {
        {1, true, "PlayButton", "Sezon_1_RallyMap", 1},   // "Next"
        {1, false, "PlayButton", "Sezon_1_RallyMap", 0},  // "Retry" after a lost race
        {1, true, "RetryButton", "Sezon_1_RallyMap", 1}, {1, true, "GarageButton", "garage", -1},
        {7, true, "PlayButton", "Sezon_1_DriftMap", 7},  // through the drift tutorial panel
        {8, true, "PlayButton", "Sezon_2_RallyMap", 8},
    };
    for (const Case& c : cases) {
        PlayerPrefs::UseMemory();
        set(PrefKeys::kFirstOpen, 1);
        set(PrefKeys::kSelectedLevel, c.level - 1);
        eng->loadSceneNow(LevelProgress::mapSceneForId(c.level));
        SCOPED_TRACE(std::string(c.button) + " after level " + std::to_string(c.level) +
                     (c.won ? " won" : " lost"));
        RallyProgress* rp = RallyProgress::Instance.get();
        if (c.won) {
            winTheRace();
        } else {
            // A huge time at the last checkpoint puts the player behind the rivals, so the race
            // ends without completing the mission. winTheRace cannot serve here because it asserts
            // first place.
            rp->raceTime = 100000.0f;
            rp->currentCheckpoint = rp->checkpointCount - 1;
            rp->OnTriggerEnter(*finishLine());
            ASSERT_FALSE(rp->missionComplete);
            // The same button serves both results: after a loss its label is "Retry" and it loads
            // the same level again.
            EXPECT_EQ(rp->playButton->text(), "Retry");
        }
        press(c.button);
        // The level after 7 is a drift level, so the press opens the tutorial panel and the scene
        // changes only after its OK button.
        if (c.level == 7) {
            ASSERT_TRUE(rp->driftTutorialPnl->activeSelf());
            press("DriftTutorialOk");
        }
        eng->step(1, 0.02);
        EXPECT_EQ(scene(), c.scene);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the finish's slow motion ends with the race";
        // A levelAfter of -1 stands for the garage, where there is no level number to compare.
        if (c.levelAfter >= 0) {
            EXPECT_EQ(eng->FindObjectOfType<LevelManager>(true)->levelNo, c.levelAfter);
        }
    }
}

// Follows a tournament run from start to end: the start scene supplies the manager, OnPlay opens
// the map scene for the match, and the garage button leads back to the tournament screens.
TEST_F(ContentTest, TheGarageButtonOfATournamentRunReopensTheTournamentScreens) {
    // The probe is in place before the start scene loads, so it can record the panels opened from
    // then on.
    gametest::TourneyProbe probe;
    eng->loadSceneNow(kStartSceneName);
    // This pointer is used again after the map scene has loaded, so the manager has to outlive the
    // scene it came from.
    auto* tm = TourneyManager::Instance.get();
    ASSERT_NE(tm, nullptr);
    set(PrefKeys::kFirstOpen, 1);
    TourneyMatch match;
    match.metaData["Race"] = "RaceOne";
    match.matchType = EMatchType::Tournament;
    tm->OnPlay(match);
    eng->step(1, 0.02);
    ASSERT_EQ(scene(), "Sezon_1_RallyMap");
    winTheRace();
    press("GarageButton");
    // The flag is already set by the press, before the garage loads, so the garage can tell a
    // return from a tournament race from an ordinary visit.
    EXPECT_TRUE(tm->backfromGamePlay);
    eng->step(1, 0.02);
    EXPECT_EQ(scene(), "garage");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // Exactly one panel may open; a second would mean the garage had answered the same return
    // twice.
    ASSERT_EQ(probe.opened.size(), 1u) << "the garage reopened the tournament screens";
    EXPECT_EQ(probe.opened[0].panel, Tolvyn::Tourney::Connector::Panels::TourneyPanel);
}

class CarDataTest : public ContentTest {
protected:
    // The car data is replaced before the base SetUp runs, so all that the fixture builds sees the
    // same cars. Each copy takes the list's size as its id before it is added: with 18 built-in
    // cars the new ids are 18 and 19.
    void SetUp() override {
        // Two cars more than the built-in data, built from its first car.
        std::vector<content::CarRecord> cars = content::cars();
        for (int extra = 0; extra < 2; ++extra) {
            content::CarRecord c = cars.front();
            c.id = static_cast<int>(cars.size());
            c.name = "Extra " + std::to_string(extra);
            // Each extra car gets its own axle position, -1.6 and -1.7, so the wheel check can
            // tell which record the scene was built from.
            c.rearAxle = -1.6f - 0.1f * static_cast<float>(extra);
            cars.push_back(c);
        }
        content::useGameData(content::levels(), cars);
        ContentTest::SetUp();
    }
    // The built-in data comes back after the base TearDown, so tests that run later do not see the
    // extra cars.
    void TearDown() override {
        ContentTest::TearDown();
        content::loadBuiltInGameData();
    }
};

TEST_F(CarDataTest, TheScenesHoldEveryCarOfTheData) {
    const int count = static_cast<int>(content::cars().size());
    ASSERT_EQ(count, 20);
    // The garage lists every car.
    eng->loadSceneNow("garage");
    GameObject* list = GameObject::Find("CarList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->transform()->childCount(), count);
    // The list is 127 units high per car, 2540 for 20 cars. A height that did not follow the car
    // count would leave the last rows out of reach.
    EXPECT_FLOAT_EQ(list->GetComponent<engine::RectTransform>()->sizeDelta().y,
                    127.0f * static_cast<float>(count));

    // The last car, driven in a map scene, has its lights, engine sound and axle.
    set(PrefKeys::kCar, count - 1);
    set(PrefKeys::kSkin, 0);
    set(PrefKeys::kSelectedLevel, 0);
    eng->loadSceneNow("Sezon_1_RallyMap");
    auto* holder = selectedCarOpen::instance.get();
    ASSERT_NE(holder, nullptr);
    // Two groups of lights hang under the holder, and each needs one entry per car, or the last
    // car's index would point past the end.
    EXPECT_EQ(holder->lights->transform()->GetChild(0)->childCount(), count);
    EXPECT_EQ(holder->lights->transform()->GetChild(1)->childCount(), count);
    ASSERT_TRUE(holder->lightOn);
    // Object names count from 1 while the stored car counts from 0, so the selected index 19
    // belongs to "Front20" and "Engine20".
    EXPECT_EQ(holder->lightOn->name(), "Front20");
    EXPECT_TRUE(holder->lightOn->activeSelf());
    ASSERT_TRUE(holder->soundTemp);
    EXPECT_EQ(holder->soundTemp->name(), "Engine20");
    // The race must hold the very engine sound that was picked for the car, or it would silence a
    // different object.
    EXPECT_EQ(RallyProgress::Instance->carSoundOff.get(), holder->soundTemp.get());
    // This is the rearAxle of the second extra car, carried from its record to the wheel collider.
    EXPECT_FLOAT_EQ(holder->wheelCol1->localPosition().z, -1.7f);
}

TEST_F(ContentTest, ASceneWhoseBuilderThrowsIsNotEnteredAndTheGarageSaysWhy) {
    std::vector<std::string> errors;
    // The sink keeps a reference to the local list, so the old one is put back before the first
    // ASSERT, which could leave the function early.
    auto old = engine::Log::setSink([&](engine::LogType type, const std::string& m) {
        if (type == engine::LogType::Error) errors.push_back(m);
    });
    // The builder throws after it has already created an object, so the guard must both clear away
    // the half-built scene and pass the exception's text on.
    eng->registerScene(
        "Broken", 50, GuardedSceneBuilder("Broken", [] {
            // Part of the scene is built, then its data turns out to be unusable.
            GameObject::Create("FirstScene")->AddComponent<openFirstScene>();
            throw std::runtime_error("assets/levels.json: level 3: \"reference\": must be positive");
        }));
    // loadScene only asks for the change. The first frame tries the broken scene and drops it;
    // after the second, the garage is the current scene.
    eng->loadScene("Broken");
    eng->step(1, 0.02);
    // openFirstScene would have stored this key on waking, so its absence shows that the component
    // was removed before it ran.
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::kRate)) << "nothing of the broken scene woke";
    EXPECT_EQ(eng->FindObjectOfType<openFirstScene>(true), nullptr);
    eng->step(1, 0.02);
    engine::Log::setSink(std::move(old));
    EXPECT_EQ(scene(), "garage");
    // The failure is logged once, and that one line names both the scene and the cause.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Broken"), std::string::npos);
    EXPECT_NE(errors[0].find("\"reference\": must be positive"), std::string::npos);
    GameObject* notice = GameObject::Find("NoticePanel");
    ASSERT_NE(notice, nullptr) << "the garage says why";
    auto* text = GameObject::Find("NoticeText")->GetComponent<engine::Text>();
    EXPECT_EQ(text->text(),
              "Broken could not be loaded: assets/levels.json: level 3: \"reference\": must be positive");
    press("NoticeOk");
    EXPECT_FALSE(notice->activeSelf());
    // The next garage has nothing to say.
    eng->loadSceneNow("garage");
    // The message is used up by the first garage that shows it.
    EXPECT_EQ(GameObject::Find("NoticePanel"), nullptr);
}

// The two kept objects survive scene changes, and the builder uses them to make clearing up
// harder: it hangs a new object under one and destroys the other. Clearing by scene root, or by
// position in the object list, would miss something.
TEST_F(ContentTest, AFailedBuilderLeavesNothingOfItsOwnBehindWhateverItDestroyedOrHungUnderKeptObjects) {
    auto* keeper = GameObject::Create("Keeper");
    engine::DontDestroyOnLoad(keeper);
    auto* victim = GameObject::Create("Victim");
    engine::DontDestroyOnLoad(victim);
    auto quiet = engine::Log::setSink([](engine::LogType, const std::string&) {});
    eng->registerScene("Broken", 50, GuardedSceneBuilder("Broken", [keeper, victim] {
                           GameObject::Create("FirstScene")->AddComponent<openFirstScene>();
                           GameObject::Create("Stray")->transform()->SetParent(keeper->transform());
                           // Removing an older object moves the newest one into its place in the
                           // engine's list.
                           engine::DestroyImmediate(victim);
                           throw std::runtime_error("unusable data");
                       }));
    eng->loadScene("Broken");
    // One frame for the failed scene and one for the garage.
    eng->step(2, 0.02);
    engine::Log::setSink(std::move(quiet));
    EXPECT_EQ(scene(), "garage");
    EXPECT_EQ(GameObject::Find("FirstScene"), nullptr);
    EXPECT_EQ(GameObject::Find("Stray"), nullptr);
    ASSERT_NE(GameObject::Find("Keeper"), nullptr);
    // The kept object itself stays, but the child the failed builder gave it has to go.
    EXPECT_EQ(keeper->transform()->childCount(), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::kRate)) << "nothing of the broken scene woke";
}

}  // namespace contenttest
