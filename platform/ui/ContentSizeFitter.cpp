/*
 * Resizes the object's own rectangle to its measured minimum or preferred size on each constrained
 * axis.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace engine {

void ContentSizeFitter::SetLayout() {
    RectTransform* rt = UI::RectOf(gameObject());
    const FitMode modes[2] = {horizontalFit, verticalFit};
    for (int axis = 0; axis < 2; ++axis) {
        if (modes[axis] == FitMode::Unconstrained) continue;
        // Measured inside the loop, so the vertical pass runs after the new width is set, which
        // matters where height depends on width.
        const LayoutSizes s = LayoutUtility::GetSizes(rt, axis);
        const float size = modes[axis] == FitMode::MinSize ? s.min : s.preferred;
        rt->SetSizeWithCurrentAnchors(
            axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
    }
}

}  // namespace engine
