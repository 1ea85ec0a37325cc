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
// The base FixedUpdate/Update/LateUpdate do nothing and, once called, tell the engine that the
// component has no such callback, so the frame skips it from then on: overrides must not call
// these base versions.

#include <functional>
#include <string>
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
    virtual void FixedUpdate() { skipCallbacks_ |= kNoFixedUpdate; }
    virtual void Update() { skipCallbacks_ |= kNoUpdate; }
    virtual void LateUpdate() { skipCallbacks_ |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

    bool started() const { return started_; }
    bool awakened() const { return awakened_; }
    bool destroyPending() const { return destroyPending_; }

    // Frame callbacks a component was found not to have (see the base FixedUpdate/Update/LateUpdate).
    static constexpr unsigned char kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
    unsigned char skippedCallbacks() const { return skipCallbacks_; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awakened_ = false;
    bool started_ = false;
    bool destroyPending_ = false;
    bool destroyed_ = false;
    unsigned char skipCallbacks_ = 0;
};

}  // namespace engine

#include "platform/core/GameObject.h"

namespace engine {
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
