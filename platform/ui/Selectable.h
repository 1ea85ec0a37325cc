#pragma once
// Base of the interface elements a user operates (Button, Toggle, Slider, InputField).
// A selectable acts on the pointer only when IsInteractable(): its own flag, the effective
// interactable of the canvas groups above it, and active and enabled. A selectable that is not
// interactable still takes the pointer event (and ignores it): it does not pass it upward.

#include "platform/core/Component.h"

namespace engine {

class Graphic;

class Selectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    /// Own flag, canvas groups above, active and enabled.
    bool IsInteractable() const;
    /// The graphic that shows the state: while the selectable is not interactable, UI::DrawList
    /// multiplies its alpha by disabledAlpha (for a target graphic on the same object).
    /// Defaults to a Graphic on the same object.
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* g);
    float disabledAlpha() const { return disabledAlpha_; }
    void setDisabledAlpha(float a) { disabledAlpha_ = a; }

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    float disabledAlpha_ = 0.5f;
};

}  // namespace engine
