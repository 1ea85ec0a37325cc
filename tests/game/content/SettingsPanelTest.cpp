// The settings and pause panel in the real garage and map scenes: what each choice writes, the
// start-up, the control-type and camera buttons, pause and resume, pause from outside, and the
// frame-rate watcher.

#include "ContentFixture.h"

#include <cmath>
#include <functional>
#include <vector>

#include "game/common/PrefKeys.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/RallyProgress.h"
#include "game/driving/navigatorColliderControl.h"
#include "game/driving/rallyManager.h"
#include "game/frontend/FPSCounter.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/gameSettings.h"
#include "game/frontend/openFirstScene.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/ICarController.h"

namespace contenttest {

using namespace game;
using engine::GameObject;
using engine::vehicle::CarSettings;
using engine::vehicle::MobileControllerType;

class SettingsTest : public ContentTest {
protected:
    // The screen size and isResSet are static and outlive a scene, so they are reset both before
    // and after each test. Otherwise a resolution lowered by one test would become the native size
    // of the next.
    void SetUp() override {
        ContentTest::SetUp();
        engine::Screen::Reset();
        gameSettings::isResSet = false;
        set(PrefKeys::kFirstOpen, 1);  // as the start-up scene writes at every start
    }
    void TearDown() override {
        ContentTest::TearDown();
        engine::Screen::Reset();
        gameSettings::isResSet = false;
    }
    // The two frames after the load let the scene's start-up code run before the panel is used.
    gameSettings* openGarage() {
        eng->loadSceneNow("garage");
        eng->step(2, 0.02);
        return panel();
    }
    gameSettings* openMap(const char* name = "Sezon_1_RallyMap") {
        eng->loadSceneNow(name);
        eng->step(2, 0.02);
        return panel();
    }
    /// Frames of `dt` for this many real seconds (game time may stand still meanwhile).
    void realSeconds(double seconds, double dt) {
        // Rounding matters: 2.4 / 0.02 may come out just below 120 in floating point, and cutting
        // it off would lose a frame.
        eng->step(static_cast<int>(std::lround(seconds / dt)), dt);
    }
    static gameSettings* panel() { return gameSettings::instance.get(); }
    static DriftRaceController* race() { return engine::FindObjectOfType<DriftRaceController>(true); }
    // Gives null where there is no race, as in the garage, so callers in a map scene can use the
    // result directly.
    static engine::vehicle::CarCamera* rig() { return race() ? race()->carCntrl->cameraRig.get() : nullptr; }
    // The panel plays its click once for each choice it accepts, so this count tells a handled
    // choice from an ignored one.
    static int clicks() { return panel()->aSources->playCount(); }
    static bool shown() { return panel()->gameObject()->activeSelf(); }
};

// ---- what each choice writes ---------------------------------------------------------------------

TEST_F(SettingsTest, QualityAtStartSetsResolutionFogColourGradingAndSkidMarks) {
    // The expected sizes are fractions of the native 2400 by 1080: half for quality 0, two thirds
    // for quality 1 and the full size for quality 2.
    struct Case {
        int quality;
        int width, height;
        bool fog, grading, skids;
    };
    const Case cases[] = {
        {0, 1200, 540, false, false, false},
        {1, 1600, 720, true, false, true},
        {2, 2400, 1080, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        // Both lines are needed for each case. Without clearing the flag, the panel would go on
        // using the size recorded earlier, and without setting the size, it would start from the
        // lowered one.
        engine::Screen::SetSize(2400, 1080);
        gameSettings::isResSet = false;
        set(PrefKeys::kQualtySettings, c.quality);
        openMap();
        // The recorded width stays at the native value even after the screen itself has been
        // lowered.
        EXPECT_EQ(gameSettings::screenSizeWidth, 2400);
        EXPECT_EQ(engine::Screen::width(), c.width);
        EXPECT_EQ(engine::Screen::height(), c.height);
        EXPECT_TRUE(engine::Screen::fullScreen());
        EXPECT_EQ(engine::Screen::refreshRate(), 60);
        EXPECT_EQ(engine::RenderSettings::fog(), c.fog);
        // Colour grading has to reach the driving camera and the cinematic camera alike, or the
        // picture would change when the view does.
        EXPECT_EQ(rig()->GetComponent<engine::Camera>()->colorGrading, c.grading);
        EXPECT_EQ(panel()->cinematicCam->colorGrading, c.grading);
        EXPECT_EQ(CarSettings::Instance().useSkidmarks, c.skids);
        EXPECT_EQ(get(PrefKeys::kQualtySettings), c.quality);

        // The garage sets the same screen and grades its own camera.
        openGarage();
        EXPECT_EQ(engine::Screen::width(), c.width);
        for (auto* cam : eng->FindObjectsOfType<engine::Camera>(true))
            EXPECT_EQ(cam->colorGrading, c.grading);
    }
}

TEST_F(SettingsTest, TheNativeSizeIsRecordedOncePerRun) {
    engine::Screen::SetSize(2400, 1080);
    set(PrefKeys::kQualtySettings, 0);
    openGarage();
    ASSERT_EQ(engine::Screen::width(), 1200);
    // The next scene and a later choice still work from the native size, not the lowered one.
    openMap();
    // Had the map scene recorded the size again, it would have halved 1200 to 600.
    EXPECT_EQ(engine::Screen::width(), 1200);
    panel()->switchOn(panel()->qualtyToggle, 2);
    EXPECT_EQ(engine::Screen::width(), 2400);
    EXPECT_EQ(engine::Screen::height(), 1080);
    EXPECT_EQ(get(PrefKeys::kQualtySettings), 2);
}

// Switches the rows one by one in a single map scene. Each choice must be stored under its key,
// click once, leave the hidden panel hidden and take effect at once.
TEST_F(SettingsTest, ChoicesInAMapSceneReachTheCarTheRaceAndTheSound) {
    openMap();
    gameSettings* s = panel();
    DriftRaceController* d = race();
    auto* nav = d->GetComponent<navigatorColliderControl>();
    auto* progress = d->GetComponent<RallyProgress>();
    CarSettings& cs = CarSettings::Instance();
    struct Case {
        const char* key;
        int value;
        std::function<void()> check;
    };
    // The order matters, because all cases share one scene. The rows start on choice 0, so a case
    // for 0 comes after another choice in its row and is a real change.
    const std::vector<Case> cases = {
        {PrefKeys::kControlsSettings, 1,
         [&] { EXPECT_EQ(cs.mobileController, MobileControllerType::SteeringWheel); }},
        {PrefKeys::kControlsSettings, 2, [&] { EXPECT_EQ(cs.mobileController, MobileControllerType::Gyro); }},
        {PrefKeys::kControlsSettings, 0,
         [&] { EXPECT_EQ(cs.mobileController, MobileControllerType::TouchScreen); }},
        {PrefKeys::kSensitivitySettings, 2, [&] { EXPECT_FLOAT_EQ(cs.UIButtonSensitivity, 4.0f); }},
        {PrefKeys::kSensitivitySettings, 0, [&] { EXPECT_FLOAT_EQ(cs.UIButtonSensitivity, 2.0f); }},
        {PrefKeys::kGearSettings, 1,
         [&] {
             // The gear buttons are shown only while the gearbox is manual, so the two must change
             // together.
             EXPECT_FALSE(cs.useAutomaticGear);
             EXPECT_TRUE(d->gearButtons->activeSelf());
         }},
        {PrefKeys::kGearSettings, 0,
         [&] {
             EXPECT_TRUE(cs.useAutomaticGear);
             EXPECT_FALSE(d->gearButtons->activeSelf());
         }},
        {PrefKeys::kAutoBrakeSettings, 1, [&] { EXPECT_FALSE(d->isAutoBrake); }},
        {PrefKeys::kAutoBrakeSettings, 0, [&] { EXPECT_TRUE(d->isAutoBrake); }},
        {PrefKeys::kCameraSettings, 1,
         [&] {
             EXPECT_EQ(rig()->cameraMode, engine::vehicle::CameraMode::FPS);
             // Only camera choice 1 counts as the interior view; choice 2 has to clear the flag
             // that choice 1 set.
             EXPECT_TRUE(d->isInterior);
         }},
        {PrefKeys::kCameraSettings, 2,
         [&] {
             EXPECT_EQ(rig()->cameraMode, engine::vehicle::CameraMode::WHEEL);
             EXPECT_FALSE(d->isInterior);
         }},
        {PrefKeys::kCopilotSettings, 1,
         [&] {
             EXPECT_FALSE(nav->womanSound);
             EXPECT_FLOAT_EQ(nav->naviSources->volume(), 1.0f);
         }},
        {PrefKeys::kCopilotSettings, 2,
         [&] {
             EXPECT_FALSE(nav->womanSound);  // the voice set is kept, only silenced
             EXPECT_FLOAT_EQ(nav->naviSources->volume(), 0.0f);
         }},
        {PrefKeys::kCopilotSettings, 0,
         [&] {
             EXPECT_TRUE(nav->womanSound);
             EXPECT_FLOAT_EQ(nav->naviSources->volume(), 1.0f);
         }},
        {PrefKeys::kMusicSettings, 1, [&] { EXPECT_FALSE(progress->backMusicInGame->activeSelf()); }},
        {PrefKeys::kMusicSettings, 0, [&] { EXPECT_TRUE(progress->backMusicInGame->activeSelf()); }},
        {PrefKeys::kAutoQualtySettings, 1, [&] { EXPECT_FALSE(s->autoQualty); }},
        {PrefKeys::kAutoQualtySettings, 0, [&] { EXPECT_TRUE(s->autoQualty); }},
        {PrefKeys::kSoundsSettings, 1, [&] { EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f); }},
        // In a map scene the volume comes back only when the game resumes.
        {PrefKeys::kSoundsSettings, 0, [&] { EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        const int before = clicks();
        s->switchOn(*s->rowOf(c.key), c.value);
        EXPECT_EQ(get(c.key), c.value);
        // Two toggles change, the old one off and the new one on, but just one click may sound.
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_FALSE(shown());
        c.check();
    }
}

// A toggle reports being switched off as well as on, so each handler has to ignore an index whose
// toggle is off. Indices outside the row must be ignored too.
TEST_F(SettingsTest, AToggleSwitchedOffChangesAndStoresNothing) {
    openMap();
    gameSettings* s = panel();
    // No quality setting leads to this size, so if the quality handler acted by mistake the width
    // would change.
    engine::Screen::SetSize(999, 333);
    using Handler = void (gameSettings::*)(int);
    const std::pair<const char*, Handler> rows[] = {
        {PrefKeys::kQualtySettings, &gameSettings::qualtyToggleCheck},
        {PrefKeys::kAutoQualtySettings, &gameSettings::autoQualtyToggleCheck},
        {PrefKeys::kSoundsSettings, &gameSettings::soundsToggleCheck},
        {PrefKeys::kMusicSettings, &gameSettings::musicToggleCheck},
        {PrefKeys::kCopilotSettings, &gameSettings::copilotToggleCheck},
        {PrefKeys::kControlsSettings, &gameSettings::controlsToggleCheck},
        {PrefKeys::kCameraSettings, &gameSettings::cameraToggleCheck},
        {PrefKeys::kSensitivitySettings, &gameSettings::sensitivityToggleCheck},
        {PrefKeys::kAutoBrakeSettings, &gameSettings::autoBrakeToggleCheck},
        {PrefKeys::kGearSettings, &gameSettings::gearToggleCheck},
    };
    // A copy is taken, not a reference. A reference to the shared settings would be compared with
    // itself below and hide any change.
    const CarSettings before = CarSettings::Instance();
    const bool interior = race()->isInterior, autoBrake = race()->isAutoBrake;
    const int clicksBefore = clicks();
    for (const auto& [key, handler] : rows) {
        SCOPED_TRACE(key);
        // Each row must start on choice 0 for index 1 to be a toggle that is off.
        ASSERT_EQ(get(key), 0);
        ASSERT_TRUE((*s->rowOf(key))[0]->isOn());
        (s->*handler)(1);   // toggle 1 is off
        (s->*handler)(-1);  // no such toggle
        (s->*handler)(7);
        EXPECT_EQ(get(key), 0);
    }
    EXPECT_EQ(clicks(), clicksBefore);
    EXPECT_EQ(engine::Screen::width(), 999);
    EXPECT_EQ(CarSettings::Instance().mobileController, before.mobileController);
    EXPECT_EQ(CarSettings::Instance().useAutomaticGear, before.useAutomaticGear);
    EXPECT_EQ(race()->isInterior, interior);
    EXPECT_EQ(race()->isAutoBrake, autoBrake);

    // Switching from 1 to 2 stores 2 once; the toggle switched off on the way stores nothing.
    s->switchOn(s->controlsToggle, 1);
    const int mid = clicks();
    s->switchOn(s->controlsToggle, 2);
    EXPECT_EQ(clicks(), mid + 1);
    EXPECT_EQ(get(PrefKeys::kControlsSettings), 2);
}

// In the garage there is no car to configure, so a choice is only stored there. Loading a map
// scene then applies the stored values to the car, the race and the panel's own rows.
TEST_F(SettingsTest, ChoicesInTheGarageAreStoredAndAppliedWhenTheMapStarts) {
    openGarage();
    gameSettings* s = panel();
    ASSERT_FALSE(s->inMapScene());
    CarSettings& cs = CarSettings::Instance();
    s->switchOn(s->controlsToggle, 2);
    s->switchOn(s->gearToggle, 1);
    s->switchOn(s->sensitivityToggle, 1);
    s->switchOn(s->cameraToggle, 1);
    s->switchOn(s->autoBrakeToggle, 1);
    // Stored, but the car's settings are left alone in the garage.
    EXPECT_EQ(get(PrefKeys::kControlsSettings), 2);
    // These are still the values from before the choices were made, although the new ones are
    // already stored.
    EXPECT_EQ(cs.mobileController, MobileControllerType::TouchScreen);
    EXPECT_TRUE(cs.useAutomaticGear);
    EXPECT_FLOAT_EQ(cs.UIButtonSensitivity, 2.0f);

    openMap();
    EXPECT_EQ(cs.mobileController, MobileControllerType::Gyro);
    EXPECT_FALSE(cs.useAutomaticGear);
    EXPECT_TRUE(race()->gearButtons->activeSelf());
    // Sensitivity choices 0, 1 and 2 give 2, 3 and 4.
    EXPECT_FLOAT_EQ(cs.UIButtonSensitivity, 3.0f);
    EXPECT_TRUE(race()->isInterior);
    EXPECT_EQ(rig()->cameraMode, engine::vehicle::CameraMode::FPS);
    EXPECT_FALSE(race()->isAutoBrake);
    // Every row shows its stored toggle, and the panel starts hidden with its content at the top.
    EXPECT_TRUE(panel()->controlsToggle[2]->isOn());
    EXPECT_FALSE(panel()->controlsToggle[0]->isOn());
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel()->content->anchoredPosition(), engine::Vector2(0, 0));

    // A gearbox left manual by the race's own button is put back by a stored automatic choice.
    set(PrefKeys::kGearSettings, 0);
    // The shared setting is changed without going through the panel, so it no longer agrees with
    // the stored 0. Loading must write the automatic gearbox even though 0 is the default choice.
    cs.useAutomaticGear = false;
    openMap();
    EXPECT_TRUE(cs.useAutomaticGear);
}

// The garage applies the sound choice straight away in both directions, unlike a map scene, where
// switching the sound on waits for the game to resume.
TEST_F(SettingsTest, SoundInTheGarageComesBackAtOnce) {
    openGarage();
    gameSettings* s = panel();
    s->switchOn(s->soundsToggle, 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
    s->switchOn(s->soundsToggle, 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
    s->switchOn(s->musicToggle, 1);
    EXPECT_FALSE(s->musicObj->activeSelf());
    // The panel's music object differs by scene: here it is the garage's own, while in a map scene
    // the music row switches the race's background music.
    EXPECT_EQ(s->musicObj->name(), "GarageMusic");
}

// ---- the control-type and camera buttons ---------------------------------------------------------

TEST_F(SettingsTest, ControlAndCameraButtonsStepToTheNextChoiceAndWrapAround) {
    // The button is held as a member function pointer, so one loop can drive both the control-type
    // and the camera button.
    struct Case {
        const char* key;
        void (gameSettings::*button)();
        int stored, next;
    };
    const Case cases[] = {
        {PrefKeys::kControlsSettings, &gameSettings::cameraControlButton, 0, 1},
        {PrefKeys::kControlsSettings, &gameSettings::cameraControlButton, 1, 2},
        {PrefKeys::kControlsSettings, &gameSettings::cameraControlButton, 2, 0},
        {PrefKeys::kCameraSettings, &gameSettings::cameraChangeButton, 0, 1},
        {PrefKeys::kCameraSettings, &gameSettings::cameraChangeButton, 2, 0},
        {PrefKeys::kCameraSettings, &gameSettings::cameraChangeButton, 9, 0},  // outside the row
    };
    // The stored value is set before the scene loads, so the panel starts from it. From 2 the step
    // wraps to 0, and a stored 9, which fits no toggle, also ends at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.stored));
        set(c.key, c.stored);
        openMap();
        (panel()->*c.button)();
        EXPECT_EQ(get(c.key), c.next);
        // The row must show the new choice as well as store it, or the panel would open on the
        // wrong toggle.
        EXPECT_TRUE((*panel()->rowOf(c.key))[static_cast<size_t>(c.next)]->isOn());
        EXPECT_FALSE(shown());
    }
    // Wrapping to 0 applies touch buttons.
    EXPECT_EQ(CarSettings::Instance().mobileController, MobileControllerType::TouchScreen);

    // The race's own buttons are bound to them; a panel shown for the pause stays shown.
    set(PrefKeys::kControlsSettings, 0);
    openMap();
    auto* mgr = race()->GetComponent<rallyManager>();
    // Pressing the race's button instead of calling the panel's method tests the binding too. The
    // stored choice was 0, so one press gives the steering wheel.
    ASSERT_TRUE(mgr->controlBttn->GetComponent<engine::Button>()->Press());
    EXPECT_EQ(CarSettings::Instance().mobileController, MobileControllerType::SteeringWheel);
    ASSERT_TRUE(mgr->pauseBttn->GetComponent<engine::Button>()->Press());
    ASSERT_TRUE(shown());
    ASSERT_TRUE(mgr->cameraBttn->GetComponent<engine::Button>()->Press());
    // The last camera case above went from 9 to 0, so a single press now gives 1.
    EXPECT_EQ(get(PrefKeys::kCameraSettings), 1);
    EXPECT_TRUE(shown());
}

// Starting from the stored interior view makes leaving it a real change, since isInterior has to
// go from true to false.
TEST_F(SettingsTest, ChangeCamShowsTheThirdViewAndLeavesTheInterior) {
    set(PrefKeys::kCameraSettings, 1);
    openMap();
    ASSERT_TRUE(race()->isInterior);
    panel()->chnage_Cam();
    // A switch count of 2 goes with the wheel view, just as the stored camera choice 2 does.
    EXPECT_EQ(rig()->cameraSwitchCount, 2);
    EXPECT_EQ(rig()->cameraMode, engine::vehicle::CameraMode::WHEEL);
    EXPECT_FALSE(race()->isInterior);
}

// ---- pause and resume --------------------------------------------------------------------------

TEST_F(SettingsTest, PauseStopsTimeAndSoundAndResumeRunsSlowForOneGameSecond) {
    // Value 0 means sound on and 1 means sound off. Both are run, because resuming may bring the
    // volume back only when the stored choice is on.
    for (int sounds : {0, 1}) {
        SCOPED_TRACE(sounds);
        set(PrefKeys::kSoundsSettings, sounds);
        openMap();
        gameSettings* s = panel();
        std::vector<std::string> lines;
        // Logging is switched on so that the pause's message reaches the sink, where its number of
        // calls can be counted.
        GameLog::setEnabled(true);
        auto old = engine::Log::setSink([&](engine::LogType, const std::string& l) { lines.push_back(l); });
        // The list is scrolled away first; otherwise its return to the top could not be seen.
        s->content->setAnchoredPosition({0, 300});
        s->pauseGame();
        // The sink refers to a list that lives for one pass of the loop, so it is replaced as soon
        // as the pause is over.
        engine::Log::setSink(old);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
        EXPECT_EQ(s->content->anchoredPosition(), engine::Vector2(0, 0));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Pause calling"), 1);
        const float clock = race()->RProgres->raceTime;
        // These 250 frames pass in real time, but at a time scale of 0 the race clock must not
        // move.
        realSeconds(5, 0.02);
        EXPECT_FLOAT_EQ(race()->RProgres->raceTime, clock);

        s->resumeGame();
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.4f);
        EXPECT_TRUE(s->readyText->activeSelf());
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), sounds == 0 ? 1.0f : 0.0f);
        realSeconds(2.4, 0.02);  // 0.96 s of game time
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.4f);
        // Ten more frames bring the total to 2.6 real seconds, or 1.04 of game time at a scale of
        // 0.4. That passes the full second, so normal speed returns and the ready text goes.
        realSeconds(0.2, 0.02);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_FALSE(s->readyText->activeSelf());
    }
}

