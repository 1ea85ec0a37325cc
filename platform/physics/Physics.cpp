/*
 * Static front for the physics world: each call fetches PhysicsWorld::get() and forwards to it, so
 * no state is kept here and settings and queries meet in that world. With autoSyncTransforms off,
 * SyncTransforms() has to run after transforms move and before the queries that should see them.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace engine {

Vector3 Physics::gravity() {
    return PhysicsWorld::get().gravity();
}
void Physics::setGravity(const Vector3& g) {
    PhysicsWorld::get().setGravity(g);
}
bool Physics::queriesHitTriggers() {
    return PhysicsWorld::get().queriesHitTriggers();
}
void Physics::setQueriesHitTriggers(bool on) {
    PhysicsWorld::get().setQueriesHitTriggers(on);
}
bool Physics::autoSyncTransforms() {
    return PhysicsWorld::get().autoSyncTransforms();
}
void Physics::setAutoSyncTransforms(bool on) {
    PhysicsWorld::get().setAutoSyncTransforms(on);
}
void Physics::SyncTransforms() {
    PhysicsWorld::get().Sync();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // Callers of this overload want only yes or no, so the hit is filled into a local and dropped.
    RaycastHit hit;
    return PhysicsWorld::get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return PhysicsWorld::get().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

// Unlike the ray casts, the default mask here is AllLayers, so objects on IgnoreRaycastLayer are
// included unless the caller masks them out.
std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    return PhysicsWorld::get().OverlapSphere(center, radius, layerMask, triggers);
}

}  // namespace engine
