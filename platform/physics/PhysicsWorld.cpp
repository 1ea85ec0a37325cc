// The world's set-up, the registration of colliders and bodies, gravity and the step. The other
// concerns live in the sources listed in PhysicsWorldImpl.h.

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldGravity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Pass a collider state, a body state or both. One map entry serves the whole transform: colliders
// pile up in a list, while the body has a single slot that the latest registration takes.
void watch(PhysicsWorld::Impl& I, Transform* t, ColliderState* cs, BodyState* bs) {
    t->Watch();
    Watched& w = I.watched[t];
    if (cs) w.colliders.push_back(cs);
    if (bs) w.body = bs;
}

// Undoes one watch() call. The transform's own Unwatch runs even when the map has no entry, so
// Watch and Unwatch stay paired, and the entry goes once neither colliders nor a body are left in
// it.
void unwatch(PhysicsWorld::Impl& I, Transform* t, ColliderState* cs, BodyState* bs) {
    t->Unwatch();
    auto it = I.watched.find(t);
    if (it == I.watched.end()) return;
    if (cs) std::erase(it->second.colliders, cs);
    // The slot may already hold another body registered later on the same transform; that one must
    // stay.
    if (bs && it->second.body == bs) it->second.body = nullptr;
    if (it->second.colliders.empty() && !it->second.body) I.watched.erase(it);
}
}  // namespace

// ---- world set-up ----------------------------------------------------------------------------

namespace {
// Bullet's default pools hold 4096 manifolds and 4096 collision algorithms, set up (and written
// through) whenever a world is made, which is every scene run of a test or the scenario runner.
// A scene touches far fewer pairs at once; past the pool Bullet allocates on demand.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
}  // namespace

// The dispatcher is built from config, and the world from raw pointers to the other four, which it
// does not own. Members initialise in the order the struct declares them, not in the order of this
// list, so that declaration must keep config first and world last among these five.
PhysicsWorld::Impl::Impl()
    : config(std::make_unique<btDefaultCollisionConfiguration>(poolSizes())),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get())) {
    // Only moving objects refresh their boxes each step; static ones are refreshed when moved.
    world->setForceUpdateAllAabbs(false);
    // These are Bullet globals, not settings of one world: each new world stores the same two
    // functions again.
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
}

// Bullet holds raw pointers to its collision objects, so each one leaves the world before the
// state that owns it is freed.
PhysicsWorld::Impl::~Impl() {
    for (auto& bs : bodies)
        if (bs->inWorld) world->removeRigidBody(bs->body.get());
    for (auto& cs : colliders)
        if (cs->objectInWorld) world->removeCollisionObject(cs->object.get());
    for (auto& b : batches)
        if (b->inWorld) world->removeCollisionObject(b->object.get());
    // Clearing by hand while the world still exists fixes the order of destruction, whatever the
    // order of the members in Impl.
    batches.clear();
    bodies.clear();
    colliders.clear();
}

PhysicsWorld::PhysicsWorld() : engine_(Engine::current()), impl_(std::make_unique<Impl>()) {
    impl_->world->setGravity(toBt(WorldGravity::get()));
    impl_->gravityVersion = WorldGravity::version();
    // The callback captures this. The class cannot be copied or moved, so the pointer holds until
    // the destructor clears the callback. Without a current engine nothing is installed, and Step
    // has to be called directly.
    if (engine_) engine_->setPhysicsStep([this](float dt) { Step(dt); });
}

