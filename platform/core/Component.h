#pragma once
// Base class of all behaviour attached to a GameObject.
//
// Contract (all callbacks run on the one game thread, called by the engine's frame):
// - Awake: once, when the component is created on an active object (or when its object first
//   becomes active). Inside a scene build or a prefab instantiation, Awake runs after the
//   builder has returned, so it sees the settings the builder gave.
// - OnEnable / OnDisable: each time the component becomes active / inactive (enabled and its
//   object active in the hierarchy). OnDisable also precedes OnDestroy.
// - Start: once, before the component's first Update (in the frame's start step).
// - FixedUpdate: once per fixed step (0.02 s of game time by default; none at time scale 0).
// - Update / LateUpdate: once per frame while active.
// - OnCollisionEnter / OnTriggerEnter: after the physics step in which the touch began.
// - OnApplicationPause(paused) / OnApplicationQuit: when the application is sent to the
//   background or back, and when it quits.
// - OnDestroy: once, at the end of the frame in which Destroy was called (children first).
// Exceptions thrown from any callback are logged and dropped; they never leave the frame loop.
//
// Order within a frame step. The per-component passes (Start, FixedUpdate, Update, LateUpdate)
// call components by ascending execution order, and components of the same order in the order
// they were created. A class sets its order with `static constexpr int kExecutionOrder = N;`
// (subclasses inherit it; the default is 0). Orders in use: driver input sources -200, car
// controllers -100, game logic 0, camera rigs and followers 100. So a car controller always sees
// this frame's driver input, and a camera always follows the car's pose of this frame.
//
// AddComponent<T> finds out at compile time which of FixedUpdate, Update and LateUpdate T
// overrides; a component is called only in the passes it has a callback for. An override may
// call its base class's version (the base versions of Component do nothing).
//
// Rules the engine checks (a misuse is logged as an error and the call is refused):
// - DestroyImmediate is not used inside a callback of the object being destroyed (or of one of
//   its children): use Destroy, which takes effect at the end of the frame.
// - Engine::loadSceneNow, Engine::Frame and Engine::step are called outside the frame only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Engine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Routines (see Routine.h for their contract).
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine handle);
    void StopAllCoroutines();

    // Deferred calls on game time. They are cancelled when the component is destroyed.
    void Invoke(const std::string& name, std::function<void()> fn, double delaySeconds);
    void Invoke(std::function<void()> fn, double delaySeconds) {
        Invoke(std::string(), std::move(fn), delaySeconds);
    }
    void InvokeRepeating(const std::string& name, std::function<void()> fn, double delaySeconds, double rate);
    void CancelInvoke();
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;
    bool IsInvoking() const;

    // Engine callbacks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

    bool started() const { return started_; }
    bool awakened() const { return awakened_; }
    bool destroyPending() const { return destroyPending_; }

    /// Position in the per-component passes of a frame step (see the header comment).
    static constexpr int kExecutionOrder = 0;
    int executionOrder() const { return executionOrder_; }

    // The frame callbacks a component's class overrides (found by AddComponent<T>).
    static constexpr unsigned char kHasFixedUpdate = 1, kHasUpdate = 2, kHasLateUpdate = 4;
    unsigned char frameCallbacks() const { return frameCallbacks_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awakened_ = false;
    bool started_ = false;
    bool destroyPending_ = false;
    bool destroyed_ = false;
    unsigned char frameCallbacks_ = 0;
    int executionOrder_ = 0;
    uint64_t creationSeq_ = 0;                  // order of creation, for ties in the passes
    size_t listIndex_ = 0;                      // slot in the engine's list of components
    detail::RoutineState* routines_ = nullptr;  // routines this component started (a list)
    detail::DeferredCall* invokes_ = nullptr;   // deferred calls not yet run or cancelled (a list)
};

namespace detail {
/// Which frame callbacks T overrides: a member function pointer to T's FixedUpdate names the
/// class that declares the nearest one, so it is Component's exactly when no class in between
/// overrides it. An override that is not accessible from here counts as an override.
template <class T>
consteval unsigned char frameCallbacksOf() {
    using Callback = void (Component::*)();
    unsigned char mask = 0;
    if constexpr (requires { &T::FixedUpdate; }) {
        if (!std::is_same_v<decltype(&T::FixedUpdate), Callback>) mask |= Component::kHasFixedUpdate;
    } else {
        mask |= Component::kHasFixedUpdate;
    }
    if constexpr (requires { &T::Update; }) {
        if (!std::is_same_v<decltype(&T::Update), Callback>) mask |= Component::kHasUpdate;
    } else {
        mask |= Component::kHasUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if (!std::is_same_v<decltype(&T::LateUpdate), Callback>) mask |= Component::kHasLateUpdate;
    } else {
        mask |= Component::kHasLateUpdate;
    }
    return mask;
}
}  // namespace detail

}  // namespace engine

#include "platform/core/GameObject.h"

namespace engine {
inline Transform* Component::transform() const {
    return gameObject_->transform();
}
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool inc) const {
    return gameObject_->GetComponentInChildren<T>(inc);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return gameObject_->GetComponentsInChildren<T>(inc);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
}  // namespace engine
