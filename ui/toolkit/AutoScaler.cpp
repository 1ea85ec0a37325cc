/*
 * Turns the shape of the screen or its safe area into one uniform x and y scale at start; a later
 * resize needs another call to SetRequiredScale.
 */
#include "ui/toolkit/AutoScaler.h"

#include <algorithm>

#include "platform/core/Rect.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"

namespace Tolvyn::UI {

using engine::Screen;

namespace {
float widthOverHeight(const engine::Vector2& r) {
    return r.y != 0 ? r.x / r.y : 0.0f;
}
}  // namespace

void AutoScaler::Start() {
    SetRequiredScale();
}

void AutoScaler::SetRequiredScale() {
    const engine::Rect area = FitWithSafeArea ? Screen::safeArea()
                                              : engine::Rect(0, 0, static_cast<float>(Screen::width()),
                                                             static_cast<float>(Screen::height()));
    currentRatio = area.width != 0 ? area.height / area.width : 0.0f;
    minRatio = widthOverHeight(minResolution);
    maxRatio = widthOverHeight(maxResolution);
    // With the default resolutions, a 1080 x 2400 area has ratio 2.222, so t = (2.222 - 1.778) /
    // 0.593 = 0.75; scales 1 and 0.8 then give 0.85.
    const float t = maxRatio != minRatio ? (currentRatio - minRatio) / (maxRatio - minRatio) : 0.0f;
    // The bounds are ordered here because minScale may be the larger one.
    const float s = engine::math::Clamp(minScale + (maxScale - minScale) * t, std::min(minScale, maxScale),
                                        std::max(minScale, maxScale));
    transform()->setLocalScale({s, s, 1});
}

}  // namespace Tolvyn::UI
