/*
 * Keeps a curve's keys in time order after construction and each AddKey, because EvaluateKeys in
 * KeyedTrack.h finds the neighbouring keys by binary search.
 */
#include "ui/toolkit/AnimationCurve.h"

#include "ui/toolkit/KeyedTrack.h"

namespace Tolvyn::UI {

AnimationCurve::AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
    detail::SortKeys(keys_);
}

AnimationCurve AnimationCurve::Constant(float value) {
    return AnimationCurve({{0, value}, {1, value}});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}});
}

void AnimationCurve::AddKey(float time, float value) {
    keys_.push_back(Key{time, value});
    detail::SortKeys(keys_);
}

// Keys (0, 10) and (2, 20) read at time 0.5 give t = 0.25 and the value 12.5.
float AnimationCurve::Evaluate(float time) const {
    return detail::EvaluateKeys(
        keys_, time, 0.0f, [](const Key& k) { return k.value; },
        [](float a, float b, float t) { return a + (b - a) * t; });
}

}  // namespace Tolvyn::UI