PhysicsWorld::~PhysicsWorld() {
    // Goes first, so the engine cannot call Step on a world that is being torn down.
    if (engine_) engine_->setPhysicsStep(nullptr);
    // Objects normally go before the world; any collider or body still here lets go of it.
    for (auto& cs : impl_->colliders) {
        // The watched map is left alone because it is destroyed with impl_ right after this body;
        // just the transform's side needs undoing.
        cs->collider->transform()->Unwatch();
        cs->collider->state_ = nullptr;
        cs->collider->world_ = nullptr;
    }
    for (auto& bs : impl_->bodies) {
        bs->rb->transform()->Unwatch();
        bs->rb->state_ = nullptr;
        bs->rb->world_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::get() {
    Engine* e = Engine::current();
    if (!e) throw std::logic_error("PhysicsWorld: no engine is running");
    return e->service<PhysicsWorld>();
}

// Unlike get(), this neither creates the world nor throws: it returns null when there is no engine
// or no world yet.
PhysicsWorld* PhysicsWorld::find() {
    Engine* e = Engine::current();
    return e ? e->findService<PhysicsWorld>() : nullptr;
}

// Counts registered states, including those whose Bullet object is not in the world at the moment.
int PhysicsWorld::colliderCount() const {
    return static_cast<int>(impl_->colliders.size());
}
int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}

// ---- gravity ---------------------------------------------------------------------------------

Vector3 PhysicsWorld::gravity() const {
    return WorldGravity::get();
}

void PhysicsWorld::setGravity(const Vector3& g) {
    WorldGravity::set(g);
    applyGravity();
}

void PhysicsWorld::applyGravity() {
    const Vector3 g = WorldGravity::get();
    impl_->gravityVersion = WorldGravity::version();
    // Bullet's setGravity also overwrites the gravity of its active bodies, so the loop below has
    // to come after it to put zero back on bodies that opt out.
    impl_->world->setGravity(toBt(g));
    for (auto& bs : impl_->bodies) {
        const bool on = bs->rb->useGravity() && !bs->rb->isKinematic();
        bs->body->setGravity(on ? toBt(g) : btVector3(0, 0, 0));
        // A sleeping body is not integrated and would hang where it rests under the new gravity.
        if (on) bs->body->activate();
    }
}

// ---- registration ----------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider* c) {
    // Sets up the bookkeeping and marks the collider dirty; its place in the simulation is worked
    // out when the world is next brought up to date.
    Impl& I = *impl_;
    auto cs = std::make_unique<ColliderState>();
    ColliderState* raw = cs.get();
    raw->collider = c;
    // Colliders and bodies draw from the same counter, so these numbers follow the order of
    // registration across both.
    raw->seq = I.nextSeq++;
    // Read before the push, so it is the slot the state is about to take: with three colliders
    // present the new one gets index 3. removeCollider relies on it to find the slot without a
    // search.
    raw->index = I.colliders.size();
    raw->isMesh = c->shapeType() == ColliderShape::Mesh;
    c->state_ = raw;
    c->world_ = this;
    // Moving the unique_ptr does not move the state itself, so raw and the pointers stored in the
    // collider stay valid.
    I.colliders.push_back(std::move(cs));
    if (raw->isMesh) {
        raw->meshIndex = I.meshColliders.size();
        I.meshColliders.push_back(raw);
    }
    watch(I, c->transform(), raw, nullptr);
    markColliderDirty(I, *raw);
}

void PhysicsWorld::removeCollider(Collider* c) {
    Impl& I = *impl_;
    ColliderState* cs = c->state_;
    if (!cs) return;
    // The state is detached from the world, its batch, its body, the touch pairs and the watch
    // list before it is freed at the end.
    removeOwnObject(I, *cs);
    leaveBatch(I, *cs);
    if (BodyState* owner = cs->owner) {
        // Out of the body now; the body is rebuilt before its next use.
        leaveOwner(*cs);
        markBodyDirty(I, *owner);
    }
    forgetPairsOf(I, c);
    unwatch(I, c->transform(), cs, nullptr);
    // Same swap-remove as for the main list below. If this collider is itself the last, it is
    // written onto itself and then popped.
    if (cs->isMesh) {
        ColliderState* last = I.meshColliders.back();
        I.meshColliders[cs->meshIndex] = last;
        last->meshIndex = cs->meshIndex;
        I.meshColliders.pop_back();
    }
    c->state_ = nullptr;
    c->world_ = nullptr;
    // Swap-remove: the last collider takes the freed slot.
    const size_t i = cs->index;
    // Keeps the state alive until the function returns. Example: removing index 1 of five moves
    // the state at index 4 into slot 1 and sets its index to 1; removing index 4 skips the move
    // and just pops.
    std::unique_ptr<ColliderState> doomed = std::move(I.colliders[i]);
    if (i + 1 != I.colliders.size()) {
        I.colliders[i] = std::move(I.colliders.back());
        I.colliders[i]->index = i;
    }
    I.colliders.pop_back();
}

void PhysicsWorld::colliderChanged(Collider* c) {
    ColliderState* cs = c->state_;
    if (!cs) return;
    cs->shapeDirty = true;
    markColliderDirty(*impl_, *cs);
}

