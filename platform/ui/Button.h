#pragma once
// A push button: a click (pointer press and release on it) raises onClick while interactable.

#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<>& onClick() { return onClick_; }
    /// A click from code: raises onClick when interactable; returns whether it did.
    bool Press();

    void OnPointerClick(const PointerEventData& e) override;

private:
    Event<> onClick_;
};

}  // namespace engine
