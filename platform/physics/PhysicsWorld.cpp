#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ContactCallbacks.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

// Sections: conversions and poses · world set-up · registration · shapes · bringing the world
// up to date (Sync) · the step · touches and their callbacks · queries.

namespace engine {

using namespace physics_detail;

namespace {
constexpr float kPoseTolerance = 1e-5f;
constexpr float kNewTouchDistance = 0.001f;  // a pair starts touching at this separation or less
constexpr float kMaxRayLength = 1e6f;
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

btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

bool samePosition(const Vector3& a, const Vector3& b) {
    return glm::length(a - b) <= kPoseTolerance;
}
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

btTransform colliderWorld(const Collider& c, const Pose& pose) {
    return physics_detail::toBt(pose.position + pose.rotation * (shapeCenter(c) * pose.scale), pose.rotation);
}

ColliderState* stateOfObject(const btCollisionObject* obj) {
    return obj && obj->getUserIndex() == kColliderObject ? static_cast<ColliderState*>(obj->getUserPointer())
                                                         : nullptr;
}
BodyState* bodyOfObject(const btCollisionObject* obj) {
    return obj && obj->getUserIndex() == kBodyObject ? static_cast<BodyState*>(obj->getUserPointer())
                                                     : nullptr;
}

bool layerAllowed(const Collider* c, int layerMask) {
    const int layer = c->gameObject()->layer();
    return layer >= 0 && layer < 32 && (layerMask & (1 << layer)) != 0;
}

float sleepSpeed(float energy) {
    const double v = std::sqrt(2.0 * std::max(0.0, static_cast<double>(energy)));
    return static_cast<float>(std::min(v, static_cast<double>(std::numeric_limits<float>::max())));
}
}  // namespace

namespace {
void addBodyToWorld(btDiscreteDynamicsWorld& world, btRigidBody& b, bool kinematic) {
    if (kinematic)
        world.addRigidBody(&b, kKinematic, kKinematicMask);
    else
        world.addRigidBody(&b, kDynamic, kDynamicMask);
}
}  // namespace

// ---- conversions and poses -------------------------------------------------------------------

btVector3 toBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vector3 fromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
btQuaternion toBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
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
btTransform comFrame(const Rigidbody& rb, const Pose& pose) {
    return toBt(pose.position + pose.rotation * (rb.centerOfMass() * pose.scale), pose.rotation);
}
void objectPoseFromCom(const Rigidbody& rb, const btTransform& com, Vector3& position, Quaternion& rotation) {
    rotation = glm::normalize(fromBt(com.getRotation()));
    position = fromBt(com.getOrigin()) - rotation * (rb.centerOfMass() * rb.transform()->lossyScale());
}
}  // namespace physics_detail

Collider* colliderOf(const btCollisionObject* obj, int childIndex) {
    if (ColliderState* cs = stateOfObject(obj)) return cs->collider;
    if (BodyState* bs = bodyOfObject(obj)) {
        if (bs->children.empty()) return nullptr;
        if (childIndex >= 0 && childIndex < static_cast<int>(bs->children.size()))
            return bs->children[static_cast<size_t>(childIndex)]->collider;
        return bs->children.front()->collider;
    }
    return nullptr;
}

btDiscreteDynamicsWorld* bulletWorld(PhysicsWorld& world) {
    return world.impl().world.get();
}
btRigidBody* bulletBody(Rigidbody& rb) {
    BodyState* bs = rb.physicsState();
    return bs && bs->inWorld ? bs->body.get() : nullptr;
}
btCollisionObject* bulletObject(Collider& c) {
    ColliderState* cs = c.physicsState();
    if (!cs) return nullptr;
    if (cs->object && cs->objectInWorld) return cs->object.get();
    if (cs->owner && cs->childIndex >= 0 && cs->owner->inWorld) return cs->owner->body.get();
    return nullptr;
}

// ---- world set-up ----------------------------------------------------------------------------

PhysicsWorld::Impl::Impl()
    : config(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get())) {
    // Only moving objects refresh their boxes each step; static ones are refreshed when moved.
    world->setForceUpdateAllAabbs(false);
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
}

PhysicsWorld::Impl::~Impl() {
    for (auto& bs : bodies)
        if (bs->inWorld) world->removeRigidBody(bs->body.get());
    for (auto& cs : colliders)
        if (cs->objectInWorld) world->removeCollisionObject(cs->object.get());
    bodies.clear();
    colliders.clear();
}

PhysicsWorld::PhysicsWorld() : engine_(Engine::current()), impl_(std::make_unique<Impl>()) {
    impl_->world->setGravity(toBt(gravity_));
    if (engine_) engine_->setPhysicsStep([this](float dt) { Step(dt); });
}

PhysicsWorld::~PhysicsWorld() {
    if (engine_) engine_->setPhysicsStep(nullptr);
    for (auto& cs : impl_->colliders) {
        cs->collider->state_ = nullptr;
        cs->collider->world_ = nullptr;
    }
    for (auto& bs : impl_->bodies) {
        bs->rb->state_ = nullptr;
        bs->rb->world_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::get() {
    Engine* e = Engine::current();
    if (!e) throw std::logic_error("PhysicsWorld: no engine is running");
    return e->service<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::find() {
    Engine* e = Engine::current();
    return e ? e->findService<PhysicsWorld>() : nullptr;
}

int PhysicsWorld::colliderCount() const {
    return static_cast<int>(impl_->colliders.size());
}
int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}

namespace {
void applyBodySettings(PhysicsWorld::Impl& I, BodyState& bs, const Vector3& gravity);
}

void PhysicsWorld::setGravity(const Vector3& g) {
    gravity_ = g;
    impl_->world->setGravity(toBt(g));
    for (auto& bs : impl_->bodies) {
        const bool on = bs->rb->useGravity() && !bs->rb->isKinematic();
        bs->body->setGravity(on ? toBt(g) : btVector3(0, 0, 0));
        if (on) bs->body->activate();
    }
}

// ---- registration ----------------------------------------------------------------------------

namespace {
void erasePairsOf(std::map<PairKey, PairState>& pairs, const Collider* c) {
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->second.a.get() == c || it->second.b.get() == c || !it->second.a || !it->second.b)
            it = pairs.erase(it);
        else
            ++it;
    }
}
}  // namespace

