#pragma once
// Makes its toggles exclusive: at most one on; without allowSwitchOff exactly one on once the
// group has started (the first registered toggle is switched on if none is).

#include <vector>

#include "platform/core/Component.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void setAllowSwitchOff(bool on) { allowSwitchOff_ = on; }

    /// Switches every other toggle of the group off (each raising its change event unless
    /// `notify` is false).
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    bool AnyTogglesOn() const;
    /// The toggles that are on, in registration order.
    std::vector<Toggle*> ActiveToggles() const;
    /// The first toggle that is on (null if none).
    Toggle* GetFirstActiveToggle() const;
    /// Switches all toggles off (allowed whatever allowSwitchOff says).
    void SetAllTogglesOff(bool notify = true);
    /// Registered toggles that still exist, in registration order.
    std::vector<Toggle*> toggles() const;
    /// Without allowSwitchOff and with none on, switches the first toggle on; with more than one
    /// on, keeps the first and switches the others off.
    void EnsureValidState();

    void Start() override;
    void OnEnable() override;

private:
    bool allowSwitchOff_ = false;
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
