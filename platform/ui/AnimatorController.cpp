/*
 * Fills and searches the controller's data by name. The builder calls depend on their order,
 * because SetsActive attaches to the state added last on layer 0.
 */
#include "platform/ui/AnimatorController.h"

namespace engine {

// With duplicate names the first one wins. The pointer goes into the states vector, so adding a
// state may invalidate it.
const AnimatorState* AnimatorLayer::findState(const std::string& n) const {
    for (const auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

AnimatorController& AnimatorController::AddParameter(const std::string& n, AnimatorParameterType type) {
    AnimatorParameter p;
    p.name = n;
    p.type = type;
    parameters.push_back(p);
    return *this;
}

AnimatorController& AnimatorController::AddState(const std::string& n, float length, bool loop) {
    if (layers.empty()) layers.emplace_back();
    AnimatorState s;
    s.name = n;
    s.length = length;
    s.loop = loop;
    layers[0].states.push_back(s);
    return *this;
}

AnimatorController& AnimatorController::SetsActive(const std::string& path, bool active) {
    // Called before any state exists, this does nothing and still returns the controller for
    // chaining.
    if (!layers.empty() && !layers[0].states.empty())
        layers[0].states.back().activeKeys.push_back({path, active});
    return *this;
}

AnimatorController& AnimatorController::AddTransition(AnimatorTransition t) {
    if (layers.empty()) layers.emplace_back();
    layers[0].transitions.push_back(std::move(t));
    return *this;
}

const AnimatorParameter* AnimatorController::findParameter(const std::string& n) const {
    for (const auto& p : parameters)
        if (p.name == n) return &p;
    return nullptr;
}

}  // namespace engine
