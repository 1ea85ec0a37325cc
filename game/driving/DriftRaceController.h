#pragma once
// The game's layer over the car controller, on the player's car in every map scene.
//
// Once per frame it reads the car, scores drifts (drift levels), drives the speed, gear and
// drift displays, runs the off-road and wrong-way recovery (rally levels) and the driving
// assists; after every frame it runs the automatic brake armed by the co-driver; every physics
// step the corner assist. A collision of the body loses the current drift.
//
// Collaborators on the same car: the car controller (`carCntrl`, taken at Awake) and
// `RallyProgress` (`RProgres`), which owns the clock, the banked drift total and the end of the
// race. The route (`waypoints`) gives the distance to the next waypoint.

#include <array>
#include <string>
#include <vector>

#include "game/common/RaceCarParts.h"
#include "game/common/RaceMode.h"
#include "game/common/RaceOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/vehicle/ICarController.h"

namespace engine {
class Text;
class Slider;
class Image;
class Animator;
class CanvasGroup;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class RallyProgress;
class waypointPath;

class DriftRaceController : public RaceCarParts, public RaceOptions {
public:
    /// The level being driven is a drift level (set by level set-up and the tournament launch).
    static inline bool& isDriftMode = RaceMode::isDriftMode;

    // ---- assists ----------------------------------------------------------------------------
    float level = 1000.0f;            // divisor of the corner-assist push
    float siddet = 400.0f;            // assist strength divisor (190 drift, 400 rally)
    float speed = 0.0f;               // km/h, copied from the car every frame
    int frameRate = 60;               // setting: target frame rate
    bool virajHelper = true;          // setting: corner assist
    bool torqueHelper = true;         // setting: speed-dependent engine torque
    bool steerAssistHelper = true;    // setting: speed-dependent steering-assist strengths
    bool steersemsvityHelper = true;  // setting: speed-dependent steering angle (rally)

    // ---- displays ------------------------------------------------------------------------------
    engine::Ref<engine::Text> kmText, gearText;
    engine::Ref<engine::Text> driftText;  // parent carries an Animator and a CanvasGroup
    engine::Ref<engine::Text> driftXText;
    engine::Ref<engine::Slider> driftSlider;
    std::vector<engine::Color> driftSliderColor;  // setting: colour per multiplier step
    engine::Ref<engine::Image> sliderBack, SliderFront, sliderHAndle;

    // ---- drift state ------------------------------------------------------------------------
    int driftCarpan = 1;                       // multiplier
    engine::Ref<engine::Animator> cameraAnim;  // bool "driftNow", triggers "idle", "jump", "flash"
    float driftScore = 0.0f;                   // raw score of the current, unbanked drift
    engine::Ref<engine::vehicle::ICarController> carCntrl;
    float sayac = 0.0f;  // seconds since the car stopped drifting (0..1)
    bool carGrounded = true;
    bool jumpEffect = false;

    // ---- car parts ----------------------------------------------------------------------------
    engine::Ref<engine::GameObject> backLight;
    engine::Ref<engine::GameObject> allLight;
    engine::Ref<engine::Transform> carOnTampon, carArkaTampon, carOzelKaput;  // front/rear bumper, hood
    int kazaCount = 0;
    engine::Ref<engine::GameObject> gearButtons;
    std::array<bool, 4> groundControls{false, false, false, false};  // written by the wheels

    // ---- recovery ------------------------------------------------------------------------------
    engine::Ref<engine::GameObject> recoverButton;
    engine::Ref<engine::Slider> recoSlider;
    engine::Ref<engine::GameObject> wrongWayObj;
    float recoTime = 0.0f;
    engine::Ref<waypointPath> waypoints;
    engine::Ref<engine::Animator> driftFailObj;
    engine::Ref<engine::GameObject> mountain;
    engine::Ref<engine::Transform> driverHand, wheelPivot, gearPivot;
    engine::Ref<engine::vehicle::CarCamera> rigCam;

    // ---- automatic brake ---------------------------------------------------------------------
    int brakeLimit = 1000;
    bool timerCheck = true;
    bool isAutoBrake = false;

    // ---- interior view ----------------------------------------------------------------------
    std::array<engine::Ref<engine::GameObject>, 9> tachoImages;
    engine::Ref<engine::Text> kmTextInside, gearTextInside;
    engine::Ref<engine::GameObject> espOn, brakeOn;
    engine::Ref<engine::GameObject> kmRpmUi;
    bool isInterior = false;

    engine::Ref<engine::GameObject> recoBlackScreen;
    engine::Ref<RallyProgress> RProgres;
    bool isFreeRide = false;
    float virajHelperSure = 0.0f;
    bool tourneyGameOver = false;

    /// Rev-counter thresholds (rpm) of the nine interior segments.
    static constexpr std::array<float, 9> kTachoThresholds{0, 5000, 5600, 5800, 6000, 6400, 6600, 6800, 7000};

    // ---- operations bound in the scenes -------------------------------------------------------
    /// Puts the car back on the road (drift: upright in place; rally: at the current waypoint).
    void recoButton();
    /// One step of crash damage.
    void tamponBoz();
    /// Toggles the automatic gearbox; the shift buttons show exactly while it is manual.
    void changeManuelGear();
    /// Cycles the control type: touch buttons → tilt → steering wheel → touch buttons.
    void changeControl();
    /// Closes a tournament run on this car (runs over two frames).
    engine::Routine TolvynSubmitScore();

    /// Fires a trigger of the camera effects animator ("idle", "jump", "flash").
    void cameraTrigger(const std::string& name);
    /// Collisions whose relative speed (m/s) exceeds this count as crashes (tamponBoz).
    float hardImpactSpeed = 6.0f;

    /// "R" in reverse, otherwise gear + 1.
    static std::string gearLabel(int direction, int gear);

    /// The race on this car has ended (`RallyProgress.finish`): the wrong-way sign, the
    /// recovery, the drift scoring and the loss of drifts on collisions stop.
    bool raceEnded() const;
    /// The unbanked drift at the end of the race (integer part of score × multiplier); the drift
    /// and its display are cleared, so nothing of it can be counted or lost again.
    int takeUnbankedDrift();

    // ---- what the model holder hands over (RaceCarParts) --------------------------------------
    void takeCarParts(engine::Transform* front, engine::Transform* rear, engine::Transform* hood) override;
    void takeEngineSound(engine::GameObject* sound) override;
    engine::vehicle::ICarController* carController() const override { return carCntrl.get(); }

    // ---- what the settings panel sets (RaceOptions) ----------------------------------------------
    void setInteriorView(bool interior) override { isInterior = interior; }
    void setAutoBrake(bool on) override { isAutoBrake = on; }
    void showShiftButtons(bool shown) override;
    /// On the co-driver of this car (`navigatorColliderControl`).
    void useCoDriverVoiceA(bool voiceA) override;
    void setCoDriverVolume(float volume) override;

    // ---- engine callbacks ----------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void attachCar();
    void scoreDrift(float dt);
    void loseDrift();
    void resetDriftDisplay();
    void interiorInstruments();
    void cameraBool(const std::string& name, bool value);

    // The automatic brake keeps its own value: the driver rewrites the inputs every frame, so
    // the brake is built up here and applied after the driver (LateUpdate).
    bool autoBraking_ = false;
    float autoBrakeInput_ = 0.0f;
};

}  // namespace game