TEST_F(SettingsTest, PausingDuringTheResumeCancelsIt) {
    openMap();
    gameSettings* s = panel();
    s->pauseGame();
    s->resumeGame();
    // One real second at 0.4 is 0.4 s of game time, so the next pause falls in the middle of the
    // resume.
    realSeconds(1.0, 0.02);
    s->pauseGame();
    EXPECT_FALSE(s->readyText->activeSelf());
    // If the resume were still running, it would set the time scale back to 1 during these ten
    // seconds.
    realSeconds(10, 0.02);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    // A second resume runs its full second again.
    s->resumeGame();
    // This is 0.96 s of game time. Had the 0.4 s from the cancelled resume been kept, the total
    // would be 1.36 and the speed would already be normal.
    realSeconds(2.4, 0.02);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.4f);
    realSeconds(0.2, 0.02);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(SettingsTest, ResumeInTheGarageLeavesTheVolumeToTheSoundChoice) {
    openGarage();
    gameSettings* s = panel();
    s->pauseGame();
    s->resumeGame();
    // In a map scene resumeGame brings the volume back, but here it stays at the 0 that the pause
    // set.
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
    // The garage has no ready text, so the resume has to cope with an empty reference and still
    // bring the speed back to normal.
    EXPECT_FALSE(s->readyText);
    realSeconds(2.6, 0.02);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(SettingsTest, ThePanelsButtonsPauseResumeRetryAndLeave) {
    openMap();
    auto* mgr = race()->GetComponent<rallyManager>();
    ASSERT_TRUE(mgr->pauseBttn->GetComponent<engine::Button>()->Press());
    EXPECT_TRUE(shown());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    // The buttons are found by name and pressed as a player would, so a button bound to nothing,
    // or to the wrong method, is noticed.
    auto press = [](const char* name) {
        GameObject* b = GameObject::Find(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->GetComponent<engine::Button>()->Press());
    };
    press("ResumeButton");
    EXPECT_FALSE(shown());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.4f);

    // Retry from the pause: the level again, at full speed.
    panel()->gameObject()->SetActive(true);
    // The panel is shown and paused by hand, which leaves the time scale and the volume at 0.
    // Leaving the scene has to undo both, since they belong to the engine and not to the scene.
    panel()->pauseGame();
    press("SettingsRetryButton");
    eng->step(2, 0.02);
    EXPECT_EQ(scene(), "Sezon_1_RallyMap");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);

    // The garage from the pause: the garage runs, with its sound back.
    eng->step(2, 0.02);
    panel()->gameObject()->SetActive(true);
    panel()->pauseGame();
    press("SettingsGarageButton");
    // These frames let the garage load and start. The time scale of 0 must not be carried over, or
    // the garage would stand still.
    eng->step(3, 0.02);
    EXPECT_EQ(scene(), "garage");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
}

