#pragma once
// Collider made of a mesh's triangles (local space, scaled by the transform).
//
// A static or kinematic mesh collider uses the triangles as they are. A mesh collider on a
// moving (non-kinematic) rigid body, or one marked `convex`, uses the convex hull of the
// vertices instead, since moving bodies of arbitrary triangles are not supported.
// When no mesh is set the collider takes the MeshFilter's mesh of its object, if any, when
// it is enabled. A mesh changed in place is picked up at the next step (by its version).

#include <memory>

#include "platform/core/geometry/Mesh.h"
#include "platform/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh);
    bool convex() const { return convex_; }
    void setConvex(bool on);

    ColliderShape shapeType() const override { return ColliderShape::Mesh; }
    void Awake() override;

protected:
    Bounds localBounds() const override { return mesh_ ? mesh_->bounds() : Bounds(); }

private:
    std::shared_ptr<Mesh> mesh_;
    bool convex_ = false;
};

}  // namespace engine
