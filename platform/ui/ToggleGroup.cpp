/*
 * Holds toggles in registration order and enforces the one-on rule among them. Toggle calls in
 * when it is enabled, disabled or switched; the group writes isOn_ directly when it switches
 * toggles off, so Toggle::set cannot refuse. Loops that raise events walk the copy made by
 * toggles(), since a handler may register or unregister toggles meanwhile.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/Toggle.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : toggles_)
        if (Toggle* t = r.get()) out.push_back(t);
    return out;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (!toggle) return;
    for (const auto& r : toggles_)
        if (r.get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Also drops references to toggles that no longer exist.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [&](const Ref<Toggle>& r) { return !r || r.get() == toggle; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    for (Toggle* t : toggles()) {
        if (t == toggle || !t->isOn()) continue;
        // Switching off directly: the group is making room, so the keep-one rule does not apply.
        t->isOn_ = false;
        t->updateGraphic();
        if (notify) t->onValueChanged_.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (Toggle* t : toggles()) {
        if (!t->isOn()) continue;
        // Going through Toggle::set would turn the last one back on when allowSwitchOff is false.
        t->isOn_ = false;
        t->updateGraphic();
        if (notify) t->onValueChanged_.Invoke(false);
    }
}

void ToggleGroup::EnsureValidState() {
    const std::vector<Toggle*> all = toggles();
    if (!allowSwitchOff_ && !AnyTogglesOn() && !all.empty()) {
        all.front()->setIsOn(true);
        // The others were off a moment ago, so this finds work only if a change handler switched
        // one on.
        NotifyToggleOn(all.front());
    }
    const std::vector<Toggle*> on = ActiveToggles();
    // If the first and third toggles are on, the first stays and the third is switched off with
    // its event.
    if (on.size() > 1) NotifyToggleOn(on.front());
}

void ToggleGroup::Start() {
    EnsureValidState();
}
void ToggleGroup::OnEnable() {
    EnsureValidState();
}

}  // namespace engine
