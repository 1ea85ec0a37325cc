#pragma once
// What a component learns about a touch in OnCollisionEnter: the other side (collider, its
// rigid body, its object), how fast the two met and where they touch.

#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vector3 point{0};
    /// Unit normal pointing from the other collider towards this one.
    Vector3 normal{0};
    /// Distance between the surfaces (negative: penetration).
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    /// The other side's collider, rigid body (null for a static collider) and object.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    /// This side's collider.
    Collider* thisCollider = nullptr;
    /// Velocity of the other side relative to this one just before they met (m/s).
    Vector3 relativeVelocity{0};
    /// Total impulse the contact applied to this side in the step (N·s); its length tells a
    /// hard impact from a brush.
    Vector3 impulse{0};
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

}  // namespace engine
