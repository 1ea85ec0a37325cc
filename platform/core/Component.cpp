/*
 * Forwards a component's calls to whatever holds the state: its GameObject answers for name and
 * tag, while the current Engine switches enabling and runs routines and deferred calls through its
 * scheduler. The component must be attached to an object, and the engine-side calls need a current
 * Engine.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/RoutineScheduler.h"

namespace engine {

const std::string& Component::name() const {
    return gameObject_->name();
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::CompareTag(const std::string& t) const {
    return gameObject_->CompareTag(t);
}

void Component::setEnabled(bool on) {
    Engine::current()->setComponentEnabled(this, on);
}

Coroutine Component::StartCoroutine(Routine routine) {
    if (!gameObject_->activeInHierarchy() || destroyed_) return {};  // an inactive object runs no routines
    return Engine::current()->routines().start(this, std::move(routine));
}

void Component::StopCoroutine(Coroutine handle) {
    Engine::current()->routines().stop(handle);
}
void Component::StopAllCoroutines() {
    Engine::current()->routines().stopAllOf(this);
}

void Component::Invoke(const std::string& name, std::function<void()> fn, double delay) {
    Engine* e = Engine::current();
    // The delay becomes an absolute due time on the scaled game clock, which stands still at time
    // scale 0: called at 12.0 with a delay of 1.5, the call is due at 13.5. The final 0 is the
    // repeat rate of a one-off call.
    e->routines().invoke(this, name, std::move(fn), e->time().time + delay, 0);
}

void Component::InvokeRepeating(const std::string& name, std::function<void()> fn, double delay,
                                double rate) {
    Engine* e = Engine::current();
    e->routines().invoke(this, name, std::move(fn), e->time().time + delay, rate);
}

void Component::CancelInvoke() {
    Engine::current()->routines().cancelInvoke(this);
}
void Component::CancelInvoke(const std::string& name) {
    Engine::current()->routines().cancelInvoke(this, name);
}
bool Component::IsInvoking(const std::string& name) const {
    return Engine::current()->routines().isInvoking(this, name);
}
bool Component::IsInvoking() const {
    return Engine::current()->routines().isInvoking(this);
}

}  // namespace engine
