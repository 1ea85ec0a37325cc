#pragma once
// A picture or a plain colour filling the rectangle. Filled images show fillAmount of the
// picture (the renderer clips by fillMethod/fillOrigin); preserveAspect keeps the sprite's
// aspect inside the rectangle (drawnRect gives the part actually covered).
// Hit-testing uses the whole rectangle.

#include <memory>

#include "platform/core/Rect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    float fillAmount() const { return fillAmount_; }
    /// Clamped to [0, 1].
    void setFillAmount(float f);
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    /// Start of the fill: for Horizontal 0 left / 1 right, for Vertical 0 bottom / 1 top, for
    /// radial fills the corner or edge index.
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int o) { fillOrigin_ = o; }
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool on) { fillClockwise_ = on; }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on) { preserveAspect_ = on; }

    /// Sets the rectangle's size to the sprite's size in pixels (nothing without a sprite).
    void SetNativeSize();
    /// The part of the local rectangle the picture covers: the whole rectangle, or with
    /// preserveAspect the largest rectangle of the sprite's aspect inside it, placed by
    /// the rectangle's pivot (centred for the default pivot).
    Rect drawnRect() const;

private:
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    float fillAmount_ = 1;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

}  // namespace engine