TEST_F(SettingsTest, RetryIsHiddenInATournamentRunAndGarageBeforeTheIntroductionEnds) {
    for (bool tournament : {false, true}) {
        SCOPED_TRACE(tournament);
        openMap();
        // The flag is set after the scene has started and before the panel is shown, so the retry
        // button has to be decided when the panel opens, not when the scene loads.
        TourneyManager::Instance->isTounery = tournament;
        panel()->gameObject()->SetActive(true);
        EXPECT_EQ(panel()->retryBtn->activeSelf(), !tournament);
        EXPECT_TRUE(panel()->garageButton->activeSelf());
        // Cleared again so that the last part of the test starts outside a tournament.
        TourneyManager::Instance->isTounery = false;
    }
    // Before the introduction is over, the panel does not lead to the garage.
    set(PrefKeys::kFirstOpen, 0);
    // Before the introduction is over the two buttons swap roles: retry is offered and the garage
    // is not.
    openMap();
    EXPECT_FALSE(panel()->garageButton->activeSelf());
    EXPECT_TRUE(panel()->retryBtn->activeSelf());
}

TEST_F(SettingsTest, TheApplicationGoingToTheBackgroundPausesAMapScene) {
    openMap();
    // The race is left to run for eight seconds first, so the pause interrupts a game in progress.
    realSeconds(8, 0.02);
    const float clock = race()->RProgres->raceTime;
    eng->SendApplicationPause(true);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
    eng->SendApplicationPause(false);  // coming back leaves the game paused until resumed
    realSeconds(10, 0.02);
    EXPECT_FLOAT_EQ(race()->RProgres->raceTime, clock);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);

    // The garage has no race: nothing pauses there.
    engine::Time::setTimeScale(1.0f);
    openGarage();
    eng->SendApplicationPause(true);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

