#pragma once
// Time-based interface animations run by one shared, long-lived component: scaling an object
// between two scales and counting a number text from one value to another.
//
// Both run once per frame on the game thread (after Update) with the scaled frame time, so they
// slow down and stop with the game's time scale. The caller keeps the returned record and may
// poll its `done`. The holder remembers the last started routine of each kind; disabling it
// stops those two where they are (a stopped count keeps the value it showed). A routine whose
// object is destroyed ends and marks its record done.

#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/SingletonHolder.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace Tolvyn::UI {

struct ScaleInAnimation {
    engine::Vector3 startScale{1, 1, 1};
    engine::Vector3 endScale{1, 1, 1};
    float duration = 0;
    float timer = 0;
    bool done = false;
};

struct UpdateTextAnimation {
    int startValue = 0;
    int endValue = 0;
    float duration = 0;
    float timer = 0;
    float doneRatio = 0;
    bool done = false;
};

class UIAnimations : public engine::SingletonHolder<UIAnimations> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.UI.UIAnimations";

    /// Scales `obj` from `start` to `end` over `duration` seconds: every frame while the timer
    /// has not passed the duration, timer += frame time and scale = start + (end - start) x
    /// timer / duration (the last step may pass 1 slightly); then the scale is `end` and the
    /// record is done.
    std::shared_ptr<ScaleInAnimation> ScaleIn(engine::GameObject* obj, const engine::Vector3& start,
                                              const engine::Vector3& end, float duration);

    /// Counts the text `obj` from startValue to endValue over `duration` seconds: it shows
    /// startValue + int(ratio x (endValue - startValue)) when `increase`, else
    /// startValue - int(ratio x (startValue - endValue)), the ratio being timer / duration (never
    /// past 1 on screen). With `blinkScale` the font size moves by `rate` per second between
    /// minFontSize and maxFontSize, turning at each. At the end the text shows endValue and gets
    /// back the font size it had at the start.
    std::shared_ptr<UpdateTextAnimation> ChangeTextOverTime(engine::Text* obj, int startValue, int endValue,
                                                            float duration, bool increase, bool blinkScale,
                                                            float maxFontSize, float minFontSize, float rate);

    void OnDisable() override;

private:
    engine::Routine scaleRoutine(engine::Ref<engine::Transform> target,
                                 std::shared_ptr<ScaleInAnimation> anim);
    engine::Routine countRoutine(engine::Ref<engine::Text> text, std::shared_ptr<UpdateTextAnimation> anim,
                                 bool increase, bool blinkScale, float maxFontSize, float minFontSize,
                                 float rate);

    engine::Coroutine _ScaleAnim;
    engine::Coroutine _updateText;
};

}  // namespace Tolvyn::UI
