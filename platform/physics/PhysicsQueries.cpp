// Ray casts and overlap tests against the world (brought up to date first unless
// autoSyncTransforms is off).

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {
// Caps the ray so that an infinite maxDistance still gives a finite end point.
constexpr float kMaxRayLength = 1e6f;
}  // namespace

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
    // A lone collider can be judged here. Bodies and batches may hold several on different layers,
    // so they pass if they have children, and addSingleResult judges the collider that was hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (const ColliderState* cs = stateOfObject(obj)) return allowed(cs->collider);
        if (const BodyState* bs = bodyOfObject(obj)) return !bs->children.empty();
        if (const StaticBatch* b = batchOfObject(obj)) return !b->children.empty();
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* obj = r.m_collisionObject;
        int child = -1;
        int triangle = -1;
        if (const BodyState* bs = bodyOfObject(obj)) {
            // Bullet reports a hit on a plain compound child with shape part -1 and the child's
            // index in m_triangleIndex. A triangle hit uses both fields for the triangle itself,
            // so the child must be found another way.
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
        } else if (batchOfObject(obj)) {
            // A child of a static compound (boxes and spheres: no triangles).
            if (r.m_localShapeInfo) child = r.m_localShapeInfo->m_triangleIndex;
        } else if (r.m_localShapeInfo) {
            const ColliderState* cs = stateOfObject(obj);
            if (cs && cs->meshTriangles) triangle = r.m_localShapeInfo->m_triangleIndex;
        }
        Collider* c = colliderOf(obj, child);
        // m_closestHitFraction is not lowered by any hit, so neither a refused nor an accepted one
        // hides what lies behind it.
        if (!allowed(c)) return m_closestHitFraction;
        // Bullet may give the normal in the object's local space; a direction needs only the
        // rotation part.
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({c, static_cast<float>(r.m_hitFraction), glm::normalize(fromBt(n)), triangle});
        m_collisionObject = obj;
        return m_closestHitFraction;  // keep looking: every hit is collected
    }
};

// The fraction is relative to the ray that was cast, so from, to and length must be that ray's.
// Fraction 0.25 of length 10 gives distance 2.5 and a point a quarter of the way along.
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
    // The negated comparisons refuse NaN together with zero and negative values; a zero direction
    // would otherwise be a division by zero below.
    if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(len)) return false;
    length = std::min(maxDistance, kMaxRayLength);
    to = origin + direction / len * length;
    return true;
}

}  // namespace

namespace {
// Keeps the end point and the capped length beside the hits, because toHit needs them to turn
// fractions into points and distances.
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
    // Sorting before duplicates are dropped makes the first record of each collider its nearest: a
    // mesh hit at 0.2 and 0.6 is returned once, at 0.2. The result runs from near to far.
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
    // castRay returned true, so there is at least one hit and the iterator can be dereferenced.
    // When nothing is found, hit keeps its former value.
    hit =
        toHit(*std::min_element(ray.cb.hits.begin(), ray.cb.hits.end(), nearer), origin, ray.to, ray.length);
    return true;
}

// Tests c's shape alone, so another collider in front cannot block the ray. The callback keeps its
// default mask and trigger setting, which let triggers through.
bool PhysicsWorld::RaycastCollider(const Collider& c, const Vector3& origin, const Vector3& direction,
                                   RaycastHit& hit, float maxDistance) {
    Vector3 to;
    float length = 0;
    if (!rayEnds(origin, direction, maxDistance, to, length)) return false;
    // Sync can rebuild or drop the shape, so it has to run before the state is read.
    if (autoSyncTransforms_) Sync();
    const ColliderState* cs = c.state_;
    if (!cs || !cs->shape) return false;
    RayCollector cb;
    btCollisionObject* obj = nullptr;
    btTransform where;
    if (cs->objectInWorld) {
        obj = cs->object.get();
        where = obj->getWorldTransform();
    } else if (cs->batch && cs->batch->inWorld) {
        obj = cs->batch->object.get();
        where = obj->getWorldTransform() * colliderWorld(c, cs->objectPose);
    } else if (cs->owner && cs->childIndex >= 0) {
        // childTransform is relative to the body's centre of mass frame, which is what the body's
        // world transform holds.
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
    // Hit fractions run from 0 to 1, so 2 stands for no hit yet and the final test can tell the
    // two apart.
    float best = 2;
    for (RayHitRecord& rec : cb.hits) {
        if (rec.fraction >= best) continue;
        best = rec.fraction;
        // obj may be a body with several colliders, and the callback can then name another of
        // them; the shape cast was c's.
        rec.collider = const_cast<Collider*>(&c);
        if (!cs->meshTriangles) rec.triangle = -1;
        hit = toHit(rec, origin, to, length);
    }
    return best <= 1;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    // Refuses negative and NaN radii. Zero is accepted and becomes a probe of radius 1e-4.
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
            // This override replaces Bullet's group and mask check. Layers and triggers are tested
            // later, once the collider is known.
            return stateOfObject(obj) || bodyOfObject(obj) || batchOfObject(obj);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // A positive distance is a gap: the shapes are near each other but do not touch.
            if (cp.getDistance() > 0) return 0;
            // The probe may arrive as either side, and both the object and the child index must
            // come from the other one.
            const bool selfIs0 = w0->getCollisionObject() == self;
            Collider* c = colliderOf(selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject(),
                                     selfIs0 ? index1 : index0);
            if (!c || (c->isTrigger() && !hitTriggers) || !layerAllowed(c, layerMask)) return 0;
            // One collider can give several contact points but is listed once.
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
