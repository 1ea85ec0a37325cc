/*
 * Both setters store the value, then report it through shapeChanged(), even when unchanged.
 */
#include "platform/physics/BoxCollider.h"

namespace engine {

void BoxCollider::setCenter(const Vector3& c) {
    center_ = c;
    shapeChanged();
}

void BoxCollider::setSize(const Vector3& s) {
    size_ = glm::abs(s);
    shapeChanged();
}

}  // namespace engine
