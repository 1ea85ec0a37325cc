/*
 * Stores the sphere's centre and radius, reporting each change to the base collider.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

namespace engine {

void SphereCollider::setCenter(const Vector3& c) {
    center_ = c;
    shapeChanged();
}

void SphereCollider::setRadius(float r) {
    radius_ = std::abs(r);
    shapeChanged();
}

}  // namespace engine
