#pragma once
// Clips the graphics below it to its rectangle: they are drawn, and hit, only inside it
// (a scroll view's viewport carries one, so rows scrolled out of view cannot be clicked).

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class RectMask2D : public Component {
public:
    /// Whether a screen point is inside the mask's rectangle.
    bool Contains(const Vector2& screenPoint) const;
};

}  // namespace engine
