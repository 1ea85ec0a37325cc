#pragma once
// A button of the garage's level strip, or (with `isPlayButton`) the selection frame over the
// strip that starts the selected level.
//
// List buttons unlock themselves at creation from the season keys; the play button follows the
// strip (the list button under the frame becomes the selection when selectable), the arrows
// and clicks, and starts levels: rally levels load their season's rally map, drift levels show
// the drift tutorial panel first. The first level list built in an install runs the one-time
// migration from "lastLevel" to the season keys.

#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class AudioSource;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class levelButton : public engine::Component {
public:
    /// Horizontal distance between two buttons of the strip (layout units).
    static constexpr float kButtonSpacing = 80.0f;
    /// Vertical anchored position of the strip.
    static constexpr float kStripY = 80.0f;

    static int LastUnlockedLvl;

    int lvlId = 1;
    bool isPlayButton = false;
    engine::Ref<engine::RectTransform> levelsPanel;
    engine::Ref<engine::Text> selectedLevelTxt;
    engine::Ref<engine::Image> selectedLevelImg;
    engine::Ref<engine::Image> frameImage;  // the frame's own image (play button)
    std::array<int, 2> levelCount{1, 32};   // lowest and highest id reachable with the arrows
    engine::Color lastLevelColor{1.0f, 0.8f, 0.1f, 1.0f};
    int lastLevel = 0;
    bool closeTrigger = false;
    engine::Ref<engine::GameObject> driftTutorialPanel;
    engine::Ref<engine::AudioSource> audSources;
    /// Play button: the list buttons of the strip, in order (found at Start when empty).
    std::vector<engine::Ref<levelButton>> stripButtons;

    // ---- bound operations ----------------------------------------------------------------
    void levelSelect(int clickedLvl);
    void play();
    void freeRidePlay(int clickedLvl);
    void timescaleReset();
    void rightArrow();
    void leftArrow();

    /// A list button's collider entered the frame (the strip moved it under the frame).
    void frameEnter(levelButton& other);

    /// The one-time migration of "lastLevel" into the season keys (runs when "OneTimeOnly" is 0).
    static void migrateOnce();
    /// True when the stored season keys unlock level id `id`.
    static bool unlockedByProgress(int id);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine settleAfterBuild();
    void clearCloseTriggerLater();
    void playSound();
    bool selectable(const levelButton& b) const;
    void loadLevelScene();
    levelButton* buttonUnderFrame() const;
    engine::Ref<levelButton> lastUnderFrame_;
    bool settled_ = false;
};

}  // namespace game
