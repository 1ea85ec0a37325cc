/*
 * Steps one state machine per layer against a shared set of named parameters. LateUpdate picks the
 * clock and AdvanceTime moves the layer's normalised time, raises the events it passed, then looks
 * for a transition whose conditions hold. Rebind, Play and transitions change state through enter,
 * which records the entry, applies the state's active keys and then tells listeners. Layers are
 * stepped in index order over the same parameters, so a trigger consumed by layer 0 is already
 * unset when layer 1 is tested.
 */
#include "platform/ui/Animator.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {
// Whether some cycle's moment `at` (in [0, 1)) lies in (from, to] of a looping state.
bool crossedLooping(float from, float to, float at) {
    // n is the last cycle whose moment is not after `to`, so only that one needs testing against
    // `from`. From 0.9 to 1.2 with `at` 0.1, n is 1 and 1.1 lies inside; with `at` 0.5, n is 0 and
    // 0.5 is too early. A step spanning several cycles still gives a single hit.
    const float n = std::floor(to - at);
    return n + at > from && n + at <= to;
}
}  // namespace

void Animator::setController(std::shared_ptr<AnimatorController> c) {
    controller_ = std::move(c);
    Rebind();
}

void Animator::ensureLayers() {
    const size_t want = controller_ && !controller_->layers.empty() ? controller_->layers.size() : 1;
    // Only grows the list, so running layers keep their state; shrinking happens in Rebind, which
    // clears it first.
    if (layers_.size() < want) layers_.resize(want);
}

void Animator::Rebind() {
    // Drops parameters the controller does not declare as well. Trigger counts and the history are
    // kept, and the default states entered below are added to that history.
    params_.clear();
    layers_.clear();
    if (controller_) {
        for (const auto& p : controller_->parameters) {
            Param& q = params_[p.name];
            q.type = p.type;
            q.f = p.defaultFloat;
            q.i = p.defaultInt;
            // A trigger starts unset even when its declared default is true.
            q.b = p.type == AnimatorParameterType::Trigger ? false : p.defaultBool;
        }
    }
    ensureLayers();
    if (controller_) {
        for (size_t l = 0; l < controller_->layers.size(); ++l) {
            const AnimatorLayer& layer = controller_->layers[l];
            std::string def = layer.defaultState;
            if (def.empty() && !layer.states.empty()) def = layer.states.front().name;
            if (!def.empty()) enter(static_cast<int>(l), def, 0);
        }
    }
}

// Creates the parameter when missing and retypes it to match the setter. The float, int and bool
// slots are separate, so writing one leaves the others as they were.
Animator::Param& Animator::param(const std::string& n, AnimatorParameterType type) {
    Param& p = params_[n];
    p.type = type;
    return p;
}

