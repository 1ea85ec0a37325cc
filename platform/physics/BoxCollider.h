#pragma once
// Box collider: `size` in the object's local space (scaled by the transform), centred at `center`.

#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c);
    const Vector3& size() const { return size_; }
    /// Negative components are taken as their absolute value.
    void setSize(const Vector3& s);

    ColliderShape shapeType() const override { return ColliderShape::Box; }

protected:
    Bounds localBounds() const override { return Bounds(center_, size_); }

private:
    Vector3 center_{0, 0, 0};
    Vector3 size_{1, 1, 1};
};

}  // namespace engine
