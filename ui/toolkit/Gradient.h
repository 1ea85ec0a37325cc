#pragma once
// Colours over time given by keys, blended linearly between them and held before the first and
// after the last. A gradient without keys reads white.

#include <vector>

#include "platform/core/Math.h"

namespace Tolvyn::UI {

class Gradient {
public:
    struct Key {
        float time = 0;
        engine::Color color;
    };

    Gradient() = default;
    /// Keys in any order; they are kept sorted by time.
    explicit Gradient(std::vector<Key> keys);
    static Gradient Fade(const engine::Color& from, const engine::Color& to);

    engine::Color Evaluate(float time) const;
    const std::vector<Key>& keys() const { return keys_; }

private:
    std::vector<Key> keys_;
};

}  // namespace Tolvyn::UI
