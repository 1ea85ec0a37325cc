/*
 * Tests a screen point against the rectangle of the mask's own object, edges included.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace engine {

bool RectMask2D::Contains(const Vector2& screenPoint) const {
    return UI::RectOf(gameObject())->ContainsScreenPoint(screenPoint);
}

}  // namespace engine
