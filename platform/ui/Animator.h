#pragma once
// Runs an AnimatorController: parameters (bool, trigger, int, float), the current state of each
// layer and its normalised time (0 at entry, 1 at the end of one cycle). Once per frame, in
// LateUpdate (after Update and the routines, so values set this frame count), the animator
// advances time (game time, or real time with UnscaledTime) and takes at most one transition
// per layer. A disabled animator stands still.
//
// Entering a state switches on and off the objects its active keys name (a panel a state shows,
// the one it hides), so the show and hide driven by triggers and states reach the screen.
//
// Without a controller the animator still records parameters, and Play sets the current state
// by name, so logic that drives an animator can be checked in tests: every value and every
// state entered is kept and readable.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/AnimatorController.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
public:
    enum class UpdateMode { Normal, UnscaledTime };
    /// Default of Play's normalizedTime: restart a state only when it is not the one playing.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    /// Sets the controller and resets parameters and states to its defaults.
    void setController(std::shared_ptr<AnimatorController> c);
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    UpdateMode updateMode() const { return updateMode_; }
    void setUpdateMode(UpdateMode m) { updateMode_ = m; }

    void SetBool(const std::string& name, bool v);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// Whether a trigger is set and not yet consumed.
    bool GetTrigger(const std::string& name) const;
    void SetInteger(const std::string& name, int v);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const;
    /// Number of times SetTrigger was called for this name.
    int triggerCount(const std::string& name) const;

    /// Enters `state` on `layer` (-1: the first layer that has it) at `normalizedTime`; with
    /// kKeepTime a state already playing continues and another one starts at 0. A state the
    /// controller does not have is refused with a warning.
    void Play(const std::string& state, int layer = -1, float normalizedTime = kKeepTime);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    std::string currentStateName(int layer = 0) const;
    int layerCount() const;

    struct StateEntry {
        int layer;
        std::string state;
        float normalizedTime;  // where it was entered
        int64_t frame;
    };
    /// Every state entered (by Play or a transition), oldest first.
    const std::vector<StateEntry>& history() const { return history_; }
    void ClearHistory() { history_.clear(); }

    /// Parameters back to their defaults, each layer to its default state.
    void Rebind();
    /// Advances by `dt` seconds (what LateUpdate does with the frame time).
    void AdvanceTime(float dt);

    /// Raised with the function name of a state event whose time has passed.
    Event<const std::string&>& onAnimationEvent() { return onAnimationEvent_; }
    /// Raised with (layer, state) whenever a state is entered.
    Event<int, const std::string&>& onStateEntered() { return onStateEntered_; }

    void LateUpdate() override;

private:
    struct Param {
        AnimatorParameterType type = AnimatorParameterType::Bool;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerState {
        std::string state;
        float time = 0;      // normalised
        bool fresh = false;  // entered since the last advance
    };
    Param& param(const std::string& name, AnimatorParameterType type);
    const Param* findParam(const std::string& name) const;
    bool conditionHolds(const AnimatorCondition& c) const;
    void enter(int layer, const std::string& state, float normalizedTime);
    void applyActiveKeys(int layer, const std::string& state);
    void ensureLayers();

    std::shared_ptr<AnimatorController> controller_;
    float speed_ = 1;
    UpdateMode updateMode_ = UpdateMode::Normal;
    std::unordered_map<std::string, Param> params_;
    std::unordered_map<std::string, int> triggerCounts_;
    std::vector<LayerState> layers_;
    std::vector<StateEntry> history_;
    Event<const std::string&> onAnimationEvent_;
    Event<int, const std::string&> onStateEntered_;
};

}  // namespace engine
