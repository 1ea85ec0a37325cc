/*
 * Holds the mesh and convex flag, reporting changes through shapeChanged().
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/geometry/MeshSource.h"

namespace engine {

void MeshCollider::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    shapeChanged();
}

void MeshCollider::setConvex(bool on) {
    convex_ = on;
    shapeChanged();
}

void MeshCollider::Awake() {
    // A mesh set before Awake wins over the one from MeshSource.
    if (mesh_) return;
    if (auto* source = GetComponent<MeshSource>()) mesh_ = source->sharedMesh();
}

}  // namespace engine