// ---- the frame-rate watcher ------------------------------------------------------------------------

class WatcherTest : public SettingsTest {
protected:
    FPSCounter* watcher() { return engine::FindObjectOfType<FPSCounter>(true); }
    int quality() { return get(PrefKeys::kQualtySettings); }
};

// Follows the watcher through a whole run. Samples are taken every half second and judged in
// groups of 16, and a quality that proved too slow is marked as failed, which stops the watcher
// from choosing it again.
TEST_F(WatcherTest, SlowFramesLowerTheQualityWhichNeverRisesBackPastAFailure) {
    set(PrefKeys::kQualtySettings, 2);
    openMap();
    FPSCounter* w = watcher();
    ASSERT_NE(w, nullptr);
    realSeconds(7.5, 1.0 / 40);  // 15 samples of about 40 FPS
    EXPECT_EQ(w->m_Text->text(), "40 FPS");
    EXPECT_EQ(w->fpsRecSec, 15);
    // Fifteen samples add up to about 600, which is low enough to lower the quality, but nothing
    // is decided before the group is full.
    EXPECT_EQ(quality(), 2);
    realSeconds(0.5, 1.0 / 40);  // the 16th: a sum of about 640
    EXPECT_EQ(quality(), 1);
    EXPECT_EQ(get(PrefKeys::kHighQualtyFail), 1);
    // After the fixture's reset the native width is 1280, and medium quality takes two thirds of
    // it in whole numbers, which is 853.
    EXPECT_EQ(engine::Screen::width(), 1280 * 2 / 3);
    EXPECT_TRUE(w->alertText->activeSelf());
    // Both counters start again from zero, so the next decision rests on frames measured at the
    // new quality. fpsAvarage holds the running sum, despite its name.
    EXPECT_EQ(w->fpsRecSec, 0);
    EXPECT_EQ(w->fpsAvarage, 0);
    // The watcher changes the quality through the panel, which must not make the hidden panel
    // appear during the race.
    EXPECT_FALSE(shown());
    realSeconds(3.1, 1.0 / 40);  // the notice goes after three seconds
    EXPECT_FALSE(w->alertText->activeSelf());

    // Fast frames from then on: medium stays, high is never taken again.
    realSeconds(40, 1.0 / 64);
    EXPECT_EQ(w->m_Text->text(), "64 FPS");
    EXPECT_EQ(quality(), 1);

    // Slow again: down to low, and back up to medium (not past it) when fast.
    realSeconds(16.5, 1.0 / 40);
    EXPECT_EQ(quality(), 0);
    EXPECT_EQ(get(PrefKeys::kMediumQualtyFail), 1);
    realSeconds(40, 1.0 / 64);
    // Medium now carries a failure mark as well, so fast frames leave the quality at low.
    EXPECT_EQ(quality(), 0);
}

