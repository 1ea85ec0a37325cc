/*
 * Gives the physics tests objects to collide and a record of what those objects were told. The
 * builders return an object with its collider already sized, and the recorder, added to either
 * side of a touch, turns callbacks into strings that tests count or compare. Enters and exits are
 * logged in the order they arrive, while stays are only counted, because their number depends on
 * how many steps a contact lasts.
 */
#pragma once
// Small builders and a recording component shared by the physics tests.

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ContactCallbacks.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {

using namespace engine;

/// Writes down every touch callback it receives, as "kind:otherName|otherTag|otherRootName".
class TouchRecorder : public Component, public ContactCallbacks {
public:
    std::vector<std::string> calls;
    std::vector<Collision> enters;  // copies of the OnCollisionEnter arguments
    int collisionStays = 0;
    int triggerStays = 0;

    // An object without a parent is its own root, so its name appears twice, as in
    // "Ball|Player|Ball".
    static std::string describe(const GameObject* go) {
        return go->name() + "|" + go->tag() + "|" + go->transform()->root()->gameObject()->name();
    }
    void OnCollisionEnter(const Collision& c) override {
        calls.push_back("enter:" + describe(c.gameObject));
        enters.push_back(c);
    }
    void OnCollisionStay(const Collision&) override { ++collisionStays; }
    void OnCollisionExit(const Collision& c) override { calls.push_back("exit:" + describe(c.gameObject)); }
    void OnTriggerEnter(Collider& other) override {
        calls.push_back("trigger:" + describe(other.gameObject()));
    }
    void OnTriggerStay(Collider&) override { ++triggerStays; }
    void OnTriggerExit(Collider& other) override {
        calls.push_back("triggerExit:" + describe(other.gameObject()));
    }
};

inline GameObject* makeBox(const std::string& name, const Vector3& pos, const Vector3& size,
                           Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    // Set after parenting and in world space, so a child is placed without regard to its parent's
    // position. No Rigidbody is added: the box is static unless an object above it has one.
    go->transform()->setPosition(pos);
    go->AddComponent<BoxCollider>()->setSize(size);
    return go;
}

inline GameObject* makeBall(const std::string& name, const Vector3& pos, float radius, float mass = 1.0f) {
    GameObject* go = GameObject::Create(name);
    go->transform()->setPosition(pos);
    go->AddComponent<SphereCollider>()->setRadius(radius);
    go->AddComponent<Rigidbody>()->setMass(mass);
    return go;
}

}  // namespace physics_test
