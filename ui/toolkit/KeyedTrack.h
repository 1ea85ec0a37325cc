#pragma once
// Shared body of the keyed curves (AnimationCurve, Gradient): keys sorted by time, blended
// linearly between neighbours and held before the first key and after the last.

#include <algorithm>
#include <vector>

namespace Tolvyn::UI::detail {

template <class Key>
void SortKeys(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

/// `value` reads a key's value, `blend(a, b, t)` mixes two values for t in [0, 1].
template <class Key, class Value, class Read, class Blend>
Value EvaluateKeys(const std::vector<Key>& keys, float time, Value empty, Read value, Blend blend) {
    if (keys.empty()) return empty;
    if (time <= keys.front().time) return value(keys.front());
    if (time >= keys.back().time) return value(keys.back());
    const auto hi =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& b = *hi;
    const Key& a = *(hi - 1);
    const float span = b.time - a.time;
    return span > 0 ? blend(value(a), value(b), (time - a.time) / span) : value(b);
}

}  // namespace Tolvyn::UI::detail
