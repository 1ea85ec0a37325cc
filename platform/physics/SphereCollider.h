#pragma once
// Sphere collider of `radius` around `center` (local space; the radius scales with the largest
// axis of the transform's scale).

#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c);
    float radius() const { return radius_; }
    /// Negative radii are taken as their absolute value.
    void setRadius(float r);

    ColliderShape shapeType() const override { return ColliderShape::Sphere; }

protected:
    Bounds localBounds() const override { return Bounds(center_, Vector3(2 * radius_)); }

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

}  // namespace engine
