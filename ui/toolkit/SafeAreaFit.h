#pragma once
// Keeps a panel inside the screen's safe area and announces resolution and orientation changes.
//
// At creation the panel's anchors are set to the safe area in fractions of the pixel rectangle
// of the nearest canvas above it (offsets are left as they are; panels that fit the safe area
// keep zero offsets). Every frame the screen is compared with the values recorded by the first
// SafeAreaFit of the running engine: a new orientation (on mobile platforms) or a new width or
// height is recorded and raises OnResolutionOrOrientationChanged once, whichever SafeAreaFit
// sees it first; a new safe area alone is recorded and raises nothing. Listeners decide whether
// to call ApplySafeArea again.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Rect.h"
#include "platform/core/Screen.h"

namespace engine {
class RectTransform;
}

namespace Tolvyn::UI {

class SafeAreaFit : public engine::Component {
public:
    /// The screen as last recorded, shared by every SafeAreaFit of the running engine.
    struct ScreenRecord {
        engine::ScreenOrientation lastOrientation = engine::ScreenOrientation::Portrait;
        int lastResolution[2] = {0, 0};
        engine::Rect lastSafeArea;
        bool screenChangeVarsInitialized = false;
    };

    /// Raised (no arguments) when the resolution or, on mobile platforms, the orientation changed.
    static inline engine::Event<> OnResolutionOrOrientationChanged;
    static ScreenRecord& screenRecord();

    /// Anchors the panel to the screen's current safe area.
    void ApplySafeArea();

    void Awake() override;
    void Update() override;

    /// The panel (the rectangle of this object).
    engine::Ref<engine::RectTransform> rectTransform;
};

}  // namespace Tolvyn::UI
