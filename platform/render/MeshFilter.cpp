/*
 * Clones the shared mesh on first request, or starts an empty one, then reuses it.
 */
#include "platform/render/MeshFilter.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!ownsCopy_) {
        mesh_ = mesh_ ? std::make_shared<Mesh>(*mesh_) : std::make_shared<Mesh>();
        ownsCopy_ = true;
    }
    return mesh_;
}

}  // namespace engine