void PhysicsWorld::addBody(Rigidbody* rb) {
    Impl& I = *impl_;
    auto bs = std::make_unique<BodyState>();
    bs->rb = rb;
    bs->seq = I.nextSeq++;
    // Starts empty, with Bullet's dynamic tree over the children turned on.
    bs->compound = std::make_unique<btCompoundShape>(true, 0);
    const Pose pose = poseOf(rb->transform());
    // No motion state is given: poses are set on the body directly and read back in Step. Inertia
    // starts at zero because the compound has no children yet.
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, bs->compound.get(),
                                                  btVector3(0, 0, 0));
    bs->body = std::make_unique<btRigidBody>(info);
    bs->body->setUserIndex(kBodyObject);
    // Leads from a Bullet object back to its state. The pointer outlives the std::move below,
    // since the state stays at its address.
    bs->body->setUserPointer(bs.get());
    // Bullet places a body by its centre of mass, so the object's pose is converted; Step converts
    // back with objectPoseFromCom.
    bs->body->setWorldTransform(comFrame(*rb, pose));
    // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
    // they must start equal or the first step would see a jump.
    bs->body->setInterpolationWorldTransform(bs->body->getWorldTransform());
    bs->writtenPosition = pose.position;
    bs->writtenRotation = pose.rotation;
    bs->writtenScale = pose.scale;
    rb->state_ = bs.get();
    rb->world_ = this;
    applyBodySettings(*bs, WorldGravity::get());
    // removeBody saves the velocities in the component, so a body that is removed and added again
    // carries on at its old speed.
    if (!rb->isKinematic()) {
        bs->body->setLinearVelocity(toBt(rb->velocity_));
        bs->body->setAngularVelocity(toBt(rb->angularVelocity_));
    }
    BodyState* raw = bs.get();
    // emplace does not replace an existing entry: with two bodies on one object the first stays in
    // charge until removeBody hands over.
    I.bodyByObject.emplace(rb->gameObject(), raw);
    I.bodies.push_back(std::move(bs));
    watch(I, rb->transform(), nullptr, raw);
    markBodyDirty(I, *raw);
    // The colliders at and below its object may belong to it now.
    for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>(true))
        if (c->state_ && c->world_ == this) markColliderDirty(I, *c->state_);
}

void PhysicsWorld::removeBody(Rigidbody* rb) {
    Impl& I = *impl_;
    BodyState* bs = rb->state_;
    if (!bs) return;
    // Read back before the Bullet body is destroyed, for addBody to restore.
    rb->velocity_ = fromBt(bs->body->getLinearVelocity());
    rb->angularVelocity_ = fromBt(bs->body->getAngularVelocity());
    if (bs->inWorld) I.world->removeRigidBody(bs->body.get());
    bs->inWorld = false;
    // Its colliders look for a new owner (a body further up, or none: static).
    const std::vector<ColliderState*> members = bs->members;
    // Walks a copy, so the loop holds even when leaving the owner edits the body's own member
    // list.
    for (ColliderState* cs : members) {
        forgetPairsOf(I, cs->collider);
        leaveOwner(*cs);
        markColliderDirty(I, *cs);
    }
    auto it = I.bodyByObject.find(rb->gameObject());
    // A second body on the object is not the one in the map, and removing it must leave the entry
    // alone.
    if (it != I.bodyByObject.end() && it->second == bs) {
        I.bodyByObject.erase(it);
        // Another enabled body on the same object takes over.
        for (auto& other : I.bodies)
            if (other.get() != bs && other->rb->gameObject() == rb->gameObject()) {
                I.bodyByObject.emplace(rb->gameObject(), other.get());
                other->structureDirty = true;
                markBodyDirty(I, *other);
                for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>(true))
                    if (c->state_ && c->world_ == this) markColliderDirty(I, *c->state_);
                break;
            }
    }
    unwatch(I, rb->transform(), nullptr, bs);
    rb->state_ = nullptr;
    rb->world_ = nullptr;
    // Frees the state, so it comes after every use of bs.
    std::erase_if(I.bodies, [bs](const auto& p) { return p.get() == bs; });
}

