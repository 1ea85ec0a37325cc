#pragma once
// Switches the canvas scaler of its object between scaling with the screen size (the default)
// and a constant pixel size with a fixed factor for tablets.
//
// At creation it takes the scaler and, with auto_ set, decides at once: tablet view on a tablet
// (TabletDetect), else the default. A root object carrying it survives scene loads.

#include "platform/core/Component.h"

namespace engine {
class CanvasScaler;
}

namespace Tolvyn::UI {

class CanvasScaleChange : public engine::Component {
public:
    /// The canvas scaler of this object.
    engine::Ref<engine::CanvasScaler> scaler;
    /// Scale factor of the tablet view.
    float value = 1;
    /// Decide at creation (the setting is named `auto` on screen templates).
    bool auto_ = false;

    /// Tablet: SetToTabletView(); otherwise SetToDefault().
    void TabletCheck();
    /// Constant pixel size with the factor `value`.
    void SetToTabletView();
    /// Constant pixel size with the factor `custom`.
    void SetToTabletView(float custom);
    /// Scale with the screen size.
    void SetToDefault();

    void Awake() override;
};

}  // namespace Tolvyn::UI
