/*
 * Ties a collider to the physics world: enabling adds it, disabling or destruction removes it, and
 * the setters report changes through shapeChanged(), which does nothing while world_ is null. The
 * body lookup prefers the world's record and falls back to the transform hierarchy, while bounds()
 * works from the transform alone.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
    if (world_ && state_) world_->removeCollider(this);
}

void Collider::OnEnable() {
    PhysicsWorld::get().addCollider(this);
}

void Collider::OnDisable() {
    if (world_) world_->removeCollider(this);
}

void Collider::setIsTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    shapeChanged();
}

void Collider::setMaterial(const PhysicMaterial& m) {
    material_ = m;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (world_) world_->colliderChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The record counts only while synced and not dirty; a null owner then means static, so the
    // hierarchy is not searched.
    if (state_ && world_ && state_->synced && !state_->dirty)
        return state_->owner ? state_->owner->rb : nullptr;
    // Not yet placed in the world: the nearest enabled body above.
    for (const Transform* t = transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled())
            return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    const Transform* t = transform();
    if (shapeType() == ColliderShape::Sphere) {
        const Bounds local = localBounds();
        const Vector3 s = glm::abs(t->lossyScale());
        // The largest axis scale keeps the sphere round under uneven scaling: extent 0.5 at scale
        // (1, 2, 3) gives radius 1.5.
        const float r = local.extents.x * std::max({s.x, s.y, s.z});
        Bounds b;
        b.center = t->TransformPoint(local.center);
        b.extents = Vector3(r);
        return b;
    }
    return localBounds().Transformed(t->localToWorldMatrix());
}

bool Collider::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                       float maxDistance) const {
    if (!world_) return false;
    return world_->RaycastCollider(*this, origin, direction, hit, maxDistance);
}

}  // namespace engine
