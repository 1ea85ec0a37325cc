#pragma once
// Queries and settings of the physics world of the running engine (created on first use).

#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class Collider;

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;

    static Vector3 gravity();
    static void setGravity(const Vector3& g);
    /// Whether ray casts report triggers when a query says UseGlobal (default true).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool on);
    /// Whether queries first apply transforms moved since the last step (default true); with
    /// it off, call SyncTransforms() before a batch of queries.
    static bool autoSyncTransforms();
    static void setAutoSyncTransforms(bool on);
    static void SyncTransforms();

    /// Nearest hit along the ray within maxDistance on colliders whose object's layer is in
    /// `layerMask`. `direction` need not be unit length (a zero direction hits nothing).
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = 3.4028235e38f, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = 3.4028235e38f,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every hit along the ray (one per collider), nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = 3.4028235e38f,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Colliders whose shapes overlap the sphere.
    static std::vector<Collider*> OverlapSphere(
        const Vector3& center, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
