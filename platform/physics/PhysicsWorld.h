#pragma once
// The physics world of one engine: an engine service (Engine::service<PhysicsWorld>()), created
// when the first collider or rigid body is enabled, destroyed after every object.
//
// On creation it installs the engine's physics step: once per fixed step, after FixedUpdate,
// it (1) brings the world up to date with the scene (new, changed or moved colliders, moved
// kinematic and teleported bodies, drag), (2) advances the simulation by the step, (3) writes
// the poses of the moving bodies to their transforms and (4) delivers OnCollisionEnter and
// OnTriggerEnter (and the ContactCallbacks ones) for the touches that began in that step.
// Queries bring the world up to date first (unless autoSyncTransforms is off), so they see
// transforms moved since the last step.
//
// Bringing the world up to date costs what changed, not what exists: colliders whose
// transforms (or anything above them) did not move are not visited, however many static
// colliders the scene holds. A static collider that is moved is still caught.
//
// The simulation backend stays behind this class; platform code that needs it (the physical
// car) includes physics/BulletAccess.h.

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class Collider;
class Rigidbody;
class Engine;
class GameObject;
struct Collision;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The running engine's world (created on first use).
    static PhysicsWorld& get();
    /// The running engine's world if it exists.
    static PhysicsWorld* find();

    /// The world's gravity (WorldGravity); setting it reaches every body at once.
    Vector3 gravity() const;
    void setGravity(const Vector3& g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }
    /// Whether every query first brings the world up to date (default true). With it off,
    /// queries see the world as of the last step or the last Sync(), which saves the check
    /// of every collider per query in loops of many casts.
    bool autoSyncTransforms() const { return autoSyncTransforms_; }
    void setAutoSyncTransforms(bool on) { autoSyncTransforms_ = on; }

    /// One physics step of `dt` seconds (what the engine calls after FixedUpdate).
    void Step(float dt);
    /// Brings the world up to date with the scene without stepping.
    void Sync();

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 int layerMask, QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers);
    bool RaycastCollider(const Collider& c, const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                         float maxDistance);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask,
                                         QueryTriggerInteraction triggers);

    /// Delivers a touch the simulation did not make (a scripted car's events) to the active
    /// components of `target`, by the same rules as real touches. `collision.collider` must be
    /// set (the other side).
    static void SendCollisionEnter(GameObject& target, const Collision& collision);
    static void SendTriggerEnter(GameObject& target, Collider& other);

    /// Colliders and bodies in the world (for tools and tests).
    int colliderCount() const;
    int bodyCount() const;
    /// Number of physics steps run so far.
    long long stepCount() const { return steps_; }
    /// What the last bringing up to date (of a step or a query) visited: transforms listed as
    /// changed, and the colliders and bodies it brought up to date.
    struct SyncStats {
        int changedTransforms = 0;
        int colliders = 0;
        int bodies = 0;
    };
    const SyncStats& lastSync() const { return lastSync_; }

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend class Collider;
    friend class Rigidbody;
    void addCollider(Collider* c);
    void removeCollider(Collider* c);
    void colliderChanged(Collider* c);
    void addBody(Rigidbody* rb);
    void removeBody(Rigidbody* rb);
    void bodyChanged(Rigidbody* rb, bool rebuild = false);
    void bodyMoveRequested(Rigidbody* rb);  // MovePosition / MoveRotation
    void applyGravity();
    void syncWorld(bool beforeStep);

    Engine* engine_ = nullptr;
    std::unique_ptr<Impl> impl_;
    bool queriesHitTriggers_ = true;
    bool autoSyncTransforms_ = true;
    long long steps_ = 0;
    SyncStats lastSync_;
};

}  // namespace engine
