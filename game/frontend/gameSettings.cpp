/*
 * Applies the player's settings and runs the pause. Awake binds every toggle to its row's handler;
 * a handler ignores toggles that are off, stores the chosen index and then applies it. Start
 * switches on the stored toggles, so loaded settings take the same path as a tap, and hides the
 * panel last. Effects on the car and its race are limited to scenes other than the garage, while
 * the choice itself is stored in both. Pausing stops time and sound; resuming goes through an
 * interim time scale until fullResume restores normal speed.
 */
#include "game/frontend/gameSettings.h"

#include "game/common/GameLog.h"
#include "game/common/PrefKeys.h"
#include "game/common/RaceOptions.h"
#include "game/common/StoredValues.h"
#include "game/frontend/TourneyManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/ICarController.h"

namespace game {

using engine::vehicle::CarCamera;
using engine::vehicle::CarSettings;
using engine::vehicle::ICarController;
using engine::vehicle::MobileControllerType;

engine::Ref<gameSettings> gameSettings::instance;
int gameSettings::screenSizeWidth = 0;
int gameSettings::screenSizeHeight = 0;
bool gameSettings::isResSet = false;

namespace {

// Shared by Invoke and CancelInvoke, which must use the same name for a pending resume to be
// found.
constexpr const char* kResumeInvoke = "resumeGame";

void setShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->SetActive(on);
}

/// The camera rig of the car's controller (null without one).
CarCamera* cameraRigOf(engine::GameObject* car) {
    if (!car) return nullptr;
    ICarController* ctl = car->GetComponent<ICarController>();
    return ctl ? ctl->cameraRig.get() : nullptr;
}

// Null without a car or without race options; the handlers then store the choice and skip the
// effect.
RaceOptions* raceOf(engine::GameObject* car) {
    return car ? car->GetComponent<RaceOptions>() : nullptr;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

void gameSettings::bindRow(const ToggleRow& row, void (gameSettings::*handler)(int)) {
    // The callbacks hold a Ref instead of a bare this, so a toggle that outlives the panel finds
    // null and does nothing.
    engine::Ref<gameSettings> self(this);
    for (size_t i = 0; i < row.size(); ++i) {
        engine::Toggle* t = row[i].get();
        if (!t) continue;
        // The position in the row is the value that gets stored. Empty slots are skipped but still
        // count, so reordering a row changes the meaning of saved settings.
        const int no = static_cast<int>(i);
        // The new value is ignored because each handler asks isOn itself; a toggle going off
        // therefore stores nothing.
        t->onValueChanged().Subscribe([self, handler, no](bool) {
            if (gameSettings* s = self.get()) (s->*handler)(no);
        });
    }
}

void gameSettings::Awake() {
    instance = this;
    registerPause();
    carSettings = &CarSettings::Instance();
    bindRow(qualtyToggle, &gameSettings::qualtyToggleCheck);
    bindRow(autoQualtyToggle, &gameSettings::autoQualtyToggleCheck);
    bindRow(soundsToggle, &gameSettings::soundsToggleCheck);
    bindRow(musicToggle, &gameSettings::musicToggleCheck);
    bindRow(copilotToggle, &gameSettings::copilotToggleCheck);
    bindRow(controlsToggle, &gameSettings::controlsToggleCheck);
    bindRow(cameraToggle, &gameSettings::cameraToggleCheck);
    bindRow(sensitivityToggle, &gameSettings::sensitivityToggleCheck);
    bindRow(autoBrakeToggle, &gameSettings::autoBrakeToggleCheck);
    bindRow(gearToggle, &gameSettings::gearToggleCheck);
}

void gameSettings::Start() {
    // Must come first: inMapScene, used on the next line and by the handlers, depends on this
    // name.
    loadedLevelName = engine::SceneManager::GetActiveScene().name;
    if (inMapScene() && Stored::GetInt(PrefKeys::kFirstOpen) == 0) setShown(garageButton, false);
    // The size is taken once and kept in statics across scene loads. qualtyToggleCheck changes the
    // resolution, so measuring again later could take a reduced size for the full one.
    if (!isResSet) {
        screenSizeWidth = engine::Screen::width();
        screenSizeHeight = engine::Screen::height();
        isResSet = true;
    }
    // Applies the stored quality if its toggle is already on. If it is off, isOn rejects this call
    // and the loop below switches the toggle on.
    qualtyToggleCheck(Stored::GetInt(PrefKeys::kQualtySettings));
    for (const char* key : PrefKeys::kAllSettings) {
        const ToggleRow* row = rowOf(key);
        const int stored = Stored::GetInt(key);
        // A stored index outside the row is skipped, and the row keeps the toggle it already has
        // on.
        if (row && stored >= 0 && stored < static_cast<int>(row->size()))
            if (engine::Toggle* t = (*row)[static_cast<size_t>(stored)].get()) t->setIsOn(true);
    }
    if (engine::RectTransform* c = content.get()) c->setAnchoredPosition({0, 0});
    // Comes after the loop because the rows are exclusive only while the panel is active.
    gameObject()->SetActive(false);
}

void gameSettings::OnEnable() {
    // Decided each time the panel is enabled, so it follows the current run: no retry in a
    // tournament.
    if (engine::GameObject* retry = retryBtn.get()) retry->SetActive(!TourneyManager::inTournamentRun());
}

void gameSettings::OnDestroy() {
    unregisterPause();
}

// Every scene not named "garage" counts as a map. The answer is valid only once Start has stored
// the scene name.
bool gameSettings::inMapScene() const {
    return loadedLevelName != "garage";
}

// Matches by the key's text, not its address. A key without a row gives null, which Start skips.
const gameSettings::ToggleRow* gameSettings::rowOf(const std::string& key) const {
    const std::pair<const char*, const ToggleRow*> rows[] = {
        {PrefKeys::kQualtySettings, &qualtyToggle},
        {PrefKeys::kAutoQualtySettings, &autoQualtyToggle},
        {PrefKeys::kSoundsSettings, &soundsToggle},
        {PrefKeys::kMusicSettings, &musicToggle},
        {PrefKeys::kCopilotSettings, &copilotToggle},
        {PrefKeys::kControlsSettings, &controlsToggle},
        {PrefKeys::kCameraSettings, &cameraToggle},
        {PrefKeys::kSensitivitySettings, &sensitivityToggle},
        {PrefKeys::kAutoBrakeSettings, &autoBrakeToggle},
        {PrefKeys::kGearSettings, &gearToggle}};
    for (const auto& [k, row] : rows)
        if (key == k) return row;
    return nullptr;
}

// ---- toggle handlers -------------------------------------------------------------------------------

bool gameSettings::isOn(const ToggleRow& row, int no) {
    // An index out of range or an empty slot counts as off, so the handler stops before storing
    // anything.
    if (no < 0 || no >= static_cast<int>(row.size())) return false;
    const engine::Toggle* t = row[static_cast<size_t>(no)].get();
    return t && t->isOn();
}

void gameSettings::choose(const char* key, int no) {
    if (engine::AudioSource* click = aSources.get()) click->Play();
    engine::PlayerPrefs::SetInt(key, no);
}

// Index 2 is full quality, 1 divides the screen size by 1.5 and 0 halves it. A 1920 x 1080 screen
// becomes 1280 x 720 at 1 and 960 x 540 at 0. The sums start from the saved size, so repeated
// changes don't shrink the picture further. Fog is off only at 0, and colour grading is on only at
// 2.
void gameSettings::qualtyToggleCheck(int no) {
    if (!isOn(qualtyToggle, no)) return;
    choose(PrefKeys::kQualtySettings, no);
    int w = screenSizeWidth, h = screenSizeHeight;
    if (no == 1) {
        w = static_cast<int>(static_cast<float>(screenSizeWidth) / 1.5f);
        h = static_cast<int>(static_cast<float>(screenSizeHeight) / 1.5f);
    } else if (no == 0) {
        w = screenSizeWidth / 2;
        h = screenSizeHeight / 2;
    }
    engine::Screen::SetResolution(w, h, true, kRefreshRate);
    engine::RenderSettings::setFog(no != 0);
    const bool grading = no == 2;
    // A race sets only the car's camera and the cinematic one, plus the skidmarks; the garage sets
    // every camera it finds.
    if (inMapScene()) {
        if (CarCamera* cam = cameraRigOf(car.get()))
            if (auto* raceCam = cam->GetComponent<engine::Camera>()) raceCam->colorGrading = grading;
        if (engine::Camera* cine = cinematicCam.get()) cine->colorGrading = grading;
        if (carSettings) carSettings->useSkidmarks = no != 0;
    } else if (engine::Engine* e = engine::Engine::current()) {
        for (engine::Camera* c : e->FindObjectsOfType<engine::Camera>(true)) c->colorGrading = grading;
    }
}

void gameSettings::autoQualtyToggleCheck(int no) {
    if (!isOn(autoQualtyToggle, no)) return;
    choose(PrefKeys::kAutoQualtySettings, no);
    // Index 0 is the "on" choice here, as it is for auto brake and automatic gear.
    autoQualty = no == 0;
}

void gameSettings::soundsToggleCheck(int no) {
    if (!isOn(soundsToggle, no)) return;
    choose(PrefKeys::kSoundsSettings, no);
    // Muting acts at once everywhere. Turning sound on in a map scene only stores the choice, and
    // resumeGame raises the volume, so a paused race stays silent.
    if (no == 1)
        engine::AudioListener::setVolume(0.0f);
    else if (!inMapScene())
        engine::AudioListener::setVolume(1.0f);
}

void gameSettings::musicToggleCheck(int no) {
    if (!isOn(musicToggle, no)) return;
    choose(PrefKeys::kMusicSettings, no);
    setShown(musicObj, no != 1);
}

void gameSettings::copilotToggleCheck(int no) {
    if (!isOn(copilotToggle, no)) return;
    choose(PrefKeys::kCopilotSettings, no);
    if (!inMapScene()) return;
    RaceOptions* race = raceOf(car.get());
    if (!race) return;
    // 0 and 1 pick one of the two voices at full volume; 2 only silences it and leaves the voice
    // choice as it was.
    if (no == 0 || no == 1) {
        race->useCoDriverVoiceA(no == 0);
        race->setCoDriverVolume(1.0f);
    } else if (no == 2) {
        race->setCoDriverVolume(0.0f);
    }
}

void gameSettings::controlsToggleCheck(int no) {
    if (!isOn(controlsToggle, no)) return;
    choose(PrefKeys::kControlsSettings, no);
    // In the garage the handler ends here; Start in the next map scene reads the stored index and
    // applies it.
    if (!inMapScene() || !carSettings) return;
    if (no == 0)
        carSettings->mobileController = MobileControllerType::TouchScreen;
    else if (no == 1)
        carSettings->mobileController = MobileControllerType::SteeringWheel;
    else if (no == 2)
        carSettings->mobileController = MobileControllerType::Gyro;
}

void gameSettings::cameraToggleCheck(int no) {
    if (!isOn(cameraToggle, no)) return;
    choose(PrefKeys::kCameraSettings, no);
    if (!inMapScene()) return;
    if (CarCamera* cam = cameraRigOf(car.get())) {
        // The count is set one below the toggle's index before ChangeCamera: 0 gives -1 and 2
        // gives 1.
        cam->cameraSwitchCount = no - 1;
        cam->ChangeCamera();
    }
    if (RaceOptions* race = raceOf(car.get())) race->setInteriorView(no == 1);
}

void gameSettings::sensitivityToggleCheck(int no) {
    if (!isOn(sensitivityToggle, no)) return;
    choose(PrefKeys::kSensitivitySettings, no);
    // Index 0 gives a sensitivity of 2, index 2 gives 4.
    if (inMapScene() && carSettings) carSettings->UIButtonSensitivity = static_cast<float>(no + 2);
}

void gameSettings::autoBrakeToggleCheck(int no) {
    if (!isOn(autoBrakeToggle, no)) return;
    choose(PrefKeys::kAutoBrakeSettings, no);
    if (!inMapScene()) return;
    if (RaceOptions* race = raceOf(car.get())) race->setAutoBrake(no == 0);
}

void gameSettings::gearToggleCheck(int no) {
    if (!isOn(gearToggle, no)) return;
    choose(PrefKeys::kGearSettings, no);
    if (!inMapScene()) return;
    if (carSettings) carSettings->useAutomaticGear = no == 0;
    // Shift buttons appear only with manual gears, so this must stay the opposite of
    // useAutomaticGear.
    if (RaceOptions* race = raceOf(car.get())) race->showShiftButtons(no != 0);
}

// ---- pause -----------------------------------------------------------------------------------------

void gameSettings::pauseGame() {
    engine::Time::setTimeScale(0.0f);
    if (engine::RectTransform* c = content.get()) c->setAnchoredPosition({0, 0});
    setShown(readyText, false);
    // Without this, pausing again soon after a resume would let the pending fullResume set the
    // time scale back to 1 behind the open pause.
    CancelInvoke(kResumeInvoke);
    GameLog::Info("Pause calling");
    engine::AudioListener::setVolume(0.0f);
}

void gameSettings::resumeGame() {
    engine::Time::setTimeScale(kResumeTimeScale);
    // Drops an earlier pending resume, so two calls in a row leave one fullResume, timed from the
    // second.
    CancelInvoke(kResumeInvoke);
    engine::Ref<gameSettings> self(this);
    Invoke(
        kResumeInvoke,
        [self] {
            if (gameSettings* s = self.get()) s->fullResume();
        },
        kResumeSeconds);
    if (inMapScene()) {
        setShown(readyText, true);
        // Only a stored 0 brings the sound back, so a player who chose mute stays muted after a
        // pause.
        if (Stored::GetInt(PrefKeys::kSoundsSettings) == 0) engine::AudioListener::setVolume(1.0f);
    }
}

void gameSettings::fullResume() {
    engine::Time::setTimeScale(1.0f);
    if (inMapScene()) setShown(readyText, false);
}

// ---- control type and camera buttons ------------------------------------------------------------

void gameSettings::switchOn(const ToggleRow& row, int index) {
    if (index < 0 || index >= static_cast<int>(row.size())) return;
    engine::Toggle* t = row[static_cast<size_t>(index)].get();
    if (!t) return;
    // The toggles keep their row exclusive only while the panel is active.
    const bool wasShown = gameObject()->activeSelf();
    if (!wasShown) gameObject()->SetActive(true);
    // Raises the row's handler, which stores and applies the choice, so callers need not write the
    // setting themselves.
    t->setIsOn(true);
    if (!wasShown) gameObject()->SetActive(false);
}

void gameSettings::nextToggle(const ToggleRow& row, const char* key) {
    const int stored = Stored::GetInt(key);
    const int last = static_cast<int>(row.size()) - 1;
    // Steps to the next index and wraps: with three toggles 0 goes to 1, 1 to 2 and 2 to 0. A
    // negative or too large stored value also restarts at 0, and for an empty row switchOn rejects
    // that 0.
    switchOn(row, stored < 0 || stored >= last ? 0 : stored + 1);
}

// Despite its name it steps the controls row, not the camera row.
void gameSettings::cameraControlButton() {
    nextToggle(controlsToggle, PrefKeys::kControlsSettings);
}

void gameSettings::cameraChangeButton() {
    nextToggle(cameraToggle, PrefKeys::kCameraSettings);
}

// Sets the same count and outside view as camera toggle 2, but neither stores the choice nor moves
// the toggle.
void gameSettings::chnage_Cam() {
    if (CarCamera* cam = cameraRigOf(car.get())) {
        cam->cameraSwitchCount = 1;
        cam->ChangeCamera();
    }
    if (RaceOptions* race = raceOf(car.get())) race->setInteriorView(false);
}

}  // namespace game
