#pragma once
// Result of a ray cast.

#include "platform/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    /// The collider's rigid body (null for a static collider).
    Rigidbody* rigidbody = nullptr;
    /// The collider's transform.
    Transform* transform = nullptr;
    /// Index of the hit triangle for a mesh collider, -1 otherwise.
    int triangleIndex = -1;
};

/// Whether ray casts report trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

}  // namespace engine
