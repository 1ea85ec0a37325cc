// Loading each map scene sets its level up: route, clock, spawn point, weather, driving
// parameters.

#include "ContentFixture.h"

#include "game/common/LevelProgress.h"
#include "game/common/PrefKeys.h"
#include "game/content/GameData.h"
#include "game/content/MapScene.h"
#include "game/driving/LevelManager.h"
#include "game/driving/RallyProgress.h"
#include "game/driving/waypointPath.h"
#include "game/driving/weatherManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/ICarController.h"

namespace contenttest {

using namespace game;

// Record ids count from 1, while the stored selection and the level list count from 0: level 6 is
// stored as 5 and found at index 5. Each pass starts with fresh in-memory preferences, so nothing
// stored for one level reaches the next.
TEST_F(ContentTest, EveryLevelIsSetUpInItsMapScene) {
    for (const content::LevelRecord& rec : content::levels()) {
        PlayerPrefs::UseMemory();
        set(PrefKeys::kSelectedLevel, rec.id - 1);
        set(PrefKeys::kFirstOpen, 1);
        // The mode flag is static and outlives a scene. Setting it to the opposite of what the
        // level needs means the check further down passes only if loading the scene wrote it.
        DriftRaceController::isDriftMode = !rec.drift;
        eng->loadSceneNow(LevelProgress::mapSceneForId(rec.id));
        SCOPED_TRACE("level " + std::to_string(rec.id));

        auto* lm = eng->FindObjectOfType<LevelManager>(true);
        ASSERT_NE(lm, nullptr);
        EXPECT_EQ(lm->levelNo, rec.id - 1);
        const Levels& R = lm->level[static_cast<size_t>(rec.id - 1)];
        ASSERT_TRUE(R.map);
        EXPECT_TRUE(R.map->activeSelf());
        // The played map has to be the single active one. Slots without a map are passed over,
        // because a map scene need not hold a map for all the levels in the list.
        for (size_t i = 0; i < lm->level.size(); ++i)
            if (static_cast<int>(i) != rec.id - 1 && lm->level[i].map) {
                EXPECT_FALSE(lm->level[i].map->activeSelf());
            }

        auto* rp = RallyProgress::Instance.get();
        auto* rc = eng->FindObjectOfType<DriftRaceController>(true);
        ASSERT_TRUE(rp && rc);
        EXPECT_FLOAT_EQ(rp->raceBestTime, rec.reference);
        EXPECT_EQ(DriftRaceController::isDriftMode, rec.drift);
        EXPECT_EQ(rc->waypoints.get(), R.wpoint.get());
        auto* car = lm->carController.get();
        ASSERT_NE(car, nullptr);
        // The two modes are set up differently. A drift level starts its clock at the drift time
        // and has no navigation colliders; a rally level gets its checkpoints, boards, start
        // waypoint and finish line.
        if (rec.drift) {
            EXPECT_FLOAT_EQ(car->cameraRig->TPSPitchAngle, 10.0f);
            EXPECT_FLOAT_EQ(rp->raceTime, rec.driftTime);
            EXPECT_FALSE(R.navgationColliders);
        } else {
            EXPECT_EQ(rp->checkpointCount, rec.checkpoints);
            EXPECT_EQ(rp->checkpointShowCount, rec.boards);
            EXPECT_EQ(R.wpoint->wrongPoints, rec.backwards);
            EXPECT_EQ(R.wpoint->CurrentWayPointID, rec.startPoint);
            EXPECT_TRUE(R.levelStartObj->activeSelf());
            // Child 1 of the start object is the part that a free ride switches off, as the next
            // test shows.
            EXPECT_TRUE(R.levelStartObj->transform()->GetChild(1)->gameObject()->activeSelf());
            EXPECT_TRUE(R.navgationColliders->activeSelf());
            EXPECT_LT(glm::length(car->transform()->position() - R.spawnPoint->transform()->position()),
                      1e-3f);
            EXPECT_NE(engine::GameObject::Find("FinishCollider"), nullptr);
        }
        auto* wm = eng->FindObjectOfType<weatherManager>(true);
        EXPECT_EQ(wm->currentWeather, weatherTableIndex(rec.weather));
        EXPECT_FALSE(engine::RenderSettings::fog());  // quality 0
    }
}

// A drift level is loaded first because its clock would otherwise start at the drift time, so 0
// shows that the countdown was left out. The rally level after it covers the start object.
TEST_F(ContentTest, FreeRideSkipsTheCountdownAndTheStartCrowd) {
    set(PrefKeys::kIsFreeRide, 1);
    set(PrefKeys::kSelectedLevel, 23);
    eng->loadSceneNow("Sezon_3_DriftMap");
    EXPECT_FLOAT_EQ(RallyProgress::Instance->raceTime, 0.0f);
    set(PrefKeys::kSelectedLevel, 2);
    eng->loadSceneNow("Sezon_1_RallyMap");
    auto* lm = eng->FindObjectOfType<LevelManager>(true);
    const Levels& R = lm->level[2];
    // The start object itself stays active; a free ride hides just its child 1.
    EXPECT_TRUE(R.levelStartObj->activeSelf());
    EXPECT_FALSE(R.levelStartObj->transform()->GetChild(1)->gameObject()->activeSelf());
}

TEST_F(ContentTest, DrivingParametersWhenTheRaceBegins) {
    struct Case {
        int selected;
        const char* scene;
        bool drift;
    };
    const Case cases[] = {{7, "Sezon_1_DriftMap", true}, {0, "Sezon_1_RallyMap", false}};
    for (const auto& c : cases) {
        // CarSettings is one shared instance, so it is reset before each case. UIButtonGravity is
        // then put at 1, which means the 8 read below was written by the scene or modeSelect and
        // was not left over from the case before.
        engine::vehicle::CarSettings::Instance().resetToDefaults();
        engine::vehicle::CarSettings::Instance().UIButtonGravity = 1.0f;
        set(PrefKeys::kSelectedLevel, c.selected);
        eng->loadSceneNow(c.scene);
        auto* lm = eng->FindObjectOfType<LevelManager>(true);
        auto* car = lm->carController.get();
        lm->modeSelect();
        EXPECT_FLOAT_EQ(engine::vehicle::CarSettings::Instance().UIButtonGravity, 8.0f);
        // The same fields end up with different values in the two modes, for example a
        // counterSteeringFactor of 0.04 for drift and 0.4 for rally.
        if (c.drift) {
            EXPECT_FLOAT_EQ(car->cameraRig->TPSMaximumFOV, 66.0f);
            EXPECT_FLOAT_EQ(car->cameraRig->TPSRotationDamping, 1.8f);
            EXPECT_FLOAT_EQ(car->counterSteeringFactor, 0.04f);
            EXPECT_FLOAT_EQ(car->minEngineRPM, 7000.0f);
            EXPECT_FLOAT_EQ(car->highspeedsteerAngle, 32.0f);
            EXPECT_FLOAT_EQ(car->highspeedsteerAngleAtspeed, 30.0f);
            EXPECT_FLOAT_EQ(lm->raceController->siddet, 190.0f);
        } else {
            EXPECT_TRUE(car->TCS && car->ESP && car->tractionHelper);
            EXPECT_FLOAT_EQ(car->counterSteeringFactor, 0.4f);
            EXPECT_FLOAT_EQ(lm->raceController->siddet, 400.0f);
        }
    }
}

TEST_F(ContentTest, WeatherRecordsAndFogByQuality) {
    set(PrefKeys::kSelectedLevel, 5);  // level 6: foggy1
    set(PrefKeys::kQualtySettings, 2);
    eng->loadSceneNow("Sezon_1_RallyMap");
    auto* wm = eng->FindObjectOfType<weatherManager>(true);
    EXPECT_EQ(wm->currentWeather, 2);
    engine::RenderSettings::setFog(true);  // as the settings panel does for high quality
    // Fog is on and the quality is 2, so applying the record again must leave fog on and copy the
    // record's density, colours, sky and sun intensity.
    wm->weatherSelect(2);
    const weather& w = wm->weatherMode[2];
    EXPECT_TRUE(engine::RenderSettings::fog());
    EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity(), w.fogDensity);
    EXPECT_EQ(engine::RenderSettings::fogColor(), w.fogColor);
    EXPECT_EQ(engine::RenderSettings::ambientLight(), w.ambientColor);
    EXPECT_EQ(engine::RenderSettings::skybox(), w.sky);
    EXPECT_FLOAT_EQ(w.sun->intensity, w.sunIntensty);
    set(PrefKeys::kQualtySettings, 1);
    // Both the quality and the record change here, and the fog that was on goes off.
    wm->weatherSelect(4);
    EXPECT_FALSE(engine::RenderSettings::fog());
    wm->weatherSelect(99);  // out of range: nothing changes
    EXPECT_EQ(wm->currentWeather, 4);
}

// Indices run from 0 to 31, so 32 is one past the last level. The stored selection has to be
// rewritten as well as levelNo, or the next reader would meet the bad index again.
TEST_F(ContentTest, APastTheEndSelectionStartsAgainAtLevelOne) {
    set(PrefKeys::kSelectedLevel, 32);
    eng->loadSceneNow("Sezon_1_RallyMap");
    EXPECT_EQ(eng->FindObjectOfType<LevelManager>(true)->levelNo, 0);
    EXPECT_EQ(get(PrefKeys::kSelectedLevel), 0);
}

}  // namespace contenttest
