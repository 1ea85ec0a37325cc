#pragma once
// Inside of PhysicsWorld (physics sources only): the Bullet objects behind each collider and
// rigid body, the touch bookkeeping, and the routines the world's sources share.
//
// The world's sources, one concern each:
//   PhysicsWorld.cpp        set-up, registration of colliders and bodies, gravity, the step
//   PhysicsConversions.cpp  vectors, rotations and poses between the engine and Bullet
//   PhysicsShapes.cpp       the Bullet shape of each collider, and body mass settings
//   PhysicsSync.cpp         bringing the world up to date with the scene (Sync)
//   PhysicsContacts.cpp     touches found by a step, their pairs and their callbacks
//   PhysicsQueries.cpp      ray casts and overlap tests
//
// Keeping up with the scene costs only what changed: every collider and body watches its
// transform (Transform::Watch), so a move of it or of anything above it is listed once for the
// next Sync; new, changed and re-owned colliders and bodies are queued as dirty. A Sync visits
// the listed transforms' watched subtrees and the dirty entries, never the colliders that
// stayed put (the static scenery).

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

class Collider;
class GameObject;
class Mesh;
class Rigidbody;
class Transform;

namespace physics_detail {

struct BodyState;

enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

// Broadphase filters: which kinds of objects are ever paired. Triggers pair with bodies (and,
// when a body carries them, with static colliders); static and kinematic objects never pair
// with each other.
constexpr int kDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kStatic = btBroadphaseProxy::StaticFilter;
constexpr int kKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kDynamicMask = btBroadphaseProxy::AllFilter;
constexpr int kKinematicMask = kDynamic | kTrigger;
constexpr int kStaticMask = kDynamic | kTrigger;
constexpr int kTriggerMask = kDynamic | kKinematic;
constexpr int kCarriedTriggerMask = kDynamic | kKinematic | kStatic;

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

struct ColliderState {
    Collider* collider = nullptr;
    uint64_t seq = 0;         // order of enabling: ties in the world's order of insertion
    size_t index = 0;         // slot in Impl::colliders
    size_t meshIndex = 0;     // slot in Impl::meshColliders (mesh colliders only)
    bool synced = false;      // brought up to date at least once
    bool dirty = false;       // queued in Impl::dirtyColliders
    uint64_t ownerEpoch = 0;  // Transform::hierarchyEpoch() when the owner was last looked up
    bool isMesh = false;
    int pairs = 0;  // touching pairs (collisions and triggers) this collider is in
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
    uint64_t seq = 0;  // order of enabling
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool structureDirty = true;
    bool dirty = false;                    // queued in Impl::dirtyBodies
    bool childrenMoved = false;            // a transform between the body and a collider of it moved
    std::vector<ColliderState*> children;  // compound child index -> collider
    std::vector<ColliderState*> members;   // every collider it owns (triggers it carries too)
    // Pose last written to (or read from) the transform: a difference means a teleport.
    Vector3 writtenPosition{0};
    Quaternion writtenRotation{1, 0, 0, 0};
    Vector3 writtenScale{1, 1, 1};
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
using PairMap = std::map<PairKey, PairState>;

/// What a watched transform holds: the colliders and the body on its object.
struct Watched {
    std::vector<ColliderState*> colliders;
    BodyState* body = nullptr;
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

    std::vector<std::unique_ptr<physics_detail::ColliderState>> colliders;  // no particular order
    std::vector<std::unique_ptr<physics_detail::BodyState>> bodies;         // in order of enabling
    std::unordered_map<const GameObject*, physics_detail::BodyState*> bodyByObject;
    std::unordered_map<const Transform*, physics_detail::Watched> watched;
    std::vector<physics_detail::ColliderState*> meshColliders;  // their meshes may change in place
    // Held weakly: a queued collider or body may leave the world before the next Sync.
    std::vector<Ref<Collider>> dirtyColliders;
    std::vector<Ref<Rigidbody>> dirtyBodies;
    // Scratch of Sync, kept for their capacity.
    std::vector<Transform*> changes;
    std::vector<physics_detail::ColliderState*> colliderBatch;
    std::vector<physics_detail::BodyState*> bodyBatch;
    uint64_t nextSeq = 1;
    uint64_t gravityVersion = 0;  // of the WorldGravity the bodies have

    physics_detail::PairMap collisionPairs;
    physics_detail::PairMap triggerPairs;
};

namespace physics_detail {

// ---- conversions and poses (PhysicsConversions.cpp) --------------------------------------------
btTransform toBt(const Vector3& p, const Quaternion& q);
Pose poseOf(const Transform* t);
/// The centre-of-mass frame of a body whose object has this pose.
btTransform comFrame(const Rigidbody& rb, const Pose& objectPose);
/// The object pose of a body from its centre-of-mass frame.
void objectPoseFromCom(const Rigidbody& rb, const btTransform& com, Vector3& position, Quaternion& rotation);
bool samePosition(const Vector3& a, const Vector3& b);
bool sameRotation(const Quaternion& a, const Quaternion& b);
bool sameScale(const Vector3& a, const Vector3& b);
bool samePose(const Pose& a, const Pose& b);
bool sameTransform(const btTransform& a, const btTransform& b);
/// The world frame of a collider's shape for its object's pose.
btTransform colliderWorld(const Collider& c, const Pose& pose);
ColliderState* stateOfObject(const btCollisionObject* obj);
BodyState* bodyOfObject(const btCollisionObject* obj);
bool layerAllowed(const Collider* c, int layerMask);

// ---- shapes (PhysicsShapes.cpp) ------------------------------------------------------------------
/// Builds the Bullet shape of a collider with the transform's scale baked in; none when the
/// collider has nothing to collide with (a mesh collider without triangles).
void buildShape(ColliderState& cs, const Vector3& scale, bool movingBody);
bool shapeOutOfDate(const ColliderState& cs, const Vector3& scale, bool movingBody);
bool meshChanged(const ColliderState& cs);
/// Mass, flags, gravity, damping, constraints, sleep and material of a body from its Rigidbody.
void applyBodySettings(BodyState& bs, const Vector3& gravity);
void addBodyToWorld(btDiscreteDynamicsWorld& world, btRigidBody& b, bool kinematic);

// ---- keeping up with the scene (PhysicsSync.cpp) -------------------------------------------------
void markColliderDirty(PhysicsWorld::Impl& I, ColliderState& cs);
void markBodyDirty(PhysicsWorld::Impl& I, BodyState& bs);
void syncOwnObject(PhysicsWorld::Impl& I, ColliderState& cs, const Pose& pose);
void removeOwnObject(PhysicsWorld::Impl& I, ColliderState& cs);
void leaveOwner(ColliderState& cs);  // out of its body's members and compound

// ---- touches (PhysicsContacts.cpp) ---------------------------------------------------------------
/// Drops the pairs of a collider leaving the world (no exit callbacks: it is gone).
void forgetPairsOf(PhysicsWorld::Impl& I, const Collider* c);
/// Reads the touches of the step just run from Bullet and delivers the enter, stay and exit
/// callbacks of collisions and triggers.
void deliverTouches(PhysicsWorld::Impl& I);

}  // namespace physics_detail

}  // namespace engine
