#pragma once
// Small mesh builders for generated art: lofts along Z, cylinders, cones, grids. Faces are
// flat-shaded (own vertices per face) and wound counter-clockwise seen from outside.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {
class Mesh;
}

namespace game::content::meshkit {

/// One cross-section of a loft: at `z`, from `y0` to `y1`, half-widths at the bottom and top.
struct Station {
    float z, y0, y1, w0, w1;
};
/// A closed body through the stations (in ascending z), with end caps.
std::shared_ptr<engine::Mesh> loft(const std::string& name, const std::vector<Station>& stations);
/// A cylinder along X (a wheel): radius, width, segments, centred at the origin.
std::shared_ptr<engine::Mesh> cylinderX(const std::string& name, float radius, float width, int segments);
/// A cone standing on the XZ plane: base radius, height, segments, base at y0.
std::shared_ptr<engine::Mesh> cone(const std::string& name, float radius, float height, float y0,
                                   int segments);
/// A box from min to max corners.
std::shared_ptr<engine::Mesh> box(const std::string& name, const engine::Vector3& lo,
                                  const engine::Vector3& hi);

/// Accumulates flat-shaded quads and triangles, then makes one mesh.
class Builder {
public:
    void tri(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c);
    /// a, b, c, d counter-clockwise seen from the front.
    void quad(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
              const engine::Vector3& d);
    /// The same, turned to face away from `inside` whatever order the corners come in.
    void triOut(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, const engine::Vector3& inside);
    void quadOut(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
                 const engine::Vector3& d, const engine::Vector3& inside);
    std::shared_ptr<engine::Mesh> build(const std::string& name) const;
    /// Puts the faces into `mesh` (vertices, triangles, normals), replacing what it held.
    void fill(engine::Mesh& mesh) const;
    bool empty() const { return verts_.empty(); }

private:
    std::vector<engine::Vector3> verts_;
    std::vector<int> tris_;
};

}  // namespace game::content::meshkit
