/*
 * Puts the canvas scaler into one of two modes, by device check at creation or by direct call;
 * without a scaler the mode calls do nothing.
 */
#include "ui/toolkit/CanvasScaleChange.h"

#include "platform/core/Engine.h"
#include "platform/ui/CanvasScaler.h"
#include "ui/toolkit/TabletDetect.h"

namespace Tolvyn::UI {

using engine::CanvasScaler;

void CanvasScaleChange::Awake() {
    // Must come before TabletCheck, which acts through this reference.
    scaler = GetComponent<CanvasScaler>();
    if (auto_) TabletCheck();
    // Only a root object can be kept; a nested canvas lives and dies with its parent.
    if (!transform()->parent()) engine::DontDestroyOnLoad(gameObject());
}

void CanvasScaleChange::TabletCheck() {
    if (TabletDetect::IsTablet())
        SetToTabletView();
    else
        SetToDefault();
}

void CanvasScaleChange::SetToTabletView() {
    SetToTabletView(value);
}

void CanvasScaleChange::SetToTabletView(float custom) {
    CanvasScaler* s = scaler.get();
    if (!s) return;
    s->setUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    s->setScaleFactor(custom);
}

// Leaves the scale factor as it was; only the mode changes, so SetToTabletView sets both again.
void CanvasScaleChange::SetToDefault() {
    if (CanvasScaler* s = scaler.get()) s->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
}

}  // namespace Tolvyn::UI
