#pragma once
// A curve of values over time given by keys, linear between them and held constant before the
// first key and after the last. A curve without keys reads 0.

#include <vector>

namespace Tolvyn::UI {

class AnimationCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
    };

    AnimationCurve() = default;
    /// Keys in any order; they are kept sorted by time.
    explicit AnimationCurve(std::vector<Key> keys);
    static AnimationCurve Constant(float value);
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    float Evaluate(float time) const;
    const std::vector<Key>& keys() const { return keys_; }
    void AddKey(float time, float value);

private:
    std::vector<Key> keys_;
};

}  // namespace Tolvyn::UI
