/*
 * Turns pointer events into clicks and a held flag; starting a hold needs an interactable button,
 * ending one does not.
 */
#include "platform/ui/Button.h"

namespace engine {

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick_.Invoke();
    return true;
}

void Button::setHeld(bool on) {
    if (held_ == on) return;
    // Stored before the event so that listeners reading held() see the new value.
    held_ = on;
    onHeldChanged_.Invoke(on);
}

void Button::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) setHeld(true);
}

void Button::OnPointerUp(const PointerEventData&) {
    setHeld(false);
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::OnDisable() {
    setHeld(false);
}

}  // namespace engine
