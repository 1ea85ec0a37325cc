#pragma once
// Triangle mesh data shared by mesh filters, renderers and mesh colliders: positions, normals,
// texture coordinates and triangle indices (three per triangle, counter-clockwise front faces).
// Geometry sits in core, below both drawing and physics, so neither depends on the other.
// Meshes are assets, held by std::shared_ptr; a change bumps `version()` so users that cache
// derived data (a collider's triangle tree) can rebuild it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/geometry/Bounds.h"

namespace engine {

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name(std::move(name)) {}

    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<int>& triangles() const { return triangles_; }

    /// Replaces the vertices; triangles that would point past the new vertices are dropped
    /// (set the vertices first, then the triangles).
    void setVertices(std::vector<Vector3> v);
    void setNormals(std::vector<Vector3> n);
    void setUv(std::vector<Vector2> uv);
    /// Indices into the vertices, three per triangle. Throws std::invalid_argument when the count
    /// is not a multiple of three or an index is out of range of the current vertices.
    void setTriangles(std::vector<int> t);
    void Clear();

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

    /// Normals from the triangles (area-weighted average of the faces around each vertex).
    void RecalculateNormals();
    /// Recomputes `bounds()` from the vertices (done by setVertices as well).
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    uint64_t version() const { return version_; }

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<int> triangles_;
    Bounds bounds_;
    uint64_t version_ = 1;
};

}  // namespace engine
