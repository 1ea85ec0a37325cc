/*
 * Holds mesh data that is either stored directly or produced later by a generator. Setters and
 * recalculations call ensure() before touching the arrays, so that pending generated data does not
 * overwrite newer values. version_ moves when the arrays are replaced or cleared, which lets
 * holders of derived data notice a change.
 */
#include "platform/core/geometry/Mesh.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

void Mesh::setGenerator(std::function<void(Mesh&)> make) {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    triangles_.clear();
    bounds_ = Bounds();
    ++version_;
    generator_ = std::move(make);
}

void Mesh::generate() const {
    // Taken out first: the generator fills the mesh through its setters, which look again.
    std::function<void(Mesh&)> make = std::move(generator_);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; otherwise
    // the setters could start generation again.
    generator_ = nullptr;
    // Meshes live in shared_ptrs to non-const objects; only the reading side is const.
    make(const_cast<Mesh&>(*this));
}

void Mesh::setVertices(std::vector<Vector3> v) {
    ensure();
    vertices_ = std::move(v);
    const int n = vertexCount();
    // Shrinking from four vertices to three drops the whole triangle list if an index 3 occurs in
    // it. Negative indices were already refused by setTriangles().
    if (std::any_of(triangles_.begin(), triangles_.end(), [n](int i) { return i >= n; })) triangles_.clear();
    RecalculateBounds();
    ++version_;
}

void Mesh::setNormals(std::vector<Vector3> n) {
    ensure();
    normals_ = std::move(n);
    ++version_;
}

void Mesh::setUv(std::vector<Vector2> uv) {
    ensure();
    uv_ = std::move(uv);
    ++version_;
}

void Mesh::setTriangles(std::vector<int> t) {
    ensure();
    if (t.size() % 3 != 0)
        throw std::invalid_argument("Mesh '" + name + "': triangle index count is not a multiple of 3");
    const int n = vertexCount();
    // Checked before storing, so a throw leaves the former triangles in place. Vertices must
    // therefore be set first.
    for (int i : t)
        if (i < 0 || i >= n)
            throw std::invalid_argument("Mesh '" + name + "': triangle index " + std::to_string(i) +
                                        " out of range of " + std::to_string(n) + " vertices");
    triangles_ = std::move(t);
    ++version_;
}

void Mesh::Clear() {
    // Drops a pending generator without running it.
    generator_ = nullptr;
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    triangles_.clear();
    bounds_ = Bounds();
    ++version_;
}

void Mesh::RecalculateNormals() {
    ensure();
    std::vector<Vector3> n(vertices_.size(), Vector3(0));
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // The cross product's length is twice the area: larger faces weigh more.
        const Vector3 face =
            glm::cross(vertices_[static_cast<size_t>(b)] - vertices_[static_cast<size_t>(a)],
                       vertices_[static_cast<size_t>(c)] - vertices_[static_cast<size_t>(a)]);
        n[static_cast<size_t>(a)] += face;
        n[static_cast<size_t>(b)] += face;
        n[static_cast<size_t>(c)] += face;
    }
    for (Vector3& v : n) {
        const float len = glm::length(v);
        // Vertices with no face, or with faces that cancel out, get an upward normal instead of a
        // division by zero.
        v = len > 0 ? v / len : Vector3(0, 1, 0);
    }
    normals_ = std::move(n);
    ++version_;
}

void Mesh::RecalculateBounds() {
    ensure();
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a vertex rather than zero keeps the origin out of the box.
    Vector3 lo = vertices_.front(), hi = vertices_.front();
    for (const Vector3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

}  // namespace engine
