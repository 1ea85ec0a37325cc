#pragma once
// A push button: a click (pointer press and release on it) raises onClick while interactable.
// While a pointer holds it down the button is `held()`; onHeldChanged tells when that starts and
// ends (a press that turns into a drag, or a release anywhere, ends it), so a look can follow it.

#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Button : public Selectable,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    Event<>& onClick() { return onClick_; }
    /// A click from code: raises onClick when interactable; returns whether it did.
    bool Press();
    bool held() const { return held_; }
    Event<bool>& onHeldChanged() { return onHeldChanged_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnDisable() override;

private:
    void setHeld(bool on);

    Event<> onClick_;
    Event<bool> onHeldChanged_;
    bool held_ = false;
};

}  // namespace engine
