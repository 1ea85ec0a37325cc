/*
 * Turns the scaler's settings and a screen size into one scale factor; only ScaleWithScreenSize
 * uses the size.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(float w, float h) const {
    float f = 1;
    switch (mode_) {
        case ScaleMode::ConstantPixelSize:
            f = scaleFactor_;
            break;
        case ScaleMode::ConstantPhysicalSize: {
            const float dpi = Screen::dpi();
            f = dpi > 0 ? dpi / 96.0f : 1.0f;
            break;
        }
        case ScaleMode::ScaleWithScreenSize: {
            const float rw = referenceResolution_.x, rh = referenceResolution_.y;
            if (rw <= 0 || rh <= 0 || w <= 0 || h <= 0) return 1;
            switch (matchMode_) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    const float lw = std::log2(w / rw);
                    const float lh = std::log2(h / rh);
                    // Interpolating logarithms lets opposite ratios cancel: with a width ratio of
                    // 2, a height ratio of 0.5 and match_ 0.5, the logs 1 and -1 meet at 0 and the
                    // factor is 1, where a plain average gives 1.25.
                    f = std::exp2(lw + (lh - lw) * match_);
                    break;
                }
                case ScreenMatchMode::Expand:
                    f = std::min(w / rw, h / rh);
                    break;
                case ScreenMatchMode::Shrink:
                    f = std::max(w / rw, h / rh);
                    break;
            }
            break;
        }
    }
    // Replaces a zero, negative, infinite or NaN factor by 1, for instance when scaleFactor_ is 0.
    return (f > 0 && std::isfinite(f)) ? f : 1.0f;
}

float CanvasScaler::ComputeScaleFactor() const {
    return ComputeScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

}  // namespace engine