TEST_F(WatcherTest, FastFramesRaiseTheQualityStepByStep) {
    set(PrefKeys::kQualtySettings, 0);
    openMap();
    // Seventeen samples leave room for a first one that is disturbed by the scene's start. A full
    // group at 64 FPS adds up to 1024, and each such group raises the quality by one step.
    realSeconds(8.5, 1.0 / 64);
    EXPECT_EQ(quality(), 1);
    realSeconds(8.0, 1.0 / 64);
    EXPECT_EQ(quality(), 2);
    // The panel's row has to follow the watcher's choice, or it would show a quality that is not
    // in use.
    EXPECT_TRUE(watcher()->gameSttngs->qualtyToggle[2]->isOn());
    EXPECT_EQ(engine::Screen::width(), 1280);
}

TEST_F(WatcherTest, TheSumDecidesAtItsThresholds) {
    // Sixteen equal samples can only add up to a multiple of 16. The extra on the last one reaches
    // the sums just below a limit: 16 * 45 + 15 = 735 beside 16 * 46 = 736, and 16 * 58 + 15 = 943
    // beside 16 * 59 = 944.
    struct Case {
        int quality;
        int fps;          // all 16 samples
        int extraOnLast;  // added to the 16th sample
        int highFail, mediumFail;
        int expected;
    };
    const Case cases[] = {
        {2, 45, 15, 0, 0, 1},                       // 735: down
        {2, 46, 0, 0, 0, 2},                        // 736: stays
        {1, 45, 15, 0, 0, 0},                       // 735: down to low
        {0, 40, 0, 0, 0, 0},                        // already low
        {0, 59, 0, 0, 0, 1},                        // 944: up
        {0, 58, 15, 0, 0, 0},                       // 943: stays
        {1, 59, 0, 0, 0, 2},  {1, 59, 0, 1, 0, 1},  // high failed once
        {0, 59, 0, 0, 1, 0},                        // medium failed once
        {2, 60, 0, 0, 0, 2},                        // already high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quality) + " at " + std::to_string(c.fps));
        set(PrefKeys::kQualtySettings, c.quality);
        set(PrefKeys::kHighQualtyFail, c.highFail);
        set(PrefKeys::kMediumQualtyFail, c.mediumFail);
        openMap();
        FPSCounter* w = watcher();
        // The samples are handed over directly, without running frames, so each sum is exact.
        for (int i = 0; i < 16; ++i) w->takeSample(c.fps + (i == 15 ? c.extraOnLast : 0));
        EXPECT_EQ(quality(), c.expected);
        EXPECT_EQ(w->fpsRecSec, 0);
        // The notice appears only when the quality really changed; reaching a limit at the lowest
        // or highest quality, or with a failure mark in the way, shows nothing.
        EXPECT_EQ(w->alertText->activeSelf(), c.expected != c.quality);
        // The mark is set when high is given up for medium, and one that was already there must be
        // kept. The medium mark below works the same way for the step from medium to low.
        EXPECT_EQ(get(PrefKeys::kHighQualtyFail),
                  (c.highFail || (c.quality == 2 && c.expected == 1)) ? 1 : 0);
        EXPECT_EQ(get(PrefKeys::kMediumQualtyFail),
                  (c.mediumFail || (c.quality == 1 && c.expected == 0)) ? 1 : 0);
    }
}

