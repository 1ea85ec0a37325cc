/*
 * Fits the rectangle to the sprite, or the sprite inside the rectangle, and keeps the fill
 * fraction in range.
 */
#include "platform/ui/Image.h"

#include "platform/ui/RectTransform.h"

namespace engine {

void Image::setFillAmount(float f) {
    fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f);
}

void Image::SetNativeSize() {
    if (!sprite_) return;
    RectTransform* rt = rectTransform();
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite_->rect.width);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite_->rect.height);
}

Rect Image::drawnRect() const {
    const Rect r = rectTransform()->rect();
    if (!preserveAspect_ || !sprite_ || sprite_->aspect() <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteAspect = sprite_->aspect();
    const float rectAspect = r.width / r.height;
    Rect out = r;
    // A sprite wider in proportion than the rectangle keeps the full width and loses height:
    // aspect 2 in a 100 by 100 rectangle covers 100 by 50, and a pivot of 0.5 shifts y by 25.
    if (spriteAspect > rectAspect) {
        out.height = r.width / spriteAspect;
        out.y = r.y + (r.height - out.height) * rectTransform()->pivot().y;
    } else {
        out.width = r.height * spriteAspect;
        out.x = r.x + (r.width - out.width) * rectTransform()->pivot().x;
    }
    return out;
}

}  // namespace engine
