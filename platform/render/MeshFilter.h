#pragma once
// Holds the mesh its object's MeshRenderer draws (and a MeshCollider uses by default).

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/core/geometry/MeshSource.h"

namespace engine {

class MeshFilter : public Component, public MeshSource {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const override { return mesh_; }
    void setSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
    /// This filter's own copy of the mesh (made on first use, so changes stay local).
    std::shared_ptr<Mesh> mesh();
    void setMesh(std::shared_ptr<Mesh> m) {
        mesh_ = std::move(m);
        ownsCopy_ = true;
    }

private:
    std::shared_ptr<Mesh> mesh_;
    bool ownsCopy_ = false;
};

}  // namespace engine