void PhysicsWorld::addCollider(Collider* c) {
    auto cs = std::make_unique<ColliderState>();
    cs->collider = c;
    cs->isMesh = c->shapeType() == ColliderShape::Mesh;
    c->state_ = cs.get();
    c->world_ = this;
    impl_->colliders.push_back(std::move(cs));
    impl_->structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider* c) {
    Impl& I = *impl_;
    ColliderState* cs = c->state_;
    if (!cs) return;
    if (cs->objectInWorld) {
        I.world->removeCollisionObject(cs->object.get());
        cs->objectInWorld = false;
    }
    if (cs->owner && cs->childIndex >= 0 && cs->shape) {
        // Take the shape out of the body now; the body is rebuilt before its next use.
        BodyState* bs = cs->owner;
        bs->compound->removeChildShape(cs->shape.get());
        std::erase(bs->children, cs);
        bs->structureDirty = true;
    }
    erasePairsOf(I.collisionPairs, c);
    erasePairsOf(I.triggerPairs, c);
    c->state_ = nullptr;
    c->world_ = nullptr;
    std::erase_if(I.colliders, [cs](const auto& p) { return p.get() == cs; });
    I.structureDirty = true;
}

void PhysicsWorld::colliderChanged(Collider* c) {
    if (!c->state_) return;
    c->state_->shapeDirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::addBody(Rigidbody* rb) {
    Impl& I = *impl_;
    auto bs = std::make_unique<BodyState>();
    bs->rb = rb;
    bs->compound = std::make_unique<btCompoundShape>(true, 0);
    const Pose pose = poseOf(rb->transform());
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, bs->compound.get(),
                                                  btVector3(0, 0, 0));
    bs->body = std::make_unique<btRigidBody>(info);
    bs->body->setUserIndex(kBodyObject);
    bs->body->setUserPointer(bs.get());
    bs->body->setWorldTransform(comFrame(*rb, pose));
    bs->body->setInterpolationWorldTransform(bs->body->getWorldTransform());
    bs->writtenPosition = pose.position;
    bs->writtenRotation = pose.rotation;
    rb->state_ = bs.get();
    rb->world_ = this;
    applyBodySettings(I, *bs, gravity_);
    if (!rb->isKinematic()) {
        bs->body->setLinearVelocity(toBt(rb->velocity_));
        bs->body->setAngularVelocity(toBt(rb->angularVelocity_));
    }
    I.bodyByObject.emplace(rb->gameObject(), bs.get());
    I.bodies.push_back(std::move(bs));
    I.structureDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody* rb) {
    Impl& I = *impl_;
    BodyState* bs = rb->state_;
    if (!bs) return;
    rb->velocity_ = fromBt(bs->body->getLinearVelocity());
    rb->angularVelocity_ = fromBt(bs->body->getAngularVelocity());
    if (bs->inWorld) I.world->removeRigidBody(bs->body.get());
    bs->inWorld = false;
    for (auto& cs : I.colliders) {
        if (cs->owner != bs) continue;
        if (cs->object && cs->ignored == bs->body.get()) {
            cs->object->setIgnoreCollisionCheck(cs->ignored, false);
            cs->ignored = nullptr;
        }
        erasePairsOf(I.collisionPairs, cs->collider);
        erasePairsOf(I.triggerPairs, cs->collider);
        cs->owner = nullptr;
        cs->childIndex = -1;
    }
    auto it = I.bodyByObject.find(rb->gameObject());
    if (it != I.bodyByObject.end() && it->second == bs) {
        I.bodyByObject.erase(it);
        // Another enabled body on the same object takes over.
        for (auto& other : I.bodies)
            if (other.get() != bs && other->rb->gameObject() == rb->gameObject()) {
                I.bodyByObject.emplace(rb->gameObject(), other.get());
                break;
            }
    }
    rb->state_ = nullptr;
    rb->world_ = nullptr;
    std::erase_if(I.bodies, [bs](const auto& p) { return p.get() == bs; });
    I.structureDirty = true;
}

void PhysicsWorld::bodyChanged(Rigidbody* rb, bool rebuild) {
    BodyState* bs = rb->state_;
    if (!bs) return;
    Impl& I = *impl_;
    if (rebuild) {
        bs->structureDirty = true;
        I.structureDirty = true;
    }
    const bool wasKinematic = bs->body->isKinematicObject();
    const int oldFlags = bs->body->getCollisionFlags();
    applyBodySettings(I, *bs, gravity_);
    if (wasKinematic != rb->isKinematic()) {
        bs->body->setLinearVelocity(btVector3(0, 0, 0));
        bs->body->setAngularVelocity(btVector3(0, 0, 0));
        bs->body->setInterpolationWorldTransform(bs->body->getWorldTransform());
    }
    // The broadphase group follows the kinematic flag: such a change re-enters the world.
    if (bs->inWorld && oldFlags != bs->body->getCollisionFlags()) {
        I.world->removeRigidBody(bs->body.get());
        addBodyToWorld(*I.world, *bs->body, rb->isKinematic());
    }
    if (!rb->isKinematic()) bs->body->activate(true);
}

