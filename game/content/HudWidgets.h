#pragma once
// Small display components of the game's screens: what the race HUD shows from the car and the
// race (revs, the drift total, the interior view, the start lights, the on-screen controls, the
// result table at the race's end), the pulse and fade of warnings and covers, placement by the
// screen's shape, and the garage's coin balance and level locks.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {
class CanvasGroup;
class Graphic;
class Image;
class Text;
namespace vehicle {
class ICarController;
class PlayerCarInput;
}  // namespace vehicle
}  // namespace engine

namespace game {
class DriftRaceController;
class RallyProgress;
class levelButton;
}  // namespace game

namespace game::content {

/// Fills its image with the car's revs (engine rpm over its limiter) and turns it to the danger
/// colour from `redFrom` of the range on.
class RevBar : public engine::Component {
public:
    static constexpr int kExecutionOrder = 100;  // after the car has moved this frame
    engine::Ref<engine::vehicle::ICarController> car;
    engine::Ref<engine::Image> fill;
    float redFrom = 0.85f;
    engine::Color normal{1, 1, 1, 1};
    engine::Color red{1, 0.3f, 0.37f, 1};
    void LateUpdate() override;
};

/// Pulses the alpha of every graphic at and under its object between `low` and 1, `hertz`
/// times a second of real time, while the object is shown.
class Pulse : public engine::Component {
public:
    float hertz = 2.0f;
    float low = 0.35f;
    void OnEnable() override;
    void Update() override;

private:
    double start_ = 0;
};

/// A cover that fades out over `seconds` of real time each time it is shown, then hides itself
/// (the black of a recovery).
class FadeAway : public engine::Component {
public:
    float seconds = 0.6f;
    void OnEnable() override;
    void Update() override;

private:
    double start_ = 0;
};

/// Draws the canvas on its object only while the race is seen from inside the car.
class InteriorOnly : public engine::Component {
public:
    static constexpr int kExecutionOrder = 100;
    engine::Ref<game::DriftRaceController> race;
    void Start() override;
    void LateUpdate() override;
};

/// Places its object by the screen's shape: a rectangle's anchors and offsets, or a plain
/// object's local position, one set for landscape (wider than high) and one for portrait,
/// applied whenever the shape changes (before the interface is laid out).
class Responsive : public engine::Component {
public:
    struct Placement {
        engine::Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
        engine::Vector2 offsetMin{0, 0}, offsetMax{0, 0};  // as RectTransform keeps them
        engine::Vector3 position{0, 0, 0};                 // objects without a rectangle
    };
    Placement landscape, portrait;
    static constexpr int kExecutionOrder = -300;
    void Awake() override;
    void Update() override;
    /// Applies the placement of the current screen now.
    void apply();

private:
    int applied_ = -1;  // 1 landscape, 0 portrait
};

/// Frames the camera on its object around the view it has when it starts: in landscape turned
/// by `landscapeYaw` degrees (the subject off centre, clear of a side panel), in portrait moved
/// back by `portraitBack` metres, tilted down by `portraitPitch` degrees and widened to
/// `portraitFieldOfView` (the subject higher, clear of the panels at the bottom).
class CameraFraming : public engine::Component {
public:
    float landscapeYaw = 0;
    float portraitBack = 0;
    float portraitPitch = 0;
    float portraitFieldOfView = 0;  // 0: keep the camera's own
    void Start() override;
    void LateUpdate() override;

private:
    engine::Vector3 basePosition_{0, 0, 0};
    engine::Quaternion baseRotation_{1, 0, 0, 0};
    float baseFov_ = 60;
    int applied_ = -1;
};

/// Shows `target` the moment the race announces its result (before the next frame, so the
/// result's buttons can be used at once).
class ShowOnRaceResult : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    void Awake() override;
    void OnDestroy() override;

private:
    uint64_t token_ = 0;
};

/// Fades its canvas group out over `fadeSeconds` once the car has been racing for
/// `afterSeconds` (the countdown's lights), and back in when the car waits for a start again.
class HideAfterStart : public engine::Component {
public:
    engine::Ref<engine::vehicle::ICarController> car;
    engine::Ref<engine::CanvasGroup> group;
    float afterSeconds = 1.5f;
    float fadeSeconds = 0.5f;
    void Update() override;

private:
    float racing_ = 0;
};

/// Draws the player's on-screen controls where the player's input source reads them: the
/// pedals and the handbrake in every control type, the steering buttons for the touch buttons,
/// the wheel for the steering wheel; nothing when the car has no player input (the timeline or
/// the autopilot drives). Each picture follows its screen area, and brightens while held.
class TouchControls : public engine::Component {
public:
    static constexpr int kExecutionOrder = 100;
    engine::Ref<engine::vehicle::PlayerCarInput> input;
    /// One picture per on-screen button, in PlayerCarInput::Button order, and the wheel.
    std::vector<engine::Ref<engine::Image>> buttons;
    engine::Ref<engine::Image> wheel;
    void LateUpdate() override;
};

/// The drift total banked so far, beside the clock, in drift levels only.
class DriftTotal : public engine::Component {
public:
    static constexpr int kExecutionOrder = 100;
    engine::Ref<game::RallyProgress> race;
    engine::Ref<engine::Text> text;
    void LateUpdate() override;
};

/// The lock of a level button of the garage: shown while the level cannot be chosen (one the
/// progress has not reached, or found locked when the list was built).
class LevelLock : public engine::Component {
public:
    static constexpr int kExecutionOrder = 100;
    engine::Ref<game::levelButton> level;  // the list button
    engine::Ref<game::levelButton> frame;  // the play frame, which knows the last level played
    engine::Ref<engine::GameObject> icon;
    void LateUpdate() override;
};

/// Shows the stored coin balance.
class CoinBalance : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    void Update() override;
};

}  // namespace game::content
