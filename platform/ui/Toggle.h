#pragma once
// An on/off switch. Setting isOn to a new value raises onValueChanged(isOn) (even while the
// toggle is inactive); a click flips it while interactable.
//
// In a group (active and enabled, and the toggle active and enabled): switching one on switches
// the others off first, each raising its own onValueChanged(false), then raises this one's
// onValueChanged(true). Without allowSwitchOff the last toggle that is on cannot be switched
// off (the value stays on and no event is raised).
// `graphic` (the check mark) is shown exactly while the toggle is on.

#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    /// Sets the value without raising onValueChanged (the group is still kept valid).
    void SetIsOnWithoutNotify(bool on);
    Event<bool>& onValueChanged() { return onValueChanged_; }

    ToggleGroup* group() const;
    /// Joins a group (null: leaves it).
    void setGroup(ToggleGroup* g);
    Graphic* graphic() const;
    void setGraphic(Graphic* g);

    void OnPointerClick(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void updateGraphic();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;
    Event<bool> onValueChanged_;
};

}  // namespace engine
