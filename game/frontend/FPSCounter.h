#pragma once
// The frame-rate watcher of the map scenes. It counts frames in half-second samples of real
// time, shows each sample as "{0} FPS" on the text of its object, and adjusts the graphics
// quality of the settings panel (`gameSttngs`) from the samples it uses.
//
// A sample is used only when "auto qualty settings" reads 0, the scene is a map scene, the time
// scale is exactly 1, the panel's `autoQualty` is on and the sample is at least 11 FPS. After 16
// used samples (eight seconds) their sum S decides:
// - S <= 735 (an average below 46 FPS): high -> medium (stores "high qualty fail" = 1), medium ->
//   low (stores "medium qualty fail" = 1);
// - S >= 944 (an average of 59 or more): low -> medium unless "medium qualty fail" is 1, medium ->
//   high unless "high qualty fail" is 1;
// and the count starts again. A change switches on the panel's quality toggle (which applies
// and stores the level) and shows `alertText` again.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class gameSettings;

class FPSCounter : public engine::Component {
public:
    static constexpr double fpsMeasurePeriod = 0.5;  // real seconds per sample
    static constexpr const char* display = "{0} FPS";
    static constexpr int kSamplesPerDecision = 16;
    static constexpr int kMinimumFps = 11;
    static constexpr int kLowerAtOrBelow = 735;
    static constexpr int kRaiseAtOrAbove = 944;

    engine::Ref<engine::Text> m_Text;
    engine::Ref<gameSettings> gameSttngs;
    engine::Ref<engine::GameObject> alertText;

    int m_FpsAccumulator = 0;
    double m_FpsNextPeriod = 0;
    int m_CurrentFps = 0;
    int fpsAvarage = 0;  // sum of the used samples
    int fpsRecSec = 0;   // number of used samples

    /// The display text of a sample ("40 FPS").
    static std::string displayText(int fps);

    /// Takes one finished sample of `fps` frames per second: counted when the rules above let
    /// it, and the decision after the 16th.
    void takeSample(int fps);

    void Awake() override;
    void Update() override;

private:
    bool usable(int fps) const;
    void decide();
};

}  // namespace game
