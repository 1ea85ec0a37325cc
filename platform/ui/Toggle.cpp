/*
 * Keeps a switch, its graphic and its group in step. Changes of value go through set, which
 * consults the group before anything is shown or raised. The toggle is registered with its group
 * only while enabled, so a disabled one neither counts for nor is changed by the group's rules.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ToggleGroup.h"

namespace engine {

ToggleGroup* Toggle::group() const {
    return group_.get();
}

void Toggle::setGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get(); old && old != g) old->UnregisterToggle(this);
    group_ = g;
    // An inactive toggle only stores the group; OnEnable registers it later. A toggle that joins
    // while on wins over those already on.
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_ && g->isActiveAndEnabled()) g->NotifyToggleOn(this);
    }
}

Graphic* Toggle::graphic() const {
    return graphic_.get();
}

void Toggle::setGraphic(Graphic* g) {
    graphic_ = g;
    updateGraphic();
}

void Toggle::setIsOn(bool on) {
    set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::set(bool on, bool notify) {
    if (isOn_ == on) return;
    // Written before the group is asked, because AnyTogglesOn counts this toggle too and must see
    // it as off.
    isOn_ = on;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            if (!isOn_) {
                // The last toggle on in a group that must keep one: it stays on, nothing changed.
                isOn_ = true;
                return;
            }
            g->NotifyToggleOn(this, notify);
        }
    }
    updateGraphic();
    if (notify) onValueChanged_.Invoke(isOn_);
}

void Toggle::updateGraphic() {
    if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(this);
        if (isOn_ && g->isActiveAndEnabled()) g->NotifyToggleOn(this);
    }
    updateGraphic();
}

void Toggle::OnDisable() {
    // group_ is kept, so enabling again rejoins the group, at the end of its order.
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

}  // namespace engine
