#pragma once
// What an object's mesh comes from (its MeshFilter): the mesh collider finds the mesh of its
// object through this, without knowing anything of drawing.

#include <memory>

#include "platform/core/geometry/Mesh.h"

namespace engine {

class MeshSource {
public:
    virtual ~MeshSource() = default;
    virtual const std::shared_ptr<Mesh>& sharedMesh() const = 0;
};

}  // namespace engine
