#pragma once
// The simulation backend behind PhysicsWorld, for platform code that must reach it (the
// physical car's wheels and suspension). Game logic never includes this header.
//
// What the world holds: one btRigidBody per Rigidbody (a compound of its solid colliders,
// framed at its centre of mass); static boxes and spheres as children of static compounds, a
// few per area of the ground and per material (solid ones, and no-response ones for triggers);
// one static btCollisionObject per static mesh collider, and one no-response object per
// trigger a body carries. Broadphase groups: dynamic bodies DefaultFilter, kinematic bodies
// KinematicFilter, static colliders StaticFilter, triggers SensorTrigger. Triggers answer ray
// tests that use the default filter: skip hits whose collider isTrigger() (colliderOf, with the
// child index Bullet reports for compounds) in callbacks of your own. Objects carry their owner
// in the user pointer; do not change it.

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
class Collider;

/// The dynamics world (valid for the PhysicsWorld's lifetime).
btDiscreteDynamicsWorld* bulletWorld(PhysicsWorld& world);
/// The body of an enabled Rigidbody (null while it is not in the world).
btRigidBody* bulletBody(Rigidbody& rb);
/// The collision object a collider is part of (its rigid body's, or its own when static or a
/// trigger); null while it is not in the world.
btCollisionObject* bulletObject(Collider& c);
/// The collider behind a collision object and the child index Bullet reports for it (for a
/// compound: LocalShapeInfo::m_triangleIndex of a ray hit when m_shapePart is -1, or the
/// m_index0/m_index1 of a contact point). Null for a static compound without a valid index.
Collider* colliderOf(const btCollisionObject* obj, int childIndex);
/// The same for a hit known only by its object and world point (ClosestRayResultCallback keeps
/// no child index): for a static compound, the child whose box holds the point, or the nearest.
Collider* colliderAt(const btCollisionObject* obj, int childIndex, const btVector3& worldPoint);

btVector3 toBt(const Vector3& v);
Vector3 fromBt(const btVector3& v);
btQuaternion toBt(const Quaternion& q);
Quaternion fromBt(const btQuaternion& q);

}  // namespace engine