// ---- shapes ----------------------------------------------------------------------------------

namespace {

float maxAbs(const Vector3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

/// Builds the Bullet shape of a collider with the transform's scale baked in; null when the
/// collider has nothing to collide with (a mesh collider without triangles).
void buildShape(ColliderState& cs, const Vector3& scale, bool movingBody) {
    Collider& c = *cs.collider;
    cs.shape.reset();
    cs.meshArray.reset();
    cs.meshVertices.clear();
    cs.meshIndices.clear();
    cs.meshTriangles = false;
    cs.meshPtr = nullptr;
    cs.shapeScale = scale;
    const Vector3 s = glm::abs(scale);
    switch (c.shapeType()) {
        case ColliderShape::Box: {
            const Vector3 half = glm::abs(static_cast<BoxCollider&>(c).size()) * s * 0.5f;
            cs.shape = std::make_unique<btBoxShape>(toBt(half));
            // Thin boxes keep their size: the margin may not exceed the smallest half extent.
            const float smallest = std::min({half.x, half.y, half.z});
            if (smallest < cs.shape->getMargin()) cs.shape->setMargin(std::max(smallest, 1e-4f));
            break;
        }
        case ColliderShape::Sphere:
            cs.shape = std::make_unique<btSphereShape>(std::abs(static_cast<SphereCollider&>(c).radius()) *
                                                       maxAbs(s));
            break;
        case ColliderShape::Mesh: {
            auto& mc = static_cast<MeshCollider&>(c);
            const std::shared_ptr<Mesh>& mesh = mc.sharedMesh();
            if (!mesh) break;
            cs.meshPtr = mesh.get();
            cs.meshVersion = mesh->version();
            const auto& verts = mesh->vertices();
            if (verts.empty()) break;
            if (mc.convex() || movingBody) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vector3& v : verts) hull->addPoint(toBt(v * scale), false);
                hull->recalcLocalAabb();
                cs.shape = std::move(hull);
                break;
            }
            const auto& tris = mesh->triangles();
            if (tris.size() < 3) break;
            cs.meshVertices.reserve(verts.size() * 3);
            for (const Vector3& v : verts) {
                const Vector3 w = v * scale;
                cs.meshVertices.push_back(w.x);
                cs.meshVertices.push_back(w.y);
                cs.meshVertices.push_back(w.z);
            }
            cs.meshIndices.assign(tris.begin(), tris.end());
            cs.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(cs.meshIndices.size() / 3), cs.meshIndices.data(),
                static_cast<int>(3 * sizeof(int)), static_cast<int>(verts.size()), cs.meshVertices.data(),
                static_cast<int>(3 * sizeof(btScalar)));
            cs.shape = std::make_unique<btBvhTriangleMeshShape>(cs.meshArray.get(), true);
            cs.meshTriangles = true;
            break;
        }
    }
    cs.shapeDirty = false;
}

bool shapeOutOfDate(const ColliderState& cs, const Vector3& scale, bool movingBody) {
    if (cs.shapeDirty || !sameScale(cs.shapeScale, scale)) return true;
    if (cs.collider->shapeType() == ColliderShape::Mesh) {
        const auto& mc = static_cast<const MeshCollider&>(*cs.collider);
        const Mesh* m = mc.sharedMesh().get();
        if (m != cs.meshPtr || (m && m->version() != cs.meshVersion)) return true;
        if (m && cs.shape && cs.meshTriangles == (mc.convex() || movingBody)) return true;
    }
    return false;
}

btVector3 bodyInertia(const BodyState& bs, float mass) {
    btVector3 inertia(0, 0, 0);
    if (bs.compound->getNumChildShapes() > 0)
        bs.compound->calculateLocalInertia(mass, inertia);
    else
        inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube
    const float floor = mass * 1e-4f;
    for (int i = 0; i < 3; ++i)
        if (!(inertia[i] >= floor) || !std::isfinite(inertia[i])) inertia[i] = floor;
    return inertia;
}

