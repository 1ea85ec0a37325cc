/*
 * Runs scale and number-count animations as coroutines that share a record with the caller.
 * ScaleIn and ChangeTextOverTime fill the record, start the routine and return the record, while
 * the routine advances its timer and sets done at the end. Starting a second animation of a kind
 * replaces the stored handle without stopping the first, so two can run on the same object at
 * once.
 */
#include "ui/toolkit/UIAnimations.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace Tolvyn::UI {

using engine::Time;

namespace {
// The value shown at `ratio` of a count (the ratio is capped at 1, so no frame shows a number
// past the end value).
int countedValue(const UpdateTextAnimation& a, bool increase, float ratio) {
    // Doubles hold every int exactly, and the difference of two ints cannot overflow in them.
    const double r = std::min(ratio, 1.0f);
    const double start = a.startValue;
    const double end = a.endValue;
    // Truncation makes the count move in whole steps: at ratio 0.37, counting 0 to 10 shows 3 and
    // counting 10 down to 0 shows 7.
    return increase ? static_cast<int>(start + std::trunc(r * (end - start)))
                    : static_cast<int>(start - std::trunc(r * (start - end)));
}
}  // namespace

std::shared_ptr<ScaleInAnimation> UIAnimations::ScaleIn(engine::GameObject* obj, const engine::Vector3& start,
                                                        const engine::Vector3& end, float duration) {
    auto anim = std::make_shared<ScaleInAnimation>();
    anim->startScale = start;
    anim->endScale = end;
    anim->duration = duration;
    // A null object becomes a null target, which the routine answers by marking the record done.
    _ScaleAnim = StartCoroutine(scaleRoutine(obj ? obj->transform() : nullptr, anim));
    return anim;
}

engine::Routine UIAnimations::scaleRoutine(engine::Ref<engine::Transform> target,
                                           std::shared_ptr<ScaleInAnimation> anim) {
    for (;;) {
        // Fetched again each frame, because the object may be destroyed while the routine waits.
        engine::Transform* t = target.get();
        if (!t) {
            anim->done = true;
            co_return;
        }
        // The exact end scale is set one pass after the timer exceeds the duration. With 0.5 s and
        // frames of 0.2 s, k goes 0.4, 0.8, 1.2, and the next pass settles on endScale.
        if (anim->timer > anim->duration) {
            anim->done = true;
            t->setLocalScale(anim->endScale);
            co_return;
        }
        anim->timer += Time::deltaTime();
        // A zero duration still gets past the check above while the timer is 0, so k is set to 1
        // to avoid dividing by zero.
        const float k = anim->duration > 0 ? anim->timer / anim->duration : 1.0f;
        t->setLocalScale(anim->startScale + (anim->endScale - anim->startScale) * k);
        co_await engine::NextFrame{};
    }
}

std::shared_ptr<UpdateTextAnimation> UIAnimations::ChangeTextOverTime(engine::Text* obj, int startValue,
                                                                      int endValue, float duration,
                                                                      bool increase, bool blinkScale,
                                                                      float maxFontSize, float minFontSize,
                                                                      float rate) {
    auto anim = std::make_shared<UpdateTextAnimation>();
    anim->startValue = startValue;
    anim->endValue = endValue;
    anim->duration = duration;
    _updateText =
        StartCoroutine(countRoutine(obj, anim, increase, blinkScale, maxFontSize, minFontSize, rate));
    return anim;
}

engine::Routine UIAnimations::countRoutine(engine::Ref<engine::Text> text,
                                           std::shared_ptr<UpdateTextAnimation> anim, bool increase,
                                           bool blinkScale, float maxFontSize, float minFontSize,
                                           float rate) {
    if (!text) {
        anim->done = true;
        co_return;
    }
    const int originalFontSize = text->fontSize();
    // Kept as a float because steps can be smaller than one size unit: rate 20 over 0.016 s adds
    // 0.32, which an int would drop each frame.
    float fontSize = static_cast<float>(originalFontSize);
    while (anim->timer <= anim->duration) {
        engine::Text* t = text.get();
        if (!t) {
            anim->done = true;
            co_return;
        }
        const float dt = Time::deltaTime();
        anim->timer += dt;
        anim->doneRatio = anim->duration > 0 ? anim->timer / anim->duration : 1.0f;
        t->setText(std::to_string(countedValue(*anim, increase, anim->doneRatio)));
        if (blinkScale) {
            fontSize += rate * dt;
            t->setFontSize(static_cast<int>(fontSize));
            // Turn back at either limit (towards the inside, so a size resting on a limit
            // cannot flip back and forth there).
            if (fontSize >= maxFontSize)
                rate = -std::fabs(rate);
            else if (fontSize <= minFontSize)
                rate = std::fabs(rate);
        }
        co_await engine::NextFrame{};
    }
    anim->done = true;
    // The text may have been destroyed during the last wait, so it is looked up once more before
    // the final value and font size are written.
    if (engine::Text* t = text.get()) {
        t->setText(std::to_string(anim->endValue));
        t->setFontSize(originalFontSize);
    }
}

// A routine stopped midway never reaches the line that sets done, so its record keeps done =
// false.
void UIAnimations::OnDisable() {
    StopCoroutine(_ScaleAnim);
    StopCoroutine(_updateText);
}

}  // namespace Tolvyn::UI