const Animator::Param* Animator::findParam(const std::string& n) const {
    auto it = params_.find(n);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetBool(const std::string& n, bool v) {
    param(n, AnimatorParameterType::Bool).b = v;
}
bool Animator::GetBool(const std::string& n) const {
    const Param* p = findParam(n);
    return p && p->b;
}
void Animator::SetTrigger(const std::string& n) {
    param(n, AnimatorParameterType::Trigger).b = true;
    // Counts calls rather than pending triggers: consuming or resetting the trigger does not lower
    // it.
    ++triggerCounts_[n];
}
void Animator::ResetTrigger(const std::string& n) {
    param(n, AnimatorParameterType::Trigger).b = false;
}
bool Animator::GetTrigger(const std::string& n) const {
    const Param* p = findParam(n);
    return p && p->type == AnimatorParameterType::Trigger && p->b;
}
int Animator::triggerCount(const std::string& n) const {
    auto it = triggerCounts_.find(n);
    return it == triggerCounts_.end() ? 0 : it->second;
}
void Animator::SetInteger(const std::string& n, int v) {
    param(n, AnimatorParameterType::Int).i = v;
}
int Animator::GetInteger(const std::string& n) const {
    const Param* p = findParam(n);
    return p ? p->i : 0;
}
void Animator::SetFloat(const std::string& n, float v) {
    param(n, AnimatorParameterType::Float).f = v;
}
float Animator::GetFloat(const std::string& n) const {
    const Param* p = findParam(n);
    return p ? p->f : 0.0f;
}
bool Animator::HasParameter(const std::string& n) const {
    return findParam(n) != nullptr;
}

int Animator::layerCount() const {
    return controller_ && !controller_->layers.empty() ? static_cast<int>(controller_->layers.size()) : 1;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    ensureLayers();
    if (controller_ && !controller_->layers.empty()) {
        const auto& layers = controller_->layers;
        if (layer < 0) {
            // The lowest layer with the state wins. When none has it, the layer stays negative and
            // the check below refuses the call.
            for (size_t l = 0; l < layers.size(); ++l)
                if (layers[l].findState(state)) {
                    layer = static_cast<int>(l);
                    break;
                }
        }
        if (layer < 0 || layer >= static_cast<int>(layers.size()) || !layers[layer].findState(state)) {
            Log::Warning("Animator.Play: state '" + state + "' could not be found on '" + name() + "'");
            return;
        }
    } else if (layer < 0) {
        layer = 0;
    } else if (layer >= 1) {
        Log::Warning("Animator.Play: layer " + std::to_string(layer) + " does not exist on '" + name() + "'");
        return;
    }
    // Exact comparison works because the marker is negative infinity, which equals itself and
    // cannot be mistaken for a finite start time.
    if (normalizedTime == kKeepTime) {
        // Leaves without a history entry, active keys or an event, so calling Play each frame with
        // the default time does not restart the state.
        if (layers_[layer].state == state) return;
        normalizedTime = 0;
    }
    enter(layer, state, normalizedTime);
}

void Animator::enter(int layer, const std::string& state, float normalizedTime) {
    ensureLayers();
    layers_[layer].state = state;
    layers_[layer].time = normalizedTime;
    layers_[layer].fresh = true;
    history_.push_back({layer, state, normalizedTime, Time::frameCount()});
    // Runs before the event so that listeners find the objects already switched. A listener may
    // call Play, which comes back through enter.
    applyActiveKeys(layer, state);
    onStateEntered_.Invoke(layer, state);
}

void Animator::applyActiveKeys(int layer, const std::string& state) {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return;
    const AnimatorState* s = controller_->layers[static_cast<size_t>(layer)].findState(state);
    if (!s) return;
    for (const AnimatorActiveKey& key : s->activeKeys) {
        Transform* target = key.path.empty() ? transform() : transform()->Find(key.path);
        if (!target) {
            Log::Warning("Animator: state '" + state + "' of '" + name() + "' names no object '" + key.path +
                         "'");
            // One missing object does not stop the remaining keys from being applied.
            continue;
        }
        target->gameObject()->SetActive(key.active);
    }
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    // An unknown layer gives the default info with an empty name. A state the controller lacks
    // keeps its name and time but reports length 0.
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    info.name = layers_[layer].state;
    info.normalizedTime = layers_[layer].time;
    if (controller_ && layer < static_cast<int>(controller_->layers.size())) {
        if (const AnimatorState* s = controller_->layers[layer].findState(info.name)) {
            info.length = s->length;
            info.loop = s->loop;
        }
    }
    return info;
}

std::string Animator::currentStateName(int layer) const {
    return GetCurrentAnimatorStateInfo(layer).name;
}

bool Animator::conditionHolds(const AnimatorCondition& c) const {
    const Param* p = findParam(c.parameter);
    // An unknown parameter fails every mode, including IfNot and NotEqual.
    if (!p) return false;
    // Non-float parameters compare through their int slot, so an int of 3 is Greater than a
    // threshold of 2.5. If and IfNot read the bool slot whatever the type.
    const float v = p->type == AnimatorParameterType::Float ? p->f : static_cast<float>(p->i);
    switch (c.mode) {
        case AnimatorCondition::Mode::If:
            return p->b;
        case AnimatorCondition::Mode::IfNot:
            return !p->b;
        case AnimatorCondition::Mode::Greater:
            return v > c.threshold;
        case AnimatorCondition::Mode::Less:
            return v < c.threshold;
        case AnimatorCondition::Mode::Equals:
            return v == c.threshold;
        case AnimatorCondition::Mode::NotEqual:
            return v != c.threshold;
    }
    return false;
}

void Animator::AdvanceTime(float dt) {
    ensureLayers();
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerState& ls = layers_[l];
        const AnimatorLayer* layer =
            controller_ && l < controller_->layers.size() ? &controller_->layers[l] : nullptr;
        const AnimatorState* state = layer ? layer->findState(ls.state) : nullptr;
        const float length = state ? state->length : 1.0f;
        const float stateSpeed = state ? state->speed : 1.0f;
        const float from = ls.time;
        // Time is counted in cycles and is not wrapped: 0.5 s at state speed 2 and length 4 adds
        // 0.25, and a looping state runs on past 1. A length of 0 or less adds a whole cycle per
        // call, whatever dt is.
        ls.time += length > 0 ? dt * speed_ * stateSpeed / length : 1.0f;
        // An event exactly at the entry time fires on the first update.
        const float eventFrom = ls.fresh ? from - 1e-6f : from;
        ls.fresh = false;
        if (state) {
            // Events passed in the same step are raised in list order, not in order of their
            // times. Successive steps test adjoining ranges, such as (0, 0.4] and (0.4, 0.8], so a
            // moment on the border fires once.
            for (const auto& e : state->events) {
                const bool hit = state->loop ? crossedLooping(eventFrom, ls.time, e.normalizedTime)
                                             : (e.normalizedTime > eventFrom && e.normalizedTime <= ls.time);
                if (hit) onAnimationEvent_.Invoke(e.function);
            }
        }
        // Without a controller layer the time still advances, but there are no transitions to
        // test.
        if (!layer) continue;
        const AnimatorTransition* fire = nullptr;
        // A transition with neither conditions nor an exit time is never ready. The exit time is
        // compared with the unwrapped time, so 1.5 on a looping state means one and a half cycles
        // after an entry at 0.
        auto ready = [&](const AnimatorTransition& t) {
            if (t.hasExitTime && ls.time < t.exitTime) return false;
            for (const auto& c : t.conditions)
                if (!conditionHolds(c)) return false;
            return !t.conditions.empty() || t.hasExitTime;
        };
        // Any-state transitions are tried before those of the current state, and within each group
        // the first ready one in list order wins.
        for (const auto& t : layer->transitions) {
            if (!t.from.empty()) continue;
            if (t.to == ls.state && !t.canTransitionToSelf) continue;
            if (ready(t)) {
                fire = &t;
                break;
            }
        }
        if (!fire) {
            for (const auto& t : layer->transitions) {
                if (t.from != ls.state) continue;
                if (ready(t)) {
                    fire = &t;
                    break;
                }
            }
        }
        if (!fire) continue;
        // Only the transition that fires consumes triggers, so one that was set but not used stays
        // pending for later steps. The type check leaves plain bools as they are.
        for (const auto& c : fire->conditions) {
            auto it = params_.find(c.parameter);
            if (it != params_.end() && it->second.type == AnimatorParameterType::Trigger)
                it->second.b = false;
        }
        // The copy keeps the name valid while listeners run in enter, even if one of them replaces
        // the controller that owns the transition.
        const std::string to = fire->to;
        enter(static_cast<int>(l), to, 0);
    }
}

void Animator::LateUpdate() {
    // Whichever clock is chosen, AdvanceTime still scales the delta by speed_.
    AdvanceTime(updateMode_ == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

}  // namespace engine