void applyBodySettings(PhysicsWorld::Impl&, BodyState& bs, const Vector3& gravity) {
    btRigidBody& b = *bs.body;
    const Rigidbody& rb = *bs.rb;
    int flags = b.getCollisionFlags();
    if (rb.isKinematic())
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!rb.detectCollisions() || bs.children.empty())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.setCollisionFlags(flags);
    if (rb.isKinematic()) {
        b.setMassProps(0, btVector3(0, 0, 0));
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.setMassProps(rb.mass(), bodyInertia(bs, rb.mass()));
        if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
    }
    b.updateInertiaTensor();
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(rb.useGravity() && !rb.isKinematic() ? toBt(gravity) : btVector3(0, 0, 0));
    b.setDamping(0, 0);
    const RigidbodyConstraints k = rb.constraints();
    b.setLinearFactor(btVector3(HasConstraint(k, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                HasConstraint(k, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                HasConstraint(k, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    b.setAngularFactor(btVector3(HasConstraint(k, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                 HasConstraint(k, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                 HasConstraint(k, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
    const float sleep = sleepSpeed(rb.sleepThreshold());
    b.setSleepingThresholds(sleep, sleep);
    if (!bs.children.empty()) {
        const PhysicMaterial& m = bs.children.front()->collider->material();
        b.setFriction(m.dynamicFriction);
        b.setRestitution(m.bounciness);
    }
}

}  // namespace

// ---- bringing the world up to date -------------------------------------------------------------

namespace {

/// Whether the collider's transform and all its parents hold the same local values as when
/// last recorded (then its world pose and its owner are unchanged too).
bool chainUnchanged(const ColliderState& cs) {
    const size_t n = cs.chain.size();
    if (n == 0) return false;
    const Transform* t = cs.chain[0].transform;  // a component's transform never changes
    for (size_t i = 0; i < n; ++i) {
        const ChainLink& l = cs.chain[i];
        if (l.transform != t || l.stamp != t->changeStamp()) return false;
        t = t->parent();
    }
    return t == nullptr;
}

void recordChain(ColliderState& cs) {
    cs.chain.clear();
    for (const Transform* t = cs.collider->transform(); t; t = t->parent())
        cs.chain.push_back(ChainLink{t, t->changeStamp()});
}

bool meshChanged(const ColliderState& cs) {
    if (!cs.isMesh) return false;
    const Mesh* m = static_cast<const MeshCollider&>(*cs.collider).sharedMesh().get();
    return m != cs.meshPtr || (m && m->version() != cs.meshVersion);
}

BodyState* findOwner(PhysicsWorld::Impl& I, const Collider* c) {
    for (const Transform* t = c->transform(); t; t = t->parent()) {
        auto it = I.bodyByObject.find(t->gameObject());
        if (it != I.bodyByObject.end()) return it->second;
    }
    return nullptr;
}

void syncOwnObject(PhysicsWorld::Impl& I, ColliderState& cs, const Pose& pose) {
    Collider& c = *cs.collider;
    const bool trigger = c.isTrigger();
    if (!cs.object) {
        cs.object = std::make_unique<btCollisionObject>();
        cs.object->setUserIndex(kColliderObject);
        cs.object->setUserPointer(&cs);
    }
    if (cs.object->getCollisionShape() != cs.shape.get()) {
        if (cs.objectInWorld) I.world->removeCollisionObject(cs.object.get());
        cs.objectInWorld = false;
        cs.object->setCollisionShape(cs.shape.get());
    }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (cs.object->getCollisionFlags() != flags) {
        if (cs.objectInWorld) I.world->removeCollisionObject(cs.object.get());
        cs.objectInWorld = false;
        cs.object->setCollisionFlags(flags);
    }
    cs.object->setFriction(c.material().dynamicFriction);
    cs.object->setRestitution(c.material().bounciness);
    const bool moved = !samePose(pose, cs.objectPose);
    if (!cs.objectInWorld || moved) {
        cs.object->setWorldTransform(colliderWorld(c, pose));
        cs.objectPose = pose;
    }
    const int group = trigger ? kTrigger : kStatic;
    const int mask = trigger ? (cs.owner ? kCarriedTriggerMask : kTriggerMask) : kStaticMask;
    if (cs.objectInWorld && (group != cs.objectGroup || mask != cs.objectMask)) {
        I.world->removeCollisionObject(cs.object.get());
        cs.objectInWorld = false;
    }
    // A trigger carried by a body does not test against that body.
    const btCollisionObject* ignore = trigger && cs.owner ? cs.owner->body.get() : nullptr;
    if (ignore != cs.ignored) {
        if (cs.ignored) cs.object->setIgnoreCollisionCheck(cs.ignored, false);
        if (ignore) cs.object->setIgnoreCollisionCheck(ignore, true);
        cs.ignored = ignore;
    }
    // Static objects rest (as Bullet keeps static bodies); a trigger carried by a body stays
    // awake so that it keeps testing against static colliders.
    const int activation = trigger && cs.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING;
    if (cs.object->getActivationState() != activation) cs.object->forceActivationState(activation);
    if (!cs.objectInWorld) {
        I.world->addCollisionObject(cs.object.get(), group, mask);
        cs.objectGroup = group;
        cs.objectMask = mask;
        cs.objectInWorld = true;
    } else if (moved) {
        I.world->updateSingleAabb(cs.object.get());
    }
}

void removeOwnObject(PhysicsWorld::Impl& I, ColliderState& cs) {
    if (cs.objectInWorld) I.world->removeCollisionObject(cs.object.get());
    cs.objectInWorld = false;
}

void rebuildBody(PhysicsWorld::Impl& I, BodyState& bs, const Vector3& gravity) {
    btRigidBody& b = *bs.body;
    if (bs.inWorld) I.world->removeRigidBody(&b);
    bs.inWorld = false;
    const Rigidbody& rb = *bs.rb;
    const Pose pose = poseOf(rb.transform());
    const btTransform com = comFrame(rb, pose);
    const btTransform inv = com.inverse();
    auto compound = std::make_unique<btCompoundShape>(true, 0);
    for (ColliderState* old : bs.children) old->childIndex = -1;
    bs.children.clear();
    for (auto& csp : I.colliders) {
        ColliderState& cs = *csp;
        if (cs.owner != &bs || cs.collider->isTrigger()) continue;
        if (!cs.shape) {
            cs.childIndex = -1;
            continue;
        }
        cs.childTransform = inv * colliderWorld(*cs.collider, poseOf(cs.collider->transform()));
        compound->addChildShape(cs.childTransform, cs.shape.get());
        cs.childIndex = static_cast<int>(bs.children.size());
        bs.children.push_back(&cs);
    }
    b.setCollisionShape(compound.get());
    bs.compound = std::move(compound);
    applyBodySettings(I, bs, gravity);
    b.setWorldTransform(com);
    b.setInterpolationWorldTransform(com);
    bs.writtenPosition = pose.position;
    bs.writtenRotation = pose.rotation;
    addBodyToWorld(*I.world, b, rb.isKinematic());
    bs.inWorld = true;
    bs.structureDirty = false;
}

void syncBodyChildren(BodyState& bs) {
    const Pose pose = poseOf(bs.rb->transform());
    const btTransform inv = comFrame(*bs.rb, pose).inverse();
    bool changed = false;
    for (size_t i = 0; i < bs.children.size(); ++i) {
        ColliderState& cs = *bs.children[i];
        const btTransform rel = inv * colliderWorld(*cs.collider, poseOf(cs.collider->transform()));
        if (!sameTransform(rel, cs.childTransform)) {
            cs.childTransform = rel;
            bs.compound->updateChildTransform(static_cast<int>(i), rel, false);
            changed = true;
        }
    }
    if (changed) bs.compound->recalculateLocalAabb();
}

void syncBodyPose(PhysicsWorld::Impl& I, BodyState& bs) {
    Rigidbody& rb = *bs.rb;
    Transform* t = rb.transform();
    btRigidBody& b = *bs.body;
    const bool moving = bs.hasMovePosition || bs.hasMoveRotation;
    if (bs.hasMovePosition) t->setPosition(bs.movePosition);
    if (bs.hasMoveRotation) t->setRotation(bs.moveRotation);
    bs.hasMovePosition = bs.hasMoveRotation = false;
    const Pose pose = poseOf(t);
    const bool changed =
        !samePosition(pose.position, bs.writtenPosition) || !sameRotation(pose.rotation, bs.writtenRotation);
    if (!changed) return;
    const btTransform com = comFrame(rb, pose);
    b.setWorldTransform(com);
    // A kinematic body moved by MovePosition sweeps there (its velocity follows from the
    // motion); every other change of pose is a teleport.
    if (!(rb.isKinematic() && moving)) b.setInterpolationWorldTransform(com);
    if (!rb.isKinematic()) b.activate(true);
    bs.writtenPosition = pose.position;
    bs.writtenRotation = pose.rotation;
    if (bs.inWorld) I.world->updateSingleAabb(&b);
}

}  // namespace

void PhysicsWorld::Sync() {
    Impl& I = *impl_;
    for (auto& csp : I.colliders) {
        ColliderState& cs = *csp;
        Collider& c = *cs.collider;
        if (!I.structureDirty && cs.synced && !cs.shapeDirty && chainUnchanged(cs) && !meshChanged(cs))
            continue;
        BodyState* owner = findOwner(I, &c);
        const bool trigger = c.isTrigger();
        const Pose pose = poseOf(c.transform());
        const bool movingBody = owner && !owner->rb->isKinematic() && !trigger;
        if (shapeOutOfDate(cs, pose.scale, movingBody)) {
            if (cs.childIndex >= 0 && cs.owner) cs.owner->structureDirty = true;
            if (cs.owner && cs.childIndex >= 0 && cs.shape)
                cs.owner->compound->removeChildShape(cs.shape.get());
            if (cs.owner && cs.childIndex >= 0) {
                std::erase(cs.owner->children, &cs);
                cs.childIndex = -1;
            }
            removeOwnObject(I, cs);
            if (cs.object) cs.object->setCollisionShape(nullptr);
            buildShape(cs, pose.scale, movingBody);
            if (owner && !trigger) owner->structureDirty = true;
        }
        const bool wantCompound = owner && !trigger && cs.shape;
        if (owner != cs.owner || (cs.childIndex >= 0) != static_cast<bool>(wantCompound)) {
            if (cs.owner) cs.owner->structureDirty = true;
            if (owner) owner->structureDirty = true;
        }
        cs.owner = owner;
        if (!wantCompound && cs.shape)
            syncOwnObject(I, cs, pose);
        else
            removeOwnObject(I, cs);
        recordChain(cs);
        cs.synced = true;
    }
    for (auto& bsp : I.bodies) {
        BodyState& bs = *bsp;
        if (I.bodyByObject.count(bs.rb->gameObject()) == 0 || I.bodyByObject[bs.rb->gameObject()] != &bs) {
            // A second body on an object that already has one stays out of the world.
            if (bs.inWorld) I.world->removeRigidBody(bs.body.get());
            bs.inWorld = false;
            continue;
        }
        if (bs.structureDirty || !bs.inWorld) {
            if (bs.hasMovePosition) bs.rb->transform()->setPosition(bs.movePosition);
            if (bs.hasMoveRotation) bs.rb->transform()->setRotation(bs.moveRotation);
            bs.hasMovePosition = bs.hasMoveRotation = false;
            rebuildBody(I, bs, gravity_);
        } else {
            syncBodyChildren(bs);
            syncBodyPose(I, bs);
        }
    }
    I.structureDirty = false;
}

// ---- the step --------------------------------------------------------------------------------

namespace {

struct PendingCall {
    enum Kind { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerStay, TriggerExit } kind;
    Ref<Collider> self, other;
    Collision collision;
};

Vector3 preStepVelocity(const Collider* c) {
    const Rigidbody* rb = c->attachedRigidbody();
    const BodyState* bs = rb ? rb->physicsState() : nullptr;
    if (!bs) return Vector3(0);
    if (rb->isKinematic()) return fromBt(bs->body->getLinearVelocity());
    return bs->preStepVelocity;
}

struct TouchAccumulator {
    Collider* a = nullptr;
    Collider* b = nullptr;
    float minDistance = std::numeric_limits<float>::max();
    Vector3 impulseOnA{0};
    std::vector<ContactPoint> pointsForA;
};

Collision collisionFor(Collider* self, Collider* other, const TouchAccumulator* acc, bool selfIsA) {
    Collision col;
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.gameObject = other->gameObject();
    col.transform = other->transform();
    col.thisCollider = self;
    col.relativeVelocity = preStepVelocity(other) - preStepVelocity(self);
    if (acc) {
        col.impulse = selfIsA ? acc->impulseOnA : -acc->impulseOnA;
        col.contacts.reserve(acc->pointsForA.size());
        for (ContactPoint p : acc->pointsForA) {
            if (!selfIsA) p.normal = -p.normal;
            p.thisCollider = self;
            p.otherCollider = other;
            col.contacts.push_back(p);
        }
    }
    return col;
}

/// Calls one touch callback on the active components of `go`. `self` (may be null) and
/// `other` are checked between calls: a callback may take either side out of the scene.
void deliverTo(GameObject* go, PendingCall::Kind kind, const Collision& collision, const Ref<Collider>* self,
               const Ref<Collider>& other) {
    if (!go || !go->activeInHierarchy()) return;
    std::vector<Ref<Component>> comps;
    comps.reserve(go->components().size());
    for (const auto& c : go->components()) comps.emplace_back(c.get());
    for (const Ref<Component>& ref : comps) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled() || c->destroyPending()) continue;
        if ((self && !*self) || !other) return;
        Collider& o = *other.get();
        auto* extra = dynamic_cast<ContactCallbacks*>(c);
        switch (kind) {
            case PendingCall::CollisionEnter:
                Engine::Guard("OnCollisionEnter", [&] { c->OnCollisionEnter(collision); });
                break;
            case PendingCall::CollisionStay:
                if (extra) Engine::Guard("OnCollisionStay", [&] { extra->OnCollisionStay(collision); });
                break;
            case PendingCall::CollisionExit:
                if (extra) Engine::Guard("OnCollisionExit", [&] { extra->OnCollisionExit(collision); });
                break;
            case PendingCall::TriggerEnter:
                Engine::Guard("OnTriggerEnter", [&] { c->OnTriggerEnter(o); });
                break;
            case PendingCall::TriggerStay:
                if (extra) Engine::Guard("OnTriggerStay", [&] { extra->OnTriggerStay(o); });
                break;
            case PendingCall::TriggerExit:
                if (extra) Engine::Guard("OnTriggerExit", [&] { extra->OnTriggerExit(o); });
                break;
        }
    }
}

/// A touch goes to the collider's object and, when its body sits on another object, to that one.
void deliver(const PendingCall& call) {
    Collider* self = call.self.get();
    if (!self || !call.other) return;
    GameObject* own = self->gameObject();
    Rigidbody* rb = self->attachedRigidbody();
    GameObject* bodyObject = rb && rb->gameObject() != own ? rb->gameObject() : nullptr;
    deliverTo(own, call.kind, call.collision, &call.self, call.other);
    deliverTo(bodyObject, call.kind, call.collision, &call.self, call.other);
}

PairKey keyOf(const Collider* a, const Collider* b) {
    return PairKey{a->GetInstanceID(), b->GetInstanceID()};
}

}  // namespace

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0)) return;
    Impl& I = *impl_;
    Sync();
    // Drag, pre-step velocities.
    for (auto& bsp : I.bodies) {
        BodyState& bs = *bsp;
        if (!bs.inWorld) continue;
        btRigidBody& b = *bs.body;
        if (bs.rb->isKinematic()) continue;
        if (b.isActive()) {
            const float lin = std::max(0.0f, 1.0f - bs.rb->drag() * dt);
            const float ang = std::max(0.0f, 1.0f - bs.rb->angularDrag() * dt);
            if (lin != 1.0f) b.setLinearVelocity(b.getLinearVelocity() * lin);
            if (ang != 1.0f) b.setAngularVelocity(b.getAngularVelocity() * ang);
        }
        bs.preStepVelocity = fromBt(b.getLinearVelocity());
    }
    I.world->stepSimulation(dt, 0, dt);
    ++steps_;
    // Poses of the moving bodies go to their transforms.
    for (auto& bsp : I.bodies) {
        BodyState& bs = *bsp;
        if (!bs.inWorld || bs.rb->isKinematic()) continue;
        btRigidBody& b = *bs.body;
        const float maxW = bs.rb->maxAngularVelocity();
        const btVector3 w = b.getAngularVelocity();
        if (maxW >= 0 && w.length2() > maxW * maxW) b.setAngularVelocity(w * (maxW / w.length()));
        if (!b.isActive()) continue;
        Vector3 p;
        Quaternion q;
        objectPoseFromCom(*bs.rb, b.getWorldTransform(), p, q);
        Transform* t = bs.rb->transform();
        t->setPosition(p);
        t->setRotation(q);
        bs.writtenPosition = t->position();
        bs.writtenRotation = glm::normalize(t->rotation());
    }
    // Triggers carried by bodies follow them.
    for (auto& csp : I.colliders)
        if (csp->owner && csp->objectInWorld) syncOwnObject(I, *csp, poseOf(csp->collider->transform()));

    std::vector<PendingCall> calls;
    // Touches between solid colliders, from the contact manifolds.
    std::map<PairKey, TouchAccumulator> touches;
    std::vector<std::pair<Collider*, Collider*>> overlaps;  // (trigger, other)
    const int manifolds = I.dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = I.dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* c0 = colliderOf(o0, pt.m_index0);
            Collider* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0->isTrigger() || c1->isTrigger()) {
                // A trigger overlaps a solid collider of another body (or carried by one).
                if (c0->isTrigger() == c1->isTrigger() || pt.getDistance() > 0) continue;
                Collider* zone = c0->isTrigger() ? c0 : c1;
                Collider* other = zone == c0 ? c1 : c0;
                const ColliderState* zs = zone->physicsState();
                const ColliderState* os = other->physicsState();
                if (!zs || !os || (!zs->owner && !os->owner) || (zs->owner && zs->owner == os->owner))
                    continue;
                if (std::find(overlaps.begin(), overlaps.end(), std::make_pair(zone, other)) ==
                    overlaps.end())
                    overlaps.emplace_back(zone, other);
                continue;
            }
            const bool swap = c1->GetInstanceID() < c0->GetInstanceID();
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            TouchAccumulator& acc = touches[keyOf(a, b)];
            acc.a = a;
            acc.b = b;
            acc.minDistance = std::min(acc.minDistance, static_cast<float>(pt.getDistance()));
            // The normal points from body 1 towards body 0 (the push on body 0).
            const Vector3 n = fromBt(pt.m_normalWorldOnB);
            const Vector3 nA = swap ? -n : n;
            acc.impulseOnA += nA * static_cast<float>(pt.getAppliedImpulse());
            ContactPoint cp;
            cp.point = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
            cp.normal = nA;
            cp.separation = pt.getDistance();
            acc.pointsForA.push_back(cp);
        }
    }
    for (auto& [key, acc] : touches) {
        auto it = I.collisionPairs.find(key);
        const bool known = it != I.collisionPairs.end();
        if (!known && acc.minDistance > kNewTouchDistance) continue;
        const PendingCall::Kind kind = known ? PendingCall::CollisionStay : PendingCall::CollisionEnter;
        if (!known)
            it = I.collisionPairs.emplace(key, PairState{Ref<Collider>(acc.a), Ref<Collider>(acc.b), false})
                     .first;
        it->second.seen = true;
        calls.push_back({kind, acc.a, acc.b, collisionFor(acc.a, acc.b, &acc, true)});
        calls.push_back({kind, acc.b, acc.a, collisionFor(acc.b, acc.a, &acc, false)});
    }
    for (auto it = I.collisionPairs.begin(); it != I.collisionPairs.end();) {
        PairState& ps = it->second;
        if (ps.seen) {
            ps.seen = false;
            ++it;
            continue;
        }
        Collider* a = ps.a.get();
        Collider* b = ps.b.get();
        if (a && b) {
            calls.push_back({PendingCall::CollisionExit, a, b, collisionFor(a, b, nullptr, true)});
            calls.push_back({PendingCall::CollisionExit, b, a, collisionFor(b, a, nullptr, false)});
        }
        it = I.collisionPairs.erase(it);
    }
    // Trigger zones, in a stable order.
    std::sort(overlaps.begin(), overlaps.end(), [](const auto& x, const auto& y) {
        return keyOf(x.first, x.second) < keyOf(y.first, y.second);
    });
    for (const auto& [zone, other] : overlaps) {
        const PairKey key = keyOf(zone, other);
        auto it = I.triggerPairs.find(key);
        const bool known = it != I.triggerPairs.end();
        if (!known)
            it = I.triggerPairs.emplace(key, PairState{Ref<Collider>(zone), Ref<Collider>(other), false})
                     .first;
        it->second.seen = true;
        const PendingCall::Kind kind = known ? PendingCall::TriggerStay : PendingCall::TriggerEnter;
        calls.push_back({kind, zone, other, {}});
        calls.push_back({kind, other, zone, {}});
    }
    for (auto it = I.triggerPairs.begin(); it != I.triggerPairs.end();) {
        PairState& ps = it->second;
        if (ps.seen) {
            ps.seen = false;
            ++it;
            continue;
        }
        if (ps.a && ps.b) {
            calls.push_back({PendingCall::TriggerExit, ps.a, ps.b, {}});
            calls.push_back({PendingCall::TriggerExit, ps.b, ps.a, {}});
        }
        it = I.triggerPairs.erase(it);
    }
    for (const PendingCall& call : calls) deliver(call);
}

