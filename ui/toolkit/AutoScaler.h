#pragma once
// Scales an element between two sizes by the screen's aspect ratio, once, when it starts.
//
// currentRatio is height / width of the screen (or of its safe area with FitWithSafeArea), while
// minRatio and maxRatio are width / height of minResolution and maxResolution; the scale
// minScale + (maxScale - minScale) x (currentRatio - minRatio) / (maxRatio - minRatio), clamped
// between the two scales, becomes the element's local scale (s, s, 1). Equal ratios give minScale.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Tolvyn::UI {

class AutoScaler : public engine::Component {
public:
    float minScale = 1;
    float maxScale = 1;
    /// Width and height of the two reference resolutions.
    engine::Vector2 minResolution{1920, 1080};
    engine::Vector2 maxResolution{2560, 1080};
    bool FitWithSafeArea = false;

    // Computed by SetRequiredScale.
    float minRatio = 0;
    float maxRatio = 0;
    float currentRatio = 0;

    /// Computes the ratios and applies the scale.
    void SetRequiredScale();

    void Start() override;
};

}  // namespace Tolvyn::UI
