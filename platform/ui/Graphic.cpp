/*
 * Resolves a drawn element's alpha, rectangle and canvas from its object at each call, without
 * caching.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace engine {

// Called for its side effect: a missing rectangle is added now rather than at first use.
void Graphic::Awake() {
    UI::RectOf(gameObject());
}

float Graphic::drawnAlpha() const {
    return color_.a * CanvasGroup::EffectiveAlpha(gameObject());
}

RectTransform* Graphic::rectTransform() const {
    return UI::RectOf(gameObject());
}

Canvas* Graphic::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

bool Graphic::Raycast(const Vector2& screenPoint) const {
    return rectTransform()->ContainsScreenPoint(screenPoint);
}

}  // namespace engine