void PhysicsWorld::SendCollisionEnter(GameObject& target, const Collision& collision) {
    if (!collision.collider) return;
    deliverTo(&target, PendingCall::CollisionEnter, collision, nullptr, Ref<Collider>(collision.collider));
}

void PhysicsWorld::SendTriggerEnter(GameObject& target, Collider& other) {
    deliverTo(&target, PendingCall::TriggerEnter, Collision{}, nullptr, Ref<Collider>(&other));
}

// ---- queries ---------------------------------------------------------------------------------

namespace {

struct RayHitRecord {
    Collider* collider;
    float fraction;
    Vector3 normal;
    int triangle;
};

struct RayCollector : btCollisionWorld::RayResultCallback {
    int layerMask = ~0;
    bool hitTriggers = true;
    std::vector<RayHitRecord> hits;

    bool allowed(const Collider* c) const {
        if (!c || !c->isActiveAndEnabled()) return false;
        if (c->isTrigger() && !hitTriggers) return false;
        return layerAllowed(c, layerMask);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (const ColliderState* cs = stateOfObject(obj)) return allowed(cs->collider);
        if (const BodyState* bs = bodyOfObject(obj)) return !bs->children.empty();
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* obj = r.m_collisionObject;
        int child = -1;
        int triangle = -1;
        if (const BodyState* bs = bodyOfObject(obj)) {
            if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1) {
                child = r.m_localShapeInfo->m_triangleIndex;
            } else if (r.m_localShapeInfo) {
                // A triangle of a mesh child: the body's first mesh child.
                triangle = r.m_localShapeInfo->m_triangleIndex;
                for (size_t i = 0; i < bs->children.size(); ++i)
                    if (bs->children[i]->meshTriangles) {
                        child = static_cast<int>(i);
                        break;
                    }
            }
        } else if (r.m_localShapeInfo) {
            const ColliderState* cs = stateOfObject(obj);
            if (cs && cs->meshTriangles) triangle = r.m_localShapeInfo->m_triangleIndex;
        }
        Collider* c = colliderOf(obj, child);
        if (!allowed(c)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({c, static_cast<float>(r.m_hitFraction), glm::normalize(fromBt(n)), triangle});
        m_collisionObject = obj;
        return m_closestHitFraction;  // keep looking: every hit is collected
    }
};

RaycastHit toHit(const RayHitRecord& rec, const Vector3& from, const Vector3& to, float length) {
    RaycastHit hit;
    hit.collider = rec.collider;
    hit.rigidbody = rec.collider->attachedRigidbody();
    hit.transform = rec.collider->transform();
    hit.distance = rec.fraction * length;
    hit.point = from + (to - from) * rec.fraction;
    hit.normal = rec.normal;
    hit.triangleIndex = rec.triangle;
    return hit;
}

bool rayEnds(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& to, float& length) {
    const float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(len)) return false;
    length = std::min(maxDistance, kMaxRayLength);
    to = origin + direction / len * length;
    return true;
}

}  // namespace

