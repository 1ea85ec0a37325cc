#pragma once
// Inside of PhysicsWorld (physics sources only): the Bullet objects behind each collider and
// rigid body, and the touch bookkeeping.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

class GameObject;
class Mesh;
class Transform;

namespace physics_detail {

struct BodyState;

enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

/// World pose of a transform without scale, plus its lossy scale.
struct Pose {
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    bool operator==(const Pose& o) const {
        return position == o.position && rotation == o.rotation && scale == o.scale;
    }
    bool operator!=(const Pose& o) const { return !(*this == o); }
};

/// One transform on the way from a collider to its root and its change stamp when last seen,
/// to notice moves without recomputing world matrices.
struct ChainLink {
    const Transform* transform = nullptr;
    uint64_t stamp = 0;
};

struct ColliderState {
    Collider* collider = nullptr;
    std::vector<ChainLink> chain;  // the transforms last seen, collider first
    bool synced = false;           // brought up to date at least once
    bool isMesh = false;
    // The Bullet shape, built with the transform's scale baked in.
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    bool meshTriangles = false;  // shape uses the triangles (not the hull)
    uint64_t meshVersion = 0;
    const Mesh* meshPtr = nullptr;
    bool shapeDirty = true;
    Vector3 shapeScale{1, 1, 1};  // scale the shape was built with
    // Own collision object: static colliders and triggers.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    int objectGroup = 0, objectMask = 0;         // broadphase filter the object was added with
    const btCollisionObject* ignored = nullptr;  // own body a carried trigger does not test against
    Pose objectPose;                             // pose last given to the own object
    // Rigid body this collider belongs to (for a non-trigger: part of its compound shape).
    BodyState* owner = nullptr;
    int childIndex = -1;
    btTransform childTransform;  // relative to the body's centre-of-mass frame
};

struct BodyState {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool structureDirty = true;
    std::vector<ColliderState*> children;  // compound child index -> collider
    // Pose last written to (or read from) the transform: a difference means a teleport.
    Vector3 writtenPosition{0};
    Quaternion writtenRotation{1, 0, 0, 0};
    bool hasMovePosition = false;
    Vector3 movePosition{0};
    bool hasMoveRotation = false;
    Quaternion moveRotation{1, 0, 0, 0};
    Vector3 preStepVelocity{0};
};

/// One touching pair (ordered by instance id) and what the last step saw of it.
struct PairKey {
    int64_t a = 0, b = 0;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};
struct PairState {
    Ref<Collider> a, b;
    bool seen = false;  // touched in the current step
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<physics_detail::ColliderState>> colliders;  // in order of enabling
    std::vector<std::unique_ptr<physics_detail::BodyState>> bodies;
    std::unordered_map<const GameObject*, physics_detail::BodyState*> bodyByObject;
    bool structureDirty = true;

    std::map<physics_detail::PairKey, physics_detail::PairState> collisionPairs;
    std::map<physics_detail::PairKey, physics_detail::PairState> triggerPairs;
};

namespace physics_detail {
btTransform toBt(const Vector3& p, const Quaternion& q);
Pose poseOf(const Transform* t);
/// The centre-of-mass frame of a body whose object has this pose.
btTransform comFrame(const Rigidbody& rb, const Pose& objectPose);
/// The object pose of a body from its centre-of-mass frame.
void objectPoseFromCom(const Rigidbody& rb, const btTransform& com, Vector3& position, Quaternion& rotation);
}  // namespace physics_detail

}  // namespace engine
