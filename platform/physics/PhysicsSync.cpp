// Bringing the world up to date with the scene: only what changed since the last Sync is
// visited (see PhysicsWorldImpl.h).

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldGravity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

void markColliderDirty(PhysicsWorld::Impl& I, ColliderState& cs) {
    if (cs.dirty) return;
    cs.dirty = true;
    I.dirtyColliders.emplace_back(cs.collider);
}

void markBodyDirty(PhysicsWorld::Impl& I, BodyState& bs) {
    if (bs.dirty) return;
    bs.dirty = true;
    I.dirtyBodies.emplace_back(bs.rb);
}

void removeOwnObject(PhysicsWorld::Impl& I, ColliderState& cs) {
    if (cs.objectInWorld) I.world->removeCollisionObject(cs.object.get());
    cs.objectInWorld = false;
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
        removeOwnObject(I, cs);
        cs.object->setCollisionShape(cs.shape.get());
    }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (cs.object->getCollisionFlags() != flags) {
        removeOwnObject(I, cs);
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
    if (cs.objectInWorld && (group != cs.objectGroup || mask != cs.objectMask)) removeOwnObject(I, cs);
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

void leaveBatch(PhysicsWorld::Impl& I, ColliderState& cs) {
    StaticBatch* b = cs.batch;
    if (!b) return;
    // Bullet moves the last child into the freed place; so does the list of children.
    const int i = cs.batchIndex;
    b->compound->removeChildShapeByIndex(i);
    ColliderState* last = b->children.back();
    b->children[static_cast<size_t>(i)] = last;
    last->batchIndex = i;
    b->children.pop_back();
    cs.batch = nullptr;
    cs.batchIndex = -1;
    auto open = I.openBatches.find(b->key);
    if (open == I.openBatches.end()) I.openBatches.emplace(b->key, b);  // it has room again
    if (!b->dirty) {
        b->dirty = true;
        I.dirtyBatches.push_back(b);
    }
}

void settleBatches(PhysicsWorld::Impl& I) {
    for (StaticBatch* b : I.dirtyBatches) {
        b->dirty = false;
        if (b->children.empty()) {
            if (b->inWorld) I.world->removeCollisionObject(b->object.get());
            b->inWorld = false;
            continue;  // freed below
        }
        b->compound->recalculateLocalAabb();
        if (!b->inWorld) {
            const int group = b->key.trigger ? kTrigger : kStatic;
            const int mask = b->key.trigger ? kTriggerMask : kStaticMask;
            I.world->addCollisionObject(b->object.get(), group, mask);
            b->inWorld = true;
        } else {
            I.world->updateSingleAabb(b->object.get());
        }
    }
    if (I.dirtyBatches.empty()) return;
    I.dirtyBatches.clear();
    // Empty batches go (they took no children since, or they would not be empty).
    for (size_t i = 0; i < I.batches.size();) {
        StaticBatch* b = I.batches[i].get();
        if (!b->children.empty() || b->inWorld) {
            ++i;
            continue;
        }
        auto open = I.openBatches.find(b->key);
        if (open != I.openBatches.end() && open->second == b) I.openBatches.erase(open);
        I.batches[i] = std::move(I.batches.back());
        I.batches.pop_back();
    }
}

void leaveOwner(ColliderState& cs) {
    BodyState* bs = cs.owner;
    if (!bs) return;
    if (cs.childIndex >= 0) {
        if (cs.shape) bs->compound->removeChildShape(cs.shape.get());
        std::erase(bs->children, &cs);
        cs.childIndex = -1;
        bs->structureDirty = true;
    }
    std::erase(bs->members, &cs);
    if (cs.object && cs.ignored == bs->body.get()) {
        cs.object->setIgnoreCollisionCheck(cs.ignored, false);
        cs.ignored = nullptr;
    }
    cs.owner = nullptr;
}

}  // namespace physics_detail

