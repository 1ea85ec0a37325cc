#pragma once
// The settings and pause panel, in the garage and in every map scene. It sits on the panel's
// own object: showing the panel enables it, hiding the panel disables it.
//
// Ten option rows, each a group of exclusive toggles; the index of the toggle that is on is the
// stored value of the row's key ("qualty settings", ..., "gear settings"). Every toggle's change
// event calls its row's handler with the toggle's index; a handler does nothing unless that
// toggle is on, otherwise it plays the click sound, stores the index and applies the choice.
// Choices that concern the car apply only in a map scene (a scene other than "garage"); the
// garage stores them and the map scene applies them when it starts.
//
// What each choice writes:
// - quality 0/1/2: `Screen` resolution native/2, native/1.5 (each side truncated) or native, full
//   screen at 60 Hz; `RenderSettings` fog off/on/on; `Camera::colorGrading` off/off/on (map
//   scene: the car's race camera and its cinematic camera; garage: every camera of the scene);
//   map scene: `CarSettings::useSkidmarks` off/on/on.
// - automatic quality 0/1: `autoQualty` on/off (read by the frame-rate watcher).
// - sounds 1: `AudioListener` volume 0; 0: volume 1 in the garage (in a map scene the volume
//   returns when the game resumes).
// - music 0/1: `musicObj` shown/hidden.
// - co-driver 0/1/2 (map): voice set A / voice set B with volume 1 / volume 0.
// - controls 0/1/2 (map): `CarSettings::mobileController` touch buttons / steering wheel / tilt.
// - camera n (map): the camera rig's switch counter n - 1, then ChangeCamera (view n); the
//   race's interior view exactly for n = 1.
// - sensitivity n (map): `CarSettings::UIButtonSensitivity` n + 2.
// - automatic brake 0/1 (map): the race's automatic brake on/off.
// - gearbox 0/1 (map): `CarSettings::useAutomaticGear` on/off; the race's shift buttons shown
//   exactly for the manual gearbox.
//
// Pause: time scale 0 and silence. Resume: time scale 0.4 with the `readyText` notice for 1 s
// of game time, then time scale 1.

#include <string>
#include <vector>

#include "game/common/GamePause.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class AudioSource;
class Camera;
class GameObject;
class RectTransform;
class Toggle;
namespace vehicle {
struct CarSettings;
}
}  // namespace engine

namespace game {

class gameSettings : public engine::Component, public GamePause {
public:
    using ToggleRow = std::vector<engine::Ref<engine::Toggle>>;

    /// The panel created last.
    static engine::Ref<gameSettings> instance;
    /// The native screen size, recorded once per run before any quality changes the resolution.
    static int screenSizeWidth, screenSizeHeight;
    static bool isResSet;

    /// Seconds of game time the resume runs at `kResumeTimeScale` before the game runs at 1.
    static constexpr double kResumeSeconds = 1.0;
    static constexpr float kResumeTimeScale = 0.4f;
    /// Refresh rate of every resolution the quality sets.
    static constexpr int kRefreshRate = 60;

    // ---- the ten rows (index = stored value) -----------------------------------------------
    ToggleRow qualtyToggle, autoQualtyToggle, soundsToggle, musicToggle, copilotToggle, controlsToggle,
        cameraToggle, sensitivityToggle, autoBrakeToggle, gearToggle;

    // ---- settings ------------------------------------------------------------------------------
    engine::Ref<engine::GameObject> car;         // the player's car rig (map scenes)
    engine::Ref<engine::Camera> cinematicCam;    // the car's roll-out camera, while it exists
    engine::Ref<engine::GameObject> readyText;   // notice shown while the game resumes
    engine::Ref<engine::RectTransform> content;  // the panel's scrolling content
    bool autoQualty = true;
    engine::Ref<engine::AudioSource> aSources;  // click sound
    engine::Ref<engine::GameObject> garageButton;
    engine::Ref<engine::GameObject> musicObj;  // optional
    engine::Ref<engine::GameObject> retryBtn;  // optional
    std::string loadedLevelName;               // the scene's name at start
    /// The vehicle controller's global settings.
    engine::vehicle::CarSettings* carSettings = nullptr;

    // ---- toggle handlers ------------------------------------------------------------------------
    void qualtyToggleCheck(int no);
    void autoQualtyToggleCheck(int no);
    void soundsToggleCheck(int no);
    void musicToggleCheck(int no);
    void copilotToggleCheck(int no);
    void controlsToggleCheck(int no);
    void cameraToggleCheck(int no);
    void sensitivityToggleCheck(int no);
    void autoBrakeToggleCheck(int no);
    void gearToggleCheck(int no);

    // ---- buttons ----------------------------------------------------------------------------------
    void pauseGame() override;
    void resumeGame();
    /// Next control type (after the last one: the first).
    void cameraControlButton();
    /// Next camera (after the last one: the first).
    void cameraChangeButton();
    void chnage_Cam();

    /// True in a map scene (any scene but the garage).
    bool inMapScene() const;
    /// Switches on toggle `index` of `row` (its change event applies and stores it), showing
    /// the panel for the moment when it is hidden.
    void switchOn(const ToggleRow& row, int index);
    /// The row of a settings key (null for another key).
    const ToggleRow* rowOf(const std::string& key) const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    /// True when toggle `no` of `row` exists and is on.
    static bool isOn(const ToggleRow& row, int no);
    /// Click sound and stored value of a chosen toggle.
    void choose(const char* key, int no);
    /// Switches on the toggle after the stored one (wrapping to 0 after the row's last).
    void nextToggle(const ToggleRow& row, const char* key);
    void bindRow(const ToggleRow& row, void (gameSettings::*handler)(int));
    void fullResume();
};

}  // namespace game
