#pragma once
// Base of the drawn interface elements (Image, Text): a colour and whether the element is a
// target of pointer hit-tests. A graphic is drawn, and can be hit, while it is active and under
// an enabled Canvas; its drawn alpha is colour alpha times the effective CanvasGroup alpha.
// Hit-testing ignores alpha: a transparent image with raycastTarget still blocks the pointer.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    /// Sets only the alpha of the colour.
    void setAlpha(float a) { color_.a = a; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    /// Colour alpha times the effective alpha of the canvas groups above.
    float drawnAlpha() const;
    /// The rectangle of this object (added on first use when missing).
    RectTransform* rectTransform() const;
    /// The nearest canvas above (null when the graphic is outside every canvas).
    Canvas* canvas() const;

    /// Hit-test of a screen point against this graphic alone (rectangle; subclasses may narrow
    /// it). Flags and clipping are checked by the caller (UI::Raycast).
    virtual bool Raycast(const Vector2& screenPoint) const;

    void Awake() override;

protected:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
};

}  // namespace engine
