#pragma once
// The state machine an Animator runs: parameters with defaults, and per layer a set of states
// (length in seconds, looping, speed, timed events) and transitions. A transition leaves its
// `from` state (empty: any state) for `to` when all its conditions hold and, with an exit time,
// once the state's normalised time reaches it. The triggers a transition tests are consumed
// when it fires. Controllers are shared assets built by scene and prefab builders.

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    Mode mode = Mode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    /// For any-state transitions: may re-enter the state that is playing.
    bool canTransitionToSelf = true;
};

/// A named moment of a state; the animator raises onAnimationEvent(function) when the state's
/// normalised time passes `normalizedTime`.
struct AnimatorStateEvent {
    float normalizedTime = 0;
    std::string function;
};

/// An object the state switches on or off when it is entered: `path` names a descendant of
/// the animator's object (as Transform::Find takes it; empty: the object itself).
struct AnimatorActiveKey {
    std::string path;
    bool active = true;
};

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds of one cycle
    bool loop = false;
    float speed = 1;
    std::vector<AnimatorStateEvent> events;
    /// Applied in order each time the state is entered (panels a state shows or hides).
    std::vector<AnimatorActiveKey> activeKeys;
};

struct AnimatorLayer {
    std::string name = "Base Layer";
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    const AnimatorState* findState(const std::string& name) const;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    /// Builder helpers on layer 0 (created when missing). Return *this for chaining.
    AnimatorController& AddParameter(const std::string& name, AnimatorParameterType type);
    AnimatorController& AddState(const std::string& name, float length = 1, bool loop = false);
    /// Adds to the last state added: entering it switches `path` on or off.
    AnimatorController& SetsActive(const std::string& path, bool active);
    AnimatorController& AddTransition(AnimatorTransition t);
    const AnimatorParameter* findParameter(const std::string& name) const;
};

}  // namespace engine
