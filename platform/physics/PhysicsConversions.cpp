// Vectors, rotations and poses between the engine and Bullet, and what a Bullet object stands for.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace engine {

using namespace physics_detail;

namespace {
// Absolute tolerance for positions, scales and Bullet origins. The sync code compares with the
// pose last written, so slow drift is not lost: at 0.000004 a step, the third step reaches
// 0.000012 and counts as a move.
constexpr float kPoseTolerance = 1e-5f;

/// Offset of the shape's centre in the collider's local space.
Vector3 shapeCenter(const Collider& c) {
    switch (c.shapeType()) {
        case ColliderShape::Box:
            return static_cast<const BoxCollider&>(c).center();
        case ColliderShape::Sphere:
            return static_cast<const SphereCollider&>(c).center();
        case ColliderShape::Mesh:
            return Vector3(0);
    }
    return Vector3(0);
}
}  // namespace

btVector3 toBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vector3 fromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
btQuaternion toBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
// The argument orders differ: Bullet's constructor takes x, y, z, w, while this one takes w first.
Quaternion fromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

namespace physics_detail {

btTransform toBt(const Vector3& p, const Quaternion& q) {
    return btTransform(engine::toBt(glm::normalize(q)), engine::toBt(p));
}
Pose poseOf(const Transform* t) {
    return Pose{t->position(), glm::normalize(t->rotation()), t->lossyScale()};
}
// Bullet places a body by its centre of mass, so the local centre is scaled, rotated and added to
// the position. Position (1,0,0), centre (0,1,0), scale 2 and no rotation give the origin (1,2,0).
btTransform comFrame(const Rigidbody& rb, const Pose& pose) {
    return toBt(pose.position + pose.rotation * (rb.centerOfMass() * pose.scale), pose.rotation);
}
// Undoes comFrame: with the numbers there, (1,2,0) minus (0,2,0) gives (1,0,0) again. The scale is
// read now, so it must still be the one the frame was made with.
void objectPoseFromCom(const Rigidbody& rb, const btTransform& com, Vector3& position, Quaternion& rotation) {
    rotation = glm::normalize(fromBt(com.getRotation()));
    position = fromBt(com.getOrigin()) - rotation * (rb.centerOfMass() * rb.transform()->lossyScale());
}

bool samePosition(const Vector3& a, const Vector3& b) {
    return glm::length(a - b) <= kPoseTolerance;
}
// q and -q are the same rotation, hence the absolute value. For unit quaternions the dot product
// is the cosine of half the angle between them, so this limit lets through about 0.16 degrees.
bool sameRotation(const Quaternion& a, const Quaternion& b) {
    return std::abs(glm::dot(a, b)) >= 1.0f - 1e-6f;
}
bool sameScale(const Vector3& a, const Vector3& b) {
    return glm::length(a - b) <= kPoseTolerance;
}
bool samePose(const Pose& a, const Pose& b) {
    return samePosition(a.position, b.position) && sameRotation(a.rotation, b.rotation) &&
           sameScale(a.scale, b.scale);
}
bool sameTransform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length() <= kPoseTolerance &&
           std::abs(a.getRotation().dot(b.getRotation())) >= 1.0f - 1e-6f;
}

// Only the centre offset is scaled here, because buildShape already baked the scale into the
// shape. Without rotation, centre (0,1,0) under scale (2,3,2) lies 3 above the position.
btTransform colliderWorld(const Collider& c, const Pose& pose) {
    return toBt(pose.position + pose.rotation * (shapeCenter(c) * pose.scale), pose.rotation);
}

// The user index tells which state type the user pointer refers to, so it must match before the
// cast.
ColliderState* stateOfObject(const btCollisionObject* obj) {
    return obj && obj->getUserIndex() == kColliderObject ? static_cast<ColliderState*>(obj->getUserPointer())
                                                         : nullptr;
}
BodyState* bodyOfObject(const btCollisionObject* obj) {
    return obj && obj->getUserIndex() == kBodyObject ? static_cast<BodyState*>(obj->getUserPointer())
                                                     : nullptr;
}

StaticBatch* batchOfObject(const btCollisionObject* obj) {
    return obj && obj->getUserIndex() == kBatchObject ? static_cast<StaticBatch*>(obj->getUserPointer())
                                                      : nullptr;
}

bool layerAllowed(const Collider* c, int layerMask) {
    const int layer = c->gameObject()->layer();
    // The range is tested first because shifting by a negative count or by 32 and more is
    // undefined. Layer 3 needs the mask value 8.
    return layer >= 0 && layer < 32 && (layerMask & (1 << layer)) != 0;
}

}  // namespace physics_detail

Collider* colliderOf(const btCollisionObject* obj, int childIndex) {
    if (ColliderState* cs = stateOfObject(obj)) return cs->collider;
    if (BodyState* bs = bodyOfObject(obj)) {
        if (bs->children.empty()) return nullptr;
        if (childIndex >= 0 && childIndex < static_cast<int>(bs->children.size()))
            return bs->children[static_cast<size_t>(childIndex)]->collider;
        // On a body, an index outside the list falls back to the first child. A batch gives null
        // instead, which lets colliderAt search by position.
        return bs->children.front()->collider;
    }
    if (StaticBatch* b = batchOfObject(obj)) {
        if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
            return b->children[static_cast<size_t>(childIndex)]->collider;
        return nullptr;
    }
    return nullptr;
}

Collider* colliderAt(const btCollisionObject* obj, int childIndex, const btVector3& worldPoint) {
    if (Collider* c = colliderOf(obj, childIndex)) return c;
    const StaticBatch* b = batchOfObject(obj);
    if (!b) return nullptr;
    Collider* best = nullptr;
    btScalar bestDistance = std::numeric_limits<btScalar>::max();
    const btTransform& world = obj->getWorldTransform();
    // Child i of the compound and entry i of children are the same collider; placeInBatch and
    // leaveBatch keep them in step.
    for (int i = 0; i < b->compound->getNumChildShapes(); ++i) {
        btVector3 lo, hi;
        b->compound->getChildShape(i)->getAabb(world * b->compound->getChildTransform(i), lo, hi);
        // Distance from the point to the box (0 inside).
        btVector3 d;
        // At most one side is positive: with lo 0, hi 1 and a point at 3 the terms are -3, 0 and
        // 2, so d is 2.
        for (int k = 0; k < 3; ++k)
            d[k] = std::max({lo[k] - worldPoint[k], btScalar(0), worldPoint[k] - hi[k]});
        const btScalar distance = d.length2();
        if (distance < bestDistance && i < static_cast<int>(b->children.size())) {
            bestDistance = distance;
            best = b->children[static_cast<size_t>(i)]->collider;
        }
    }
    return best;
}

btDiscreteDynamicsWorld* bulletWorld(PhysicsWorld& world) {
    return world.impl().world.get();
}
btRigidBody* bulletBody(Rigidbody& rb) {
    BodyState* bs = rb.physicsState();
    return bs && bs->inWorld ? bs->body.get() : nullptr;
}
// Looks for the collider's own object, then its batch, then its body, and gives null when none is
// in the world. A batch or body may be shared with other colliders.
btCollisionObject* bulletObject(Collider& c) {
    ColliderState* cs = c.physicsState();
    if (!cs) return nullptr;
    if (cs->object && cs->objectInWorld) return cs->object.get();
    if (cs->batch && cs->batch->inWorld) return cs->batch->object.get();
    if (cs->owner && cs->childIndex >= 0 && cs->owner->inWorld) return cs->owner->body.get();
    return nullptr;
}

}  // namespace engine
