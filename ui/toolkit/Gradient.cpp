/*
 * Sorts colour keys by time and hands the lookup to EvaluateKeys, supplying only the key reader
 * and the colour blend.
 */
#include "ui/toolkit/Gradient.h"

#include "ui/toolkit/KeyedTrack.h"

namespace Tolvyn::UI {

Gradient::Gradient(std::vector<Key> keys) : keys_(std::move(keys)) {
    detail::SortKeys(keys_);
}

// Evaluate(0.25) on the result is three parts `from` and one part `to`.
Gradient Gradient::Fade(const engine::Color& from, const engine::Color& to) {
    return Gradient({{0, from}, {1, to}});
}

engine::Color Gradient::Evaluate(float time) const {
    return detail::EvaluateKeys(
        keys_, time, engine::Color::white(), [](const Key& k) { return k.color; },
        [](const engine::Color& a, const engine::Color& b, float t) { return engine::math::Lerp(a, b, t); });
}

}  // namespace Tolvyn::UI