TEST_F(WatcherTest, OnlySamplesThatMeetEveryRuleAreCounted) {
    // The arrange step changes the running scene so that one condition is broken, and the sample
    // that follows shows whether that condition alone keeps it out.
    struct Case {
        const char* what;
        std::function<void(gameSettings&)> arrange;
        int fps;
        bool counted;
    };
    // The frame rate limit lies between 10, which is ignored, and 11, which is counted. The other
    // refused cases use 30 FPS, so it is not the rate that rules them out.
    const std::vector<Case> cases = {
        {"all rules met", [](gameSettings&) {}, 30, true},
        {"11 FPS", [](gameSettings&) {}, 11, true},
        {"10 FPS", [](gameSettings&) {}, 10, false},
        {"automatic quality off", [](gameSettings& s) { s.switchOn(s.autoQualtyToggle, 1); }, 30, false},
        {"the panel's flag off", [](gameSettings& s) { s.autoQualty = false; }, 30, false},
        {"paused", [](gameSettings& s) { s.pauseGame(); }, 30, false},
        {"slowed", [](gameSettings&) { engine::Time::setTimeScale(0.6f); }, 30, false},
        {"in the garage", [](gameSettings& s) { s.loadedLevelName = "garage"; }, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(PrefKeys::kAutoQualtySettings, 0);
        openMap();
        // This has to come after the scene has loaded, because the start-up would set the panel's
        // flags and level name again.
        c.arrange(*panel());
        watcher()->takeSample(c.fps);
        EXPECT_EQ(watcher()->fpsRecSec, c.counted ? 1 : 0);
        // After one counted sample the sum equals that sample, 30 for instance; a refused one
        // leaves both counters at 0.
        EXPECT_EQ(watcher()->fpsAvarage, c.counted ? c.fps : 0);
        // Some cases pause or slow the game, so normal speed is put back for the next pass.
        engine::Time::setTimeScale(1.0f);
    }
}

TEST_F(WatcherTest, SamplesAreTakenInRealTimeAndShownWhileNotCounted) {
    openMap();
    FPSCounter* w = watcher();
    realSeconds(1, 1.0 / 8);  // the first sample still holds the scene's first frames
    // The mixed first sample may have been counted, so the counters are cleared before the real
    // check.
    w->fpsRecSec = w->fpsAvarage = 0;
    // At 8 FPS the samples are shown on screen but fall below the limit for counting.
    realSeconds(3, 1.0 / 8);  // below 11 FPS
    EXPECT_EQ(w->m_Text->text(), "8 FPS");
    EXPECT_EQ(w->m_CurrentFps, 8);
    EXPECT_EQ(w->fpsRecSec, 0);
    // Paused: game time stands still, the samples go on.
    panel()->pauseGame();
    // At 32 FPS the samples would count if the game were running, so it is the pause that keeps
    // them out. The text still moves from 8 to 32, which shows that sampling follows real time.
    realSeconds(3, 1.0 / 32);
    EXPECT_EQ(w->m_Text->text(), "32 FPS");
    EXPECT_EQ(w->fpsRecSec, 0);
}

}  // namespace contenttest

