/*
 * Turns a few dimensions into closed triangle meshes. Each shape function adds faces to a local
 * Builder, gives a point on the inner side of each one, and returns the mesh that build makes.
 * Quads are split into triangles, and all of them end in tri, which appends to a position list and
 * an index list. Since the facing is worked out from the inner point, a shape only has to name a
 * face's corners in order round its edge.
 */
#include "game/content/MeshKit.h"

#include <cmath>

#include "platform/core/geometry/Mesh.h"

namespace game::content::meshkit {

using engine::Vector3;

void Builder::tri(const Vector3& a, const Vector3& b, const Vector3& c) {
    // Read before the insert, so that it is the index of the first new vertex: the second triangle
    // gets 3, 4, 5.
    const int base = static_cast<int>(verts_.size());
    verts_.insert(verts_.end(), {a, b, c});
    tris_.insert(tris_.end(), {base, base + 1, base + 2});
}

void Builder::quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    tri(a, b, c);
    tri(a, c, d);
}

void Builder::triOut(Vector3 a, Vector3 b, Vector3 c, const Vector3& inside) {
    const Vector3 n = glm::cross(b - a, c - a);
    // A negative product means the normal points towards the inner point, and exchanging two
    // corners reverses it. A zero product, from a triangle without area or an inner point in its
    // plane, keeps the given order.
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) std::swap(b, c);
    tri(a, b, c);
}

void Builder::quadOut(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                      const Vector3& inside) {
    triOut(a, b, c, inside);
    triOut(a, c, d, inside);
}

std::shared_ptr<engine::Mesh> Builder::build(const std::string& name) const {
    auto m = std::make_shared<engine::Mesh>(name);
    fill(*m);
    return m;
}

void Builder::fill(engine::Mesh& m) const {
    m.setVertices(verts_);
    m.setTriangles(tris_);
    m.RecalculateNormals();
}

std::shared_ptr<engine::Mesh> loft(const std::string& name, const std::vector<Station>& s) {
    Builder b;
    // Corners of a section: bottom left, bottom right, top right, top left (x right, y up).
    auto corners = [](const Station& st, Vector3 out[4]) {
        out[0] = {-st.w0, st.y0, st.z};
        out[1] = {st.w0, st.y0, st.z};
        out[2] = {st.w1, st.y1, st.z};
        out[3] = {-st.w1, st.y1, st.z};
    };
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        Vector3 a[4], c[4];
        corners(s[i], a);
        corners(s[i + 1], c);
        const Vector3 in(0, (s[i].y0 + s[i].y1 + s[i + 1].y0 + s[i + 1].y1) / 4, (s[i].z + s[i + 1].z) / 2);
        for (int k = 0; k < 4; ++k) b.quadOut(a[k], a[(k + 1) % 4], c[(k + 1) % 4], c[k], in);
    }
    if (!s.empty()) {
        Vector3 f[4], r[4];
        corners(s.front(), f);
        corners(s.back(), r);
        // Each cap needs an inner point off its own plane. With stations at z -2 and 2 these lie
        // at -1.59 and 1.59; the 0.01 keeps them off the caps when a single station makes the
        // length zero.
        const float len = s.back().z - s.front().z;
        b.quadOut(f[0], f[1], f[2], f[3],
                  {0, (s.front().y0 + s.front().y1) / 2, s.front().z + len * 0.1f + 0.01f});
        b.quadOut(r[0], r[1], r[2], r[3],
                  {0, (s.back().y0 + s.back().y1) / 2, s.back().z - len * 0.1f - 0.01f});
    }
    return b.build(name);
}

std::shared_ptr<engine::Mesh> cylinderX(const std::string& name, float radius, float width, int n) {
    Builder b;
    const float h = width / 2;
    for (int i = 0; i < n; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(n);
        const Vector3 p0(0, std::sin(a0) * radius, std::cos(a0) * radius);
        const Vector3 p1(0, std::sin(a1) * radius, std::cos(a1) * radius);
        const Vector3 l(-h, 0, 0), r(h, 0, 0);
        b.quadOut(p0 + l, p1 + l, p1 + r, p0 + r, Vector3(0));
        // With n = 4 the first rim points are (0, 0, radius) and (0, radius, 0), whose normal here
        // points to -X, so triOut swaps them.
        b.triOut(r, p0 + r, p1 + r, Vector3(0));
        b.triOut(l, p1 + l, p0 + l, Vector3(0));
    }
    return b.build(name);
}

std::shared_ptr<engine::Mesh> cone(const std::string& name, float radius, float height, float y0, int n) {
    Builder b;
    const Vector3 tip(0, y0 + height, 0), centre(0, y0, 0);
    for (int i = 0; i < n; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(n);
        const Vector3 p0(std::sin(a0) * radius, y0, std::cos(a0) * radius);
        const Vector3 p1(std::sin(a1) * radius, y0, std::cos(a1) * radius);
        const Vector3 in(0, y0 + height * 0.3f, 0);
        b.triOut(p1, p0, tip, in);
        b.triOut(p0, p1, centre, in);
    }
    return b.build(name);
}

std::shared_ptr<engine::Mesh> box(const std::string& name, const Vector3& lo, const Vector3& hi) {
    Builder b;
    const Vector3 c = (lo + hi) * 0.5f;
    const Vector3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                          {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Rows may run either way round a side. The first one, at lo.z, has a normal towards the
    // centre and gets turned.
    const int f[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    for (const auto& q : f) b.quadOut(p[q[0]], p[q[1]], p[q[2]], p[q[3]], c);
    return b.build(name);
}

}  // namespace game::content::meshkit