namespace {
struct WorldRay {
    Vector3 to{0};
    float length = 0;
    RayCollector cb;
};
/// Casts a ray through the whole world, collecting every allowed hit; false when none.
bool castRay(btCollisionWorld& world, const Vector3& origin, const Vector3& direction, float maxDistance,
             int layerMask, bool hitTriggers, WorldRay& ray) {
    if (!rayEnds(origin, direction, maxDistance, ray.to, ray.length)) return false;
    ray.cb.layerMask = layerMask;
    ray.cb.hitTriggers = hitTriggers;
    world.rayTest(toBt(origin), toBt(ray.to), ray.cb);
    return !ray.cb.hits.empty();
}
bool hitsTriggers(QueryTriggerInteraction q, bool global) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && global);
}
bool nearer(const RayHitRecord& a, const RayHitRecord& b) {
    return a.fraction < b.fraction;
}
}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
    if (autoSyncTransforms_) Sync();
    WorldRay ray;
    std::vector<RaycastHit> out;
    if (!castRay(*impl_->world, origin, direction, maxDistance, layerMask,
                 hitsTriggers(triggers, queriesHitTriggers_), ray))
        return out;
    std::sort(ray.cb.hits.begin(), ray.cb.hits.end(), nearer);
    std::vector<Collider*> seen;
    for (const RayHitRecord& rec : ray.cb.hits) {
        if (std::find(seen.begin(), seen.end(), rec.collider) != seen.end()) continue;
        seen.push_back(rec.collider);
        out.push_back(toHit(rec, origin, ray.to, ray.length));
    }
    return out;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    if (autoSyncTransforms_) Sync();
    WorldRay ray;
    if (!castRay(*impl_->world, origin, direction, maxDistance, layerMask,
                 hitsTriggers(triggers, queriesHitTriggers_), ray))
        return false;
    hit =
        toHit(*std::min_element(ray.cb.hits.begin(), ray.cb.hits.end(), nearer), origin, ray.to, ray.length);
    return true;
}

