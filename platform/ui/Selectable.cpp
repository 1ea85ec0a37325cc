/*
 * Answers whether a control may react and which graphic shows its state, working both out on each
 * call without storing the result.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace engine {

bool Selectable::IsInteractable() const {
    // Canvas groups are consulted last, after the cheaper checks.
    return interactable_ && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(gameObject());
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = targetGraphic_.get()) return g;
    return GetComponent<Graphic>();
}

}  // namespace engine

namespace engine {
void Selectable::setTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
}
}  // namespace engine