void PhysicsWorld::bodyChanged(Rigidbody* rb, bool rebuild) {
    BodyState* bs = rb->state_;
    if (!bs) return;
    Impl& I = *impl_;
    if (rebuild) {
        // The form of its mesh colliders may change with it (triangles or hull).
        bs->structureDirty = true;
        markBodyDirty(I, *bs);
        for (ColliderState* m : bs->members) markColliderDirty(I, *m);
    }
    // Both old values are taken before applyBodySettings, which would otherwise hide what changed.
    const bool wasKinematic = bs->body->isKinematicObject();
    const int oldFlags = bs->body->getCollisionFlags();
    applyBodySettings(*bs, WorldGravity::get());
    // A switch in either direction starts from rest: speed gained in the old mode is dropped, and
    // the levelled transforms leave no leftover movement to be read as velocity.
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

void PhysicsWorld::bodyMoveRequested(Rigidbody* rb) {
    // Just queues the body; the requested move is carried out when the world is next brought up to
    // date.
    if (BodyState* bs = rb->state_) markBodyDirty(*impl_, *bs);
}

// ---- the step --------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    // Written this way round so that NaN is refused too; dt <= 0 would let it through.
    if (!(dt > 0)) return;
    Impl& I = *impl_;
    syncWorld(true);
    // Drag, pre-step velocities.
    bool anyMovingBody = false;
    for (auto& bsp : I.bodies) {
        BodyState& bs = *bsp;
        if (!bs.inWorld) continue;
        btRigidBody& b = *bs.body;
        if (bs.rb->isKinematic()) continue;
        anyMovingBody = true;
        if (b.isActive()) {
            // Drag 2 at a step of 0.02 gives 0.96, so a speed of 10 becomes 9.6. The clamp matters
            // for large products: drag 100 would give -1 and reverse the motion, but stops the
            // body instead.
            const float lin = std::max(0.0f, 1.0f - bs.rb->drag() * dt);
            const float ang = std::max(0.0f, 1.0f - bs.rb->angularDrag() * dt);
            if (lin != 1.0f) b.setLinearVelocity(b.getLinearVelocity() * lin);
            if (ang != 1.0f) b.setAngularVelocity(b.getAngularVelocity() * ang);
        }
        // Taken after drag and before contacts are solved, so it holds the speed going into a
        // touch, not the one after the bounce. Sleeping bodies are recorded too.
        bs.preStepVelocity = fromBt(b.getLinearVelocity());
    }
    if (I.world->onlyCollisionsToFind(anyMovingBody)) {
        // Kinematic and static objects only: nothing to integrate or solve, only touches to
        // find (the velocities of the kinematic bodies follow their moves, as in a full step).
        for (auto& bsp : I.bodies)
            if (bsp->inWorld) bsp->body->saveKinematicState(dt);
        // stepSimulation would fill these in itself; calling collision detection directly bypasses
        // that.
        btDispatcherInfo& info = I.world->getDispatchInfo();
        info.m_timeStep = dt;
        info.m_stepCount = 0;
        I.world->performDiscreteCollisionDetection();
    } else {
        // With zero substeps Bullet advances once by exactly dt, with no accumulator or
        // interpolation of its own.
        I.world->stepSimulation(dt, 0, dt);
    }
    ++steps_;
    // Poses of the moving bodies go to their transforms; triggers they carry follow them.
    for (auto& bsp : I.bodies) {
        BodyState& bs = *bsp;
        if (!bs.inWorld || bs.rb->isKinematic()) continue;
        btRigidBody& b = *bs.body;
        const float maxW = bs.rb->maxAngularVelocity();
        const btVector3 w = b.getAngularVelocity();
        // Comparing squares avoids a root in the usual case. With a limit of 7 and a spin of 14,
        // 196 > 49 and the factor is 0.5. A negative limit turns the clamp off; zero stops all
        // spin.
        if (maxW >= 0 && w.length2() > maxW * maxW) b.setAngularVelocity(w * (maxW / w.length()));
        // A sleeping body has not moved, so its transform is not written.
        if (!b.isActive()) continue;
        Vector3 p;
        Quaternion q;
        objectPoseFromCom(*bs.rb, b.getWorldTransform(), p, q);
        Transform* t = bs.rb->transform();
        t->setPosition(p);
        t->setRotation(q);
        // Read back from the transform instead of copying p and q, since the round trip through
        // parent transforms can change the last digits.
        bs.writtenPosition = t->position();
        bs.writtenRotation = glm::normalize(t->rotation());
    }
    // A separate pass, because writing one body's transform also moves whatever hangs below it;
    // poses are read once all bodies are written.
    for (auto& bsp : I.bodies)
        for (ColliderState* m : bsp->members)
            if (m->objectInWorld) syncOwnObject(I, *m, poseOf(m->collider->transform()));
    // Comes last: the callbacks run game code, which may add or remove bodies and would upset the
    // loops above, and they should see the final poses.
    deliverTouches(I);
}

}  // namespace engine