bool PhysicsWorld::RaycastCollider(const Collider& c, const Vector3& origin, const Vector3& direction,
                                   RaycastHit& hit, float maxDistance) {
    Vector3 to;
    float length = 0;
    if (!rayEnds(origin, direction, maxDistance, to, length)) return false;
    if (autoSyncTransforms_) Sync();
    const ColliderState* cs = c.state_;
    if (!cs || !cs->shape) return false;
    RayCollector cb;
    btCollisionObject* obj = nullptr;
    btTransform where;
    if (cs->objectInWorld) {
        obj = cs->object.get();
        where = obj->getWorldTransform();
    } else if (cs->owner && cs->childIndex >= 0) {
        obj = cs->owner->body.get();
        where = obj->getWorldTransform() * cs->childTransform;
    } else {
        return false;
    }
    btTransform from, end;
    from.setIdentity();
    end.setIdentity();
    from.setOrigin(toBt(origin));
    end.setOrigin(toBt(to));
    btCollisionWorld::rayTestSingle(from, end, obj, cs->shape.get(), where, cb);
    float best = 2;
    for (RayHitRecord& rec : cb.hits) {
        if (rec.fraction >= best) continue;
        best = rec.fraction;
        rec.collider = const_cast<Collider*>(&c);
        if (!cs->meshTriangles) rec.triangle = -1;
        hit = toHit(rec, origin, to, length);
    }
    return best <= 1;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (!(radius >= 0)) return out;
    if (autoSyncTransforms_) Sync();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probeObject;
    probeObject.setCollisionShape(&sphere);
    probeObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    struct Probe : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        int layerMask = ~0;
        bool hitTriggers = true;
        std::vector<Collider*>* out = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return stateOfObject(obj) || bodyOfObject(obj);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 0) return 0;
            const bool selfIs0 = w0->getCollisionObject() == self;
            Collider* c = colliderOf(selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject(),
                                     selfIs0 ? index1 : index0);
            if (!c || (c->isTrigger() && !hitTriggers) || !layerAllowed(c, layerMask)) return 0;
            if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0;
        }
    } probe;
    probe.self = &probeObject;
    probe.layerMask = layerMask;
    probe.hitTriggers = hitsTriggers(triggers, queriesHitTriggers_);
    probe.out = &out;
    impl_->world->contactTest(&probeObject, probe);
    return out;
}

}  // namespace engine