namespace {

BodyState* findOwner(PhysicsWorld::Impl& I, const Collider* c) {
    if (I.bodyByObject.empty()) return nullptr;
    for (const Transform* t = c->transform(); t; t = t->parent()) {
        auto it = I.bodyByObject.find(t->gameObject());
        if (it != I.bodyByObject.end()) return it->second;
    }
    return nullptr;
}

void structureChanged(PhysicsWorld::Impl& I, BodyState& bs) {
    bs.structureDirty = true;
    markBodyDirty(I, bs);
}

void markBatchDirty(PhysicsWorld::Impl& I, StaticBatch& b) {
    if (b.dirty) return;
    b.dirty = true;
    I.dirtyBatches.push_back(&b);
}

BatchKey batchKeyOf(const Collider& c, const Pose& pose) {
    BatchKey k;
    k.trigger = c.isTrigger();
    k.friction = c.material().dynamicFriction;
    k.bounciness = c.material().bounciness;
    k.cellX = static_cast<int64_t>(std::floor(pose.position.x / kBatchCell));
    k.cellZ = static_cast<int64_t>(std::floor(pose.position.z / kBatchCell));
    return k;
}

StaticBatch& openBatch(PhysicsWorld::Impl& I, const BatchKey& key) {
    auto it = I.openBatches.find(key);
    if (it != I.openBatches.end() && static_cast<int>(it->second->children.size()) < kBatchSize)
        return *it->second;
    auto b = std::make_unique<StaticBatch>();
    b->key = key;
    b->compound = std::make_unique<btCompoundShape>(true, 0);
    b->object = std::make_unique<btCollisionObject>();
    b->object->setUserIndex(kBatchObject);
    b->object->setUserPointer(b.get());
    b->object->setCollisionShape(b->compound.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->object->setCollisionFlags(flags);
    b->object->setFriction(key.friction);
    b->object->setRestitution(key.bounciness);
    b->object->forceActivationState(ISLAND_SLEEPING);
    StaticBatch* raw = b.get();
    I.batches.push_back(std::move(b));
    I.openBatches[key] = raw;
    return *raw;
}

/// A static box or sphere as a child of the batch of its kind, material and area (it stays in
/// its batch when it moves, unless its kind or material changed).
void placeInBatch(PhysicsWorld::Impl& I, ColliderState& cs, const Pose& pose) {
    const Collider& c = *cs.collider;
    if (StaticBatch* b = cs.batch) {
        const BatchKey& k = b->key;
        if (k.trigger == c.isTrigger() && k.friction == c.material().dynamicFriction &&
            k.bounciness == c.material().bounciness) {
            if (!samePose(pose, cs.objectPose)) {
                b->compound->updateChildTransform(cs.batchIndex, colliderWorld(c, pose), false);
                cs.objectPose = pose;
                markBatchDirty(I, *b);
            }
            return;
        }
        leaveBatch(I, cs);
    }
    StaticBatch& b = openBatch(I, batchKeyOf(c, pose));
    b.compound->addChildShape(colliderWorld(c, pose), cs.shape.get());
    cs.batch = &b;
    cs.batchIndex = static_cast<int>(b.children.size());
    b.children.push_back(&cs);
    cs.objectPose = pose;
    if (static_cast<int>(b.children.size()) >= kBatchSize) I.openBatches.erase(b.key);
    markBatchDirty(I, b);
}

/// A collider that was queued: its owner, shape, place in its body and own object.
void processCollider(PhysicsWorld::Impl& I, ColliderState& cs) {
    cs.dirty = false;
    Collider& c = *cs.collider;
    BodyState* owner = findOwner(I, &c);
    const bool trigger = c.isTrigger();
    const Pose pose = poseOf(c.transform());
    const bool movingBody = owner && !owner->rb->isKinematic() && !trigger;
    if (shapeOutOfDate(cs, pose.scale, movingBody)) {
        if (cs.owner && cs.childIndex >= 0) {
            if (cs.shape) cs.owner->compound->removeChildShape(cs.shape.get());
            std::erase(cs.owner->children, &cs);
            cs.childIndex = -1;
            structureChanged(I, *cs.owner);
        }
        leaveBatch(I, cs);
        removeOwnObject(I, cs);
        if (cs.object) cs.object->setCollisionShape(nullptr);
        buildShape(cs, pose.scale, movingBody);
        if (owner && !trigger) structureChanged(I, *owner);
    }
    const bool wantCompound = owner && !trigger && cs.shape;
    if (owner != cs.owner) {
        if (BodyState* former = cs.owner) {
            leaveOwner(cs);
            structureChanged(I, *former);
        }
        cs.owner = owner;
        if (owner) {
            owner->members.push_back(&cs);
            structureChanged(I, *owner);
        }
    } else if (owner && (cs.childIndex >= 0) != wantCompound) {
        structureChanged(I, *owner);
    }
    const bool wantBatch = !owner && cs.shape && !cs.isMesh;
    if (wantBatch) {
        removeOwnObject(I, cs);
        placeInBatch(I, cs, pose);
    } else {
        leaveBatch(I, cs);
        if (!wantCompound && cs.shape)
            syncOwnObject(I, cs, pose);
        else
            removeOwnObject(I, cs);
    }
    cs.synced = true;
    // Its place relative to its body may have changed.
    if (owner && cs.childIndex >= 0) {
        owner->childrenMoved = true;
        markBodyDirty(I, *owner);
    }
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
    // Children in the order their colliders were enabled (the first one's material counts).
    std::sort(bs.members.begin(), bs.members.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->seq < b->seq; });
    for (ColliderState* csp : bs.members) {
        ColliderState& cs = *csp;
        if (cs.collider->isTrigger()) continue;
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
    applyBodySettings(bs, gravity);
    b.setWorldTransform(com);
    b.setInterpolationWorldTransform(com);
    bs.writtenPosition = pose.position;
    bs.writtenRotation = pose.rotation;
    bs.writtenScale = pose.scale;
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

void syncBodyPose(PhysicsWorld::Impl& I, BodyState& bs, bool beforeStep) {
    Rigidbody& rb = *bs.rb;
    Transform* t = rb.transform();
    btRigidBody& b = *bs.body;
    const bool moving = bs.hasMovePosition || bs.hasMoveRotation;
    if (bs.hasMovePosition) t->setPosition(bs.movePosition);
    if (bs.hasMoveRotation) t->setRotation(bs.moveRotation);
    bs.hasMovePosition = bs.hasMoveRotation = false;
    const Pose pose = poseOf(t);
    if (!sameScale(pose.scale, bs.writtenScale)) {
        // The shapes carry the scale: every collider of the body is built again.
        bs.writtenScale = pose.scale;
        for (ColliderState* m : bs.members) markColliderDirty(I, *m);
    }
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
    // The step refreshes the boxes of active bodies itself; a query needs the box now.
    if (bs.inWorld && !(beforeStep && b.isActive())) I.world->updateSingleAabb(&b);
}

void processBody(PhysicsWorld::Impl& I, BodyState& bs, bool beforeStep) {
    bs.dirty = false;
    auto owner = I.bodyByObject.find(bs.rb->gameObject());
    if (owner == I.bodyByObject.end() || owner->second != &bs) {
        // A second body on an object that already has one stays out of the world.
        if (bs.inWorld) I.world->removeRigidBody(bs.body.get());
        bs.inWorld = false;
        return;
    }
    if (bs.structureDirty || !bs.inWorld) {
        if (bs.hasMovePosition) bs.rb->transform()->setPosition(bs.movePosition);
        if (bs.hasMoveRotation) bs.rb->transform()->setRotation(bs.moveRotation);
        bs.hasMovePosition = bs.hasMoveRotation = false;
        rebuildBody(I, bs, WorldGravity::get());
    } else {
        if (bs.childrenMoved) syncBodyChildren(bs);
        syncBodyPose(I, bs, beforeStep);
    }
    bs.childrenMoved = false;
}

/// The live entries of a queue of colliders or bodies, once each, in the order they entered the
/// world; the queue is emptied.
template <class Queued, class State>
std::vector<State*>& takeQueued(std::vector<Ref<Queued>>& queue, std::vector<State*>& batch) {
    batch.clear();
    for (const Ref<Queued>& r : queue)
        if (Queued* q = r.get(); q && q->physicsState() && q->physicsState()->dirty)
            batch.push_back(q->physicsState());
    queue.clear();
    std::sort(batch.begin(), batch.end(), [](const State* a, const State* b) { return a->seq < b->seq; });
    batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
    return batch;
}

/// Queues what a change of `root` may have moved: the colliders and bodies on the watched
/// transforms at or below `node`. A collider that is part of a body's shape and sits below the
/// body's transform moved with the body when `root` is at or above that body: nothing of it
/// changes but the body's pose.
void visitChange(PhysicsWorld::Impl& I, const Transform* node, const Transform* root) {
    if (node->watchCount() > 0) {
        auto it = I.watched.find(node);
        if (it != I.watched.end()) {
            if (BodyState* bs = it->second.body) markBodyDirty(I, *bs);
            for (ColliderState* cs : it->second.colliders) {
                if (cs->dirty) continue;
                if (cs->owner && cs->childIndex >= 0 && cs->owner->rb->transform()->IsChildOf(root)) continue;
                markColliderDirty(I, *cs);
            }
        }
    }
    for (const Transform* child : node->children())
        if (child->watchesBelow() > 0) visitChange(I, child, root);
}

}  // namespace

void PhysicsWorld::Sync() {
    syncWorld(false);
}

void PhysicsWorld::syncWorld(bool beforeStep) {
    Impl& I = *impl_;
    lastSync_ = SyncStats{};
    // 1. Moved transforms (and everything watched below them).
    if (!Transform::NoChanges()) {
        Transform::TakeChanges(I.changes);
        lastSync_.changedTransforms = static_cast<int>(I.changes.size());
        for (const Transform* t : I.changes) visitChange(I, t, t);
        I.changes.clear();
    }
    // 2. Meshes changed in place.
    for (ColliderState* cs : I.meshColliders)
        if (!cs->dirty && meshChanged(*cs)) markColliderDirty(I, *cs);
    // 3. Gravity set since the bodies got theirs.
    if (WorldGravity::version() != I.gravityVersion) applyGravity();
    // 4. The queued colliders and bodies, in the order they entered the world; a body may queue
    //    its colliders again (a new scale) and a collider its body.
    while (!I.dirtyColliders.empty() || !I.dirtyBodies.empty()) {
        for (ColliderState* cs : takeQueued(I.dirtyColliders, I.colliderBatch))
            if (cs->dirty) {
                processCollider(I, *cs);
                ++lastSync_.colliders;
            }
        for (BodyState* bs : takeQueued(I.dirtyBodies, I.bodyBatch))
            if (bs->dirty) {
                processBody(I, *bs, beforeStep);
                ++lastSync_.bodies;
            }
    }
    // 5. The static compounds whose children changed.
    settleBatches(I);
}

}  // namespace engine
