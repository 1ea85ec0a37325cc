/*
 * Covers what a game object needs the running engine or its Transform for: creation, taking
 * ownership of components, switching activity and searching by name or tag. Create hands over to
 * the current engine, while attach stores a component here before registering it there. The
 * searches walk the engine's object list in order and see only objects active in the hierarchy.
 */
#include "platform/core/GameObject.h"

#include <stdexcept>

#include "platform/core/Engine.h"

namespace engine {

namespace detail {
// These helpers let the header's templates walk the hierarchy while Transform is only
// forward-declared there.
const std::vector<Transform*>& childrenOf(const GameObject& go) {
    return go.transform()->children();
}
GameObject* objectOf(const Transform* t) {
    return t->gameObject();
}
const Transform* parentOf(const Transform* t) {
    return t->parent();
}
}  // namespace detail

GameObject::GameObject(std::string name, int sceneHandle)
    : name_(std::move(name)), sceneHandle_(sceneHandle) {}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    Engine* e = Engine::current();
    if (!e) throw std::logic_error("GameObject::Create: no engine is running");
    return e->createObject(name, parent);
}

void GameObject::attach(std::unique_ptr<Component> c, int executionOrder, unsigned char frameCallbacks) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->executionOrder_ = executionOrder;
    raw->frameCallbacks_ = frameCallbacks;
    components_.push_back(std::move(c));
    // A remembered lookup may say that no such component exists, so the answers are dropped before
    // anyone can ask for the new one.
    forgetLookups();
    Transform::bumpHierarchy();
    if (destroyPending_) raw->destroyPending_ = true;
    // The object's own Transform is recognised by pointer, so transform_ must already be set when
    // it is attached.
    if (raw == transform_) {
        // A Transform has no callbacks: it stays out of the frame's lists.
        raw->awakened_ = raw->started_ = true;
        raw->activeAndEnabled_ = activeInHierarchy_;
        return;
    }
    Engine::current()->registerComponent(raw);
}

bool GameObject::isDestroyed(const Component* c) {
    return c->destroyed_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Engine::current()->refreshActive(this);
}

// The root's value answers for the whole tree; a child's own sceneHandle_ is not consulted.
int GameObject::sceneHandle() const {
    const Transform* t = transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject()->sceneHandle_;
}

GameObject* GameObject::Find(const std::string& name) {
    for (const auto& o : Engine::current()->objects())
        if (o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    for (const auto& o : Engine::current()->objects())
        if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (const auto& o : Engine::current()->objects())
        if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

}  // namespace engine
