/*
 * Resizes a rectangle from its own other axis or from its parent's size, both on enabling and when
 * a setting changes while active.
 */
#include "platform/ui/AspectRatioFitter.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace engine {

void AspectRatioFitter::setAspectMode(AspectMode m) {
    mode_ = m;
    if (isActiveAndEnabled()) UpdateRect();
}

void AspectRatioFitter::setAspectRatio(float r) {
    // Written as a negation so that NaN is refused along with zero and negative ratios, which
    // keeps the division by the ratio valid.
    if (!(r > 0)) return;
    aspectRatio_ = r;
    if (isActiveAndEnabled()) UpdateRect();
}

void AspectRatioFitter::OnEnable() {
    UpdateRect();
}

void AspectRatioFitter::UpdateRect() {
    RectTransform* rt = UI::RectOf(gameObject());
    switch (mode_) {
        case AspectMode::None:
            return;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rt->rect().height * aspectRatio_);
            return;
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rt->rect().width / aspectRatio_);
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            const Rect p = rt->parentRect();
            // Starts at the parent's size and changes one axis. For a 200 by 100 parent and ratio
            // 1, fitting gives 100 by 100 and enveloping gives 200 by 200.
            Vector2 size(p.width, p.height);
            // Fit: limited by the narrower side; envelope: by the wider one.
            const bool heightLimits =
                (p.height * aspectRatio_ < p.width) == (mode_ == AspectMode::FitInParent);
            if (heightLimits)
                size.x = p.height * aspectRatio_;
            else
                size.y = p.width / aspectRatio_;
            rt->setAnchors(Vector2(0, 0), Vector2(1, 1));
            rt->setAnchoredPosition(Vector2(0, 0));
            // With the anchors on the parent's corners, the size is given as a difference from the
            // parent: 100 by 100 in 200 by 100 is (-100, 0).
            rt->setSizeDelta(size - Vector2(p.width, p.height));
            return;
        }
    }
}

}  // namespace engine
