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
//
// Static box and sphere colliders (no rigid body, solid or trigger) are not Bullet objects of
// their own: they are children of a few static compounds, one per area of the ground (cells of
// kBatchCell metres), material and kind, of at most kBatchSize children. Bullet walks all its
// objects several times per step, so thousands of posts and gates would cost every step;
// as children of a compound (with its own tree of children) they cost only where a body comes
// near. Static mesh colliders and triggers carried by a body keep an object of their own.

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
struct StaticBatch;

enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2, kBatchObject = 3 };

constexpr float kBatchCell = 32.0f;  // metres, on the ground plane (x, z)
constexpr int kBatchSize = 128;      // children of one static compound at most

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
    // Own collision object: static mesh colliders and triggers carried by a body.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    int objectGroup = 0, objectMask = 0;         // broadphase filter the object was added with
    const btCollisionObject* ignored = nullptr;  // own body a carried trigger does not test against
    Pose objectPose;                             // pose last given to the own object or batch
    // Static compound this collider is a child of (static boxes and spheres).
    StaticBatch* batch = nullptr;
    int batchIndex = -1;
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

/// What the static colliders of one batch share: kind, material and area.
struct BatchKey {
    bool trigger = false;
    float friction = 0, bounciness = 0;
    int64_t cellX = 0, cellZ = 0;
    bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const {
        size_t h = std::hash<int64_t>()(k.cellX) * 31u + std::hash<int64_t>()(k.cellZ);
        h = h * 31u + std::hash<float>()(k.friction);
        h = h * 31u + std::hash<float>()(k.bounciness);
        return h * 2u + (k.trigger ? 1u : 0u);
    }
};

/// A static compound holding static colliders as children.
struct StaticBatch {
    BatchKey key;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionObject> object;
    std::vector<ColliderState*> children;  // compound child index -> collider
    bool inWorld = false;
    bool dirty = false;  // queued in Impl::dirtyBatches: its box (or its place in the world) is stale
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

/// Bullet's dynamics world, able to tell when a step has nothing to simulate: no moving
/// (non-kinematic) body, and no constraint, action or tick callback another part of the engine
/// (the physical car) may have added.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    bool onlyCollisionsToFind(bool anyMovingBody) const {
        return !anyMovingBody && m_actions.size() == 0 && m_constraints.size() == 0 &&
               !m_internalTickCallback && !m_internalPreTickCallback;
    }
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<physics_detail::DynamicsWorld> world;

    std::vector<std::unique_ptr<physics_detail::ColliderState>> colliders;  // no particular order
    std::vector<std::unique_ptr<physics_detail::BodyState>> bodies;         // in order of enabling
    std::vector<std::unique_ptr<physics_detail::StaticBatch>> batches;
    // The batch of each key still taking children.
    std::unordered_map<physics_detail::BatchKey, physics_detail::StaticBatch*, physics_detail::BatchKeyHash>
        openBatches;
    std::vector<physics_detail::StaticBatch*> dirtyBatches;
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
StaticBatch* batchOfObject(const btCollisionObject* obj);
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
void leaveBatch(PhysicsWorld::Impl& I, ColliderState& cs);
/// Batches changed since the last Sync get their boxes again (and empty ones leave the world).
void settleBatches(PhysicsWorld::Impl& I);

// ---- touches (PhysicsContacts.cpp) ---------------------------------------------------------------
/// Drops the pairs of a collider leaving the world (no exit callbacks: it is gone).
void forgetPairsOf(PhysicsWorld::Impl& I, const Collider* c);
/// Reads the touches of the step just run from Bullet and delivers the enter, stay and exit
/// callbacks of collisions and triggers.
void deliverTouches(PhysicsWorld::Impl& I);

}  // namespace physics_detail

}  // namespace engine
