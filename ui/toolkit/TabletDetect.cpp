/*
 * Judges the device by its screen's shape and physical size together.
 */
#include "ui/toolkit/TabletDetect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"

namespace Tolvyn::UI {

using engine::Screen;

float TabletDetect::DeviceDiagonalSizeInInches() {
    const float dpi = Screen::dpi();
    // Written as a negation so that NaN is rejected too.
    if (!(dpi > 0)) return 0;
    const float w = static_cast<float>(Screen::width()) / dpi;
    const float h = static_cast<float>(Screen::height()) / dpi;
    return std::sqrt(w * w + h * h);
}

bool TabletDetect::IsTablet() {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float shorter = std::min(w, h);
    if (!(shorter > 0)) return false;
    // 2048 x 1536 at 264 dpi has ratio 1.33 and diagonal 9.7, so it passes; an unknown density
    // gives diagonal 0 and fails.
    return std::max(w, h) / shorter < 1.5f && DeviceDiagonalSizeInInches() > 6.5f;
}

}  // namespace Tolvyn::UI