namespace contenttest {

// The introduction has its own buttons, but their choices must end up under the same keys as the
// settings panel, so that the first race already uses them.
TEST_F(SettingsTest, TheIntroductionStoresItsFirstChoicesUnderTheSettingsKeys) {
    eng->loadSceneNow(kStartSceneName);
    // The panel is opened by hand so that the test does not have to go through the steps that lead
    // to it.
    engine::FindObjectOfType<openFirstScene>(true)->tutoPanel->SetActive(true);
    const std::pair<const char*, const char*> presses[] = {{"Camera1", PrefKeys::kCameraSettings},
                                                           {"Copilot2", PrefKeys::kCopilotSettings},
                                                           {"AutoBrake1", PrefKeys::kAutoBrakeSettings},
                                                           {"Control2", PrefKeys::kControlsSettings}};
    for (const auto& [button, key] : presses) {
        SCOPED_TRACE(button);
        GameObject* b = nullptr;
        // The search takes in inactive buttons as well, so a choice is found by name even if its
        // page is not the one on show.
        for (auto* t : eng->FindObjectsOfType<engine::Button>(true))
            if (t->gameObject()->name() == button) b = t->gameObject();
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->GetComponent<engine::Button>()->Press());
        // The last character of the button's name is the expected value: "Copilot2" must store 2.
        EXPECT_EQ(get(key), button[std::string(button).size() - 1] - '0');
    }
}

}  // namespace contenttest
