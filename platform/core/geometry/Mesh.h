#pragma once
// Triangle mesh data shared by mesh filters, renderers and mesh colliders: positions, normals,
// texture coordinates and triangle indices (three per triangle, counter-clockwise front faces).
// Geometry sits in core, below both drawing and physics, so neither depends on the other.
// Meshes are assets, held by std::shared_ptr; a change bumps `version()` so users that cache
// derived data (a collider's triangle tree) can rebuild it.
// A mesh may be given a generator instead of data: it fills the mesh the first time anything
// reads or changes it (drawing, a collider, a count), so geometry that only drawing needs costs
// nothing in a run that never draws, and reads the same everywhere.

#include <cstdint>
#include <functional>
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

    const std::vector<Vector3>& vertices() const {
        ensure();
        return vertices_;
    }
    const std::vector<Vector3>& normals() const {
        ensure();
        return normals_;
    }
    const std::vector<Vector2>& uv() const {
        ensure();
        return uv_;
    }
    const std::vector<int>& triangles() const {
        ensure();
        return triangles_;
    }

    /// Defers the mesh's data to `make`, run once with this mesh on its first use (replacing
    /// what the mesh held). Clear() drops a generator that has not run.
    void setGenerator(std::function<void(Mesh&)> make);
    /// True while the generator has not run yet.
    bool pending() const { return static_cast<bool>(generator_); }

    /// Replaces the vertices; triangles that would point past the new vertices are dropped
    /// (set the vertices first, then the triangles).
    void setVertices(std::vector<Vector3> v);
    void setNormals(std::vector<Vector3> n);
    void setUv(std::vector<Vector2> uv);
    /// Indices into the vertices, three per triangle. Throws std::invalid_argument when the count
    /// is not a multiple of three or an index is out of range of the current vertices.
    void setTriangles(std::vector<int> t);
    void Clear();

    int vertexCount() const { return static_cast<int>(vertices().size()); }
    int triangleCount() const { return static_cast<int>(triangles().size() / 3); }

    /// Normals from the triangles (area-weighted average of the faces around each vertex).
    void RecalculateNormals();
    /// Recomputes `bounds()` from the vertices (done by setVertices as well).
    void RecalculateBounds();
    const Bounds& bounds() const {
        ensure();
        return bounds_;
    }

    uint64_t version() const {
        ensure();
        return version_;
    }

private:
    void ensure() const {
        if (generator_) generate();
    }
    void generate() const;

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<int> triangles_;
    Bounds bounds_;
    uint64_t version_ = 1;
    mutable std::function<void(Mesh&)> generator_;
};

}  // namespace engine
