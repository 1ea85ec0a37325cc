#pragma once
// Base of the shapes that take part in the physics world.
//
// An enabled collider on an active object is in the world. With a Rigidbody on its object or
// on an ancestor (the nearest one counts) it is part of that body and moves with it; without
// one it is static: it stays where its transform puts it, and moving the transform moves it
// in the world at the next physics step or query. A trigger collider does not push anything
// back; it reports OnTriggerEnter when another collider starts to overlap it (at least one of
// the two must belong to a rigid body, kinematic or not).
//
// Callbacks of a touch go to the active components of the collider's object and, when the
// rigid body sits on another object (a parent), to those of the body's object as well. They run
// after the physics step in which the touch began, on the game thread.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/geometry/Bounds.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderState;
}

enum class ColliderShape { Box, Sphere, Mesh };

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on);

    /// Friction and bounciness. On a rigid body made of several colliders the body uses the
    /// material of its first collider.
    const PhysicMaterial& material() const { return material_; }
    void setMaterial(const PhysicMaterial& m);

    /// The rigid body this collider belongs to (null: static).
    Rigidbody* attachedRigidbody() const;

    /// World-space box around the collider.
    Bounds bounds() const;

    /// Casts a ray against this collider alone (ignores every other one).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) const;

    virtual ColliderShape shapeType() const = 0;

    void OnEnable() override;
    void OnDisable() override;

    /// The world's record of this collider (null while it is not in the world).
    physics_detail::ColliderState* physicsState() const { return state_; }

protected:
    /// The shape's settings changed: rebuilt before the next step or query.
    void shapeChanged();
    /// Box around the shape in the collider's own (unscaled) space.
    virtual Bounds localBounds() const = 0;

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    PhysicMaterial material_;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderState* state_ = nullptr;
};

}  // namespace engine
