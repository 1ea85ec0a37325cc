/*
 * Builds the visible surroundings of a drive and of the garage out of simple generated shapes and
 * plain colours. dressMapWorld makes the skies, terrain and trees of a season, dressLevel adds
 * what belongs to one level's road, and dressGarage sets up the showroom; two small components
 * then animate the start lamps and the turntable. Large meshes are only described at this point:
 * their generators hold shared data and run at first draw. Placement comes from hashes of sample
 * numbers and the season, so the same track and season give the same scenery.
 */
#include "game/content/WorldDressing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include "game/content/CarAudio.h"
#include "game/content/GameData.h"
#include "game/content/MeshKit.h"
#include "game/content/TrackGenerator.h"
#include "game/content/TyreEffects.h"
#include "game/driving/rallyManager.h"
#include "game/driving/weatherManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureSource.h"

namespace game::content {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

// Colours for one season. The crowns of the trees are split between leaves and leaves2, which is
// how spring gets pink trees among the green and winter gets whitish ones.
struct Palette {
    Color grass, grassFar, leaves, leaves2, trunk, shoulder;
    bool firs;  // conifers instead of round trees
};

/// The season's colours: 1 spring, 2 summer, 3 autumn, 4 winter.
Palette paletteOf(int season) {
    switch (season) {
        case 2:
            return {Color(0.55f, 0.58f, 0.24f),
                    Color(0.62f, 0.6f, 0.32f),
                    Color(0.28f, 0.42f, 0.14f),
                    Color(0.4f, 0.5f, 0.16f),
                    Color(0.35f, 0.25f, 0.15f),
                    Color(0.7f, 0.6f, 0.42f),
                    false};
        case 3:
            return {Color(0.45f, 0.38f, 0.2f),
                    Color(0.5f, 0.4f, 0.24f),
                    Color(0.85f, 0.42f, 0.1f),
                    Color(0.7f, 0.2f, 0.08f),
                    Color(0.3f, 0.2f, 0.12f),
                    Color(0.5f, 0.4f, 0.3f),
                    false};
        case 4:
            return {Color(0.9f, 0.92f, 0.96f),
                    Color(0.84f, 0.88f, 0.94f),
                    Color(0.12f, 0.28f, 0.2f),
                    Color(0.85f, 0.9f, 0.95f),
                    Color(0.25f, 0.18f, 0.12f),
                    Color(0.62f, 0.62f, 0.66f),
                    true};
        // Spring also serves every number outside 2 to 4, so an unexpected season still gets a
        // full palette.
        default:
            return {Color(0.3f, 0.55f, 0.22f),
                    Color(0.36f, 0.6f, 0.28f),
                    Color(0.2f, 0.48f, 0.18f),
                    Color(0.92f, 0.6f, 0.72f),
                    Color(0.36f, 0.26f, 0.16f),
                    Color(0.55f, 0.48f, 0.36f),
                    false};
    }
}

// Each call makes a new material, even for a name used before. StaticBatches groups by material
// object and not by name, so create one and pass it to all parts that should merge.
std::shared_ptr<engine::Material> material(const std::string& name, const Color& c, float gloss = 0.05f) {
    auto m = std::make_shared<engine::Material>(name);
    m->setColor(c);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// The emission keyword is switched on here even if the colour starts black, so GantryLamps only
// has to change the emission colour to light a lamp.
std::shared_ptr<engine::Material> glowing(const std::string& name, const Color& c, const Color& emission) {
    auto m = material(name, c, 0.6f);
    m->EnableKeyword("_EMISSION");
    m->setEmissionColor(emission);
    return m;
}

GameObject* drawn(const std::string& name, Transform* parent, const std::shared_ptr<engine::Mesh>& mesh,
                  const std::shared_ptr<engine::Material>& mat, const Vector3& pos = {0, 0, 0}, float yaw = 0,
                  bool shadows = true) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->setLocalPosition(pos);
    if (yaw != 0) go->transform()->setLocalRotation(engine::math::Euler(Vector3(0, yaw, 0)));
    go->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->setSharedMaterial(mat);
    if (!shadows) r->shadowCastingMode = engine::ShadowCastingMode::Off;
    return go;
}

/// Scenery that never moves, merged into one mesh per material and per 640 m tile: a few dozen
/// drawn objects instead of thousands, while the tiles still let the camera skip what it cannot see.
class StaticBatches {
public:
    // The matrix applies scale first, then yaw, then the move to pos, so a part grows and turns
    // about its own origin. Only the placement is stored here; the mesh's vertices are not read
    // until the batch is generated.
    void add(const std::shared_ptr<engine::Mesh>& mesh, const std::shared_ptr<engine::Material>& mat,
             const Vector3& pos, float yaw, float scale = 1.0f, bool shadows = true) {
        const engine::Matrix4x4 m = glm::translate(engine::Matrix4x4(1.0f), pos) *
                                    glm::mat4_cast(engine::math::Euler(Vector3(0, yaw, 0))) *
                                    glm::scale(engine::Matrix4x4(1.0f), Vector3(scale));
        // The tile comes from the part's origin, and floor keeps tiles even across zero: x = 700
        // falls in tile 1, x = -10 in tile -1. A part that reaches over a tile edge stays whole in
        // its origin's tile.
        Key k{static_cast<int>(std::floor(pos.x / kTile)), static_cast<int>(std::floor(pos.z / kTile)),
              mat.get(), shadows};
        Batch& b = batches_[k];
        // Holding the material here keeps the raw pointer in the key valid for as long as the
        // entry exists.
        b.material = mat;
        if (!b.parts) b.parts = std::make_shared<std::vector<Part>>();
        b.parts->push_back({mesh, m});
    }
    /// One drawn object per batch; the merged faces are made when the batch is first drawn.
    void build(Transform* parent, const std::string& name) {
        // Call this once all parts are added. Each generator shares ownership of its part list, so
        // the lists and the source meshes outlive the clear below, which leaves the batcher empty
        // and ready for another set.
        int n = 0;
        for (auto& [k, b] : batches_) {
            GameObject* go = GameObject::Create(name + std::to_string(n++), parent);
            auto mesh = std::make_shared<engine::Mesh>(name);
            mesh->setGenerator([parts = b.parts](engine::Mesh& out) { merge(*parts).fill(out); });
            go->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
            auto* r = go->AddComponent<engine::MeshRenderer>();
            r->setSharedMaterial(b.material);
            if (!k.shadows) r->shadowCastingMode = engine::ShadowCastingMode::Off;
        }
        batches_.clear();
    }

private:
    static constexpr float kTile = 640.0f;
    struct Key {
        int tx, tz;
        const engine::Material* mat;
        bool shadows;
        // Every field of the key must take part in the comparison: leaving out shadows, for
        // example, would merge parts that cast them with parts that must not.
        bool operator<(const Key& o) const {
            return std::tie(tx, tz, mat, shadows) < std::tie(o.tx, o.tz, o.mat, o.shadows);
        }
    };
    struct Part {
        std::shared_ptr<engine::Mesh> mesh;
        engine::Matrix4x4 placement;
    };
    struct Batch {
        std::shared_ptr<engine::Material> material;
        std::shared_ptr<std::vector<Part>> parts;
    };
    static meshkit::Builder merge(const std::vector<Part>& parts) {
        meshkit::Builder b;
        for (const Part& p : parts) {
            const engine::Matrix4x4& m = p.placement;
            const auto& v = p.mesh->vertices();
            const auto& t = p.mesh->triangles();
            // Corners are moved to their final place one triangle at a time, so the merged object
            // needs no transform of its own. The bound leaves out an incomplete triangle at the
            // end of the index list.
            for (size_t i = 0; i + 2 < t.size(); i += 3)
                b.tri(Vector3(m * engine::Vector4(v[static_cast<size_t>(t[i])], 1)),
                      Vector3(m * engine::Vector4(v[static_cast<size_t>(t[i + 1])], 1)),
                      Vector3(m * engine::Vector4(v[static_cast<size_t>(t[i + 2])], 1)));
        }
        return b;
    }
    std::map<Key, Batch> batches_;
};

// Yaw 0 gives +X and yaw 90 gives -Z, matching the track's rule that growing headings turn right.
// Both this and forwardOf return flat unit vectors, so multiplying by metres gives an offset on
// the ground.
Vector3 rightOf(float yawDeg) {
    const float a = yawDeg * engine::math::Deg2Rad;
    return {std::cos(a), 0, -std::sin(a)};
}
Vector3 forwardOf(float yawDeg) {
    const float a = yawDeg * engine::math::Deg2Rad;
    return {std::sin(a), 0, std::cos(a)};
}

/// A strip beside the centreline from offset a to offset b (metres to the right), raised by y;
/// made when it is first drawn.
std::shared_ptr<engine::Mesh> strip(const std::string& name, const std::shared_ptr<const TrackLayout>& track,
                                    float a, float b, float y) {
    auto mesh = std::make_shared<engine::Mesh>(name);
    // The generator captures the shared layout by value, which keeps the samples alive until the
    // mesh is drawn. Offset a has to be the smaller one: with a and b swapped, the triangles would
    // wind the other way.
    mesh->setGenerator([track, a, b, y](engine::Mesh& out) {
        const TrackLayout& t = *track;
        std::vector<Vector3> v;
        std::vector<int> tris;
        const size_t n = t.centreline.size();
        v.reserve(2 * n);
        tris.reserve(6 * n);
        for (size_t i = 0; i < n; ++i) {
            const Vector3 r = rightOf(t.yaw[i]);
            v.push_back(t.centreline[i] + r * a + Vector3(0, y, 0));
            v.push_back(t.centreline[i] + r * b + Vector3(0, y, 0));
            if (i + 1 < n) {
                // k is the left vertex of this sample and k + 1 the right one; k + 2 and k + 3 are
                // added by the next pass. The last sample has no successor and therefore starts no
                // faces.
                const int k = static_cast<int>(v.size()) - 2;
                // Faces up: (right - left) x (ahead - left) points up for a left-to-right pair.
                tris.insert(tris.end(), {k, k + 2, k + 1, k + 1, k + 2, k + 3});
            }
        }
        // Normals up, whatever the order of the corners came out as.
        std::vector<Vector3> normals(v.size(), Vector3(0, 1, 0));
        out.setVertices(std::move(v));
        out.setTriangles(std::move(tris));
        out.setNormals(std::move(normals));
    });
    return mesh;
}

/// Distance from points to the track's centreline, through a grid of its samples.
class NearTrack {
public:
    // Keeps a reference to the layout, which must outlive this object and keep its samples
    // unchanged, since the cells store indices into them. An empty centreline leaves a grid of
    // zero size, and distance then returns its limit for every point.
    explicit NearTrack(const TrackLayout& t, float cell = 24.0f) : t_(t), cell_(cell) {
        if (t.centreline.empty()) return;
        int x0 = cellOf(t.centreline[0].x), x1 = x0, z0 = cellOf(t.centreline[0].z), z1 = z0;
        for (const Vector3& c : t.centreline) {
            x0 = std::min(x0, cellOf(c.x));
            x1 = std::max(x1, cellOf(c.x));
            z0 = std::min(z0, cellOf(c.z));
            z1 = std::max(z1, cellOf(c.z));
        }
        x0_ = x0;
        z0_ = z0;
        w_ = x1 - x0 + 1;
        h_ = z1 - z0 + 1;
        // The first pass finds the bounds in cells, and this allocates one bucket for each cell
        // within them. Bends that come close to each other may share a bucket.
        cells_.resize(static_cast<size_t>(w_) * static_cast<size_t>(h_));
        for (size_t i = 0; i < t.centreline.size(); ++i)
            cells_[index(cellOf(t.centreline[i].x), cellOf(t.centreline[i].z))].push_back(i);
    }
    /// Distance to the nearest sample (up to `limit`; further returns `limit`).
    float distance(float x, float z, float limit) const {
        // Rounding up makes the search square cover the whole limit: with cells of 24 m, a limit
        // of 30 m looks 2 cells each way and 120 m looks 5. A larger limit therefore costs
        // noticeably more per call.
        const int r = static_cast<int>(std::ceil(limit / cell_));
        const int cx = cellOf(x), cz = cellOf(z);
        // Only the cells that hold samples (a dense grid over the track's bounds).
        const int xa = std::max(cx - r, x0_), xb = std::min(cx + r, x0_ + w_ - 1);
        const int za = std::max(cz - r, z0_), zb = std::min(cz + r, z0_ + h_ - 1);
        // Starting from the squared limit gives the cut-off for free, and comparing squares needs
        // just one root at the end.
        float best = limit * limit;
        for (int gz = za; gz <= zb; ++gz)
            for (int gx = xa; gx <= xb; ++gx)
                for (size_t i : cells_[index(gx, gz)]) {
                    const float ex = t_.centreline[i].x - x, ez = t_.centreline[i].z - z;
                    best = std::min(best, ex * ex + ez * ez);
                }
        return std::sqrt(best);
    }

private:
    int cellOf(float v) const { return static_cast<int>(std::floor(v / cell_)); }
    // Valid only for cells inside the bounds. The constructor passes cells of its own samples, and
    // distance clamps its ranges before it calls this.
    size_t index(int gx, int gz) const {
        return static_cast<size_t>(gz - z0_) * static_cast<size_t>(w_) + static_cast<size_t>(gx - x0_);
    }
    const TrackLayout& t_;
    float cell_;
    int x0_ = 0, z0_ = 0, w_ = 0, h_ = 0;
    std::vector<std::vector<size_t>> cells_;
};

// A repeatable pseudo-random number from 0 to 1, both ends included. The mixing is done in
// unsigned arithmetic, where overflow wraps by definition and negative coordinates convert
// predictably. Keeping 24 bits means that the integer fits a float exactly.
float hash01(int x, int z, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

/// Smooth value noise, 0..1.
float noise(float x, float z, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
    const float fx = x - static_cast<float>(ix), fz = z - static_cast<float>(iz);
    // This easing has zero slope at both ends, so neighbouring cells meet without a crease. A
    // quarter of the way across a cell gives a weight of about 0.16, and the middle gives 0.5.
    const float sx = fx * fx * (3 - 2 * fx), sz = fz * fz * (3 - 2 * fz);
    const float a = hash01(ix, iz, seed), b = hash01(ix + 1, iz, seed), c = hash01(ix, iz + 1, seed),
                d = hash01(ix + 1, iz + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sz;
}

/// Rolling ground around the road: flat under and beside it, hills further away.
void fillTerrain(engine::Mesh& out, const TrackLayout& t, uint32_t seed) {
    const NearTrack near(t);
    Vector3 lo(1e9f), hi(-1e9f);
    for (const Vector3& c : t.centreline) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    const float margin = 220.0f, step = 24.0f;
    lo -= Vector3(margin, 0, margin);
    hi += Vector3(margin, 0, margin);
    // The number of grid points is capped at 160 per axis, and the spacing is then stretched to
    // fit the extent exactly. An extent of 1000 m gives 42 points 24.4 m apart; 6000 m hits the
    // cap and gets 37.7 m.
    const int nx = std::min(160, static_cast<int>((hi.x - lo.x) / step) + 1);
    const int nz = std::min(160, static_cast<int>((hi.z - lo.z) / step) + 1);
    const float sx = (hi.x - lo.x) / static_cast<float>(nx - 1),
                sz = (hi.z - lo.z) / static_cast<float>(nz - 1);
    auto height = [&](float x, float z) {
        // The search limit must stay beyond the distance where the rise is complete. For a 12 m
        // road that is 6 + 10 + 80 = 96 m, so cutting off at 120 m does not change the height.
        const float d = near.distance(x, z, 120.0f);
        const float rise = engine::math::Clamp01((d - t.width * 0.5f - 10.0f) / 80.0f);
        const float n =
            noise(x / 90.0f, z / 90.0f, seed) * 0.7f + noise(x / 30.0f, z / 30.0f, seed + 7) * 0.3f;
        // Squaring makes the hills start gently. On a 12 m road the ground is flat up to 16 m from
        // the centreline; at 56 m rise is 0.5, which allows at most 7 m of hill. The base of -0.08
        // lies under the shoulder strips at -0.03. dressMapWorld repeats this formula to stand
        // trees on the ground, so change both together.
        return -0.08f + rise * rise * n * 28.0f;
    };
    // Flat-shaded triangles, coloured by height through two materials would cost two meshes; one
    // colour keeps it to one draw call.
    meshkit::Builder b;
    // Heights are worked out once per grid point and then shared by the cells around it, which
    // saves repeating the track search and makes neighbouring cells meet exactly.
    std::vector<float> h(static_cast<size_t>(nx) * static_cast<size_t>(nz));
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i)
            h[static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i)] =
                height(lo.x + sx * static_cast<float>(i), lo.z + sz * static_cast<float>(j));
    auto at = [&](int i, int j) {
        return Vector3(lo.x + sx * static_cast<float>(i),
                       h[static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i)],
                       lo.z + sz * static_cast<float>(j));
    };
    for (int j = 0; j + 1 < nz; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const Vector3 a = at(i, j), c = at(i + 1, j + 1);
            const Vector3 centre = (a + c) * 0.5f;
            const Vector3 below = centre - Vector3(0, 100, 0);
            b.quadOut(a, at(i + 1, j), c, at(i, j + 1), below);
        }
    b.fill(out);
}

/// The terrain's mesh, made when it is first drawn.
std::shared_ptr<engine::Mesh> terrain(const std::shared_ptr<const TrackLayout>& t, uint32_t seed) {
    auto mesh = std::make_shared<engine::Mesh>("terrain");
    mesh->setGenerator([t, seed](engine::Mesh& out) { fillTerrain(out, *t, seed); });
    return mesh;
}

std::shared_ptr<engine::Texture> checkerTexture() {
    // The image is registered under the name that the texture created below refers to. Squares are
    // 8 pixels wide: pixel (8, 0) gives an odd sum and is dark, while (8, 8) gives an even one and
    // is light.
    engine::TextureSource::Register("finish_checker", [] {
        engine::PixelImage img;
        img.width = img.height = 64;
        img.rgba.resize(64 * 64 * 4);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint8_t v = ((x / 8 + y / 8) % 2) ? 20 : 240;
                uint8_t* px = img.at(x, y);
                px[0] = px[1] = px[2] = v;
                px[3] = 255;
            }
        return img;
    });
    return std::make_shared<engine::Texture>("finish_checker", "", 64, 64);
}

/// Posts on both sides and a beam across the road.
GameObject* arch(const std::string& name, Transform* parent, const Vector3& pos, float yaw, float span,
                 const std::shared_ptr<engine::Material>& frame,
                 const std::shared_ptr<engine::Material>& banner) {
    GameObject* root = GameObject::Create(name, parent);
    root->transform()->setLocalPosition(pos);
    root->transform()->setLocalRotation(engine::math::Euler(Vector3(0, yaw, 0)));
    // The origin is on the ground midway between the posts. Callers pass the road width plus 3 m,
    // which puts each post 1.5 m outside the road edge. The beam spans heights 5.2 to 6.4 and so
    // covers the post tops at 6.
    const float h = span / 2;
    static const auto post = meshkit::box("arch_post", {-0.25f, 0, -0.25f}, {0.25f, 6.0f, 0.25f});
    drawn("PostL", root->transform(), post, frame, {-h, 0, 0});
    drawn("PostR", root->transform(), post, frame, {h, 0, 0});
    drawn("Beam", root->transform(),
          meshkit::box("arch_beam_" + std::to_string(static_cast<int>(span)), {-h - 0.25f, 5.2f, -0.2f},
                       {h + 0.25f, 6.4f, 0.2f}),
          banner);
    return root;
}

}  // namespace

void paintSky(engine::Material& sky) {
    struct Look {
        const char* name;
        Color zenith, horizon, ground;
    };
    static const Look looks[] = {
        {"sky_sunny1", Color(0.22f, 0.46f, 0.86f), Color(0.68f, 0.8f, 0.94f), Color(0.35f, 0.38f, 0.34f)},
        {"sky_sunny2", Color(0.3f, 0.52f, 0.88f), Color(0.74f, 0.84f, 0.95f), Color(0.36f, 0.38f, 0.35f)},
        {"sky_foggy1", Color(0.6f, 0.63f, 0.67f), Color(0.66f, 0.68f, 0.7f), Color(0.45f, 0.46f, 0.47f)},
        {"sky_cloudy1", Color(0.45f, 0.5f, 0.58f), Color(0.64f, 0.66f, 0.7f), Color(0.38f, 0.39f, 0.4f)},
        {"sky_sunset1", Color(0.28f, 0.3f, 0.55f), Color(0.98f, 0.58f, 0.32f), Color(0.32f, 0.24f, 0.22f)},
        {"sky_foggy2", Color(0.66f, 0.68f, 0.7f), Color(0.7f, 0.71f, 0.72f), Color(0.5f, 0.5f, 0.51f)},
        {"sky_sunny3", Color(0.12f, 0.38f, 0.85f), Color(0.6f, 0.78f, 0.96f), Color(0.34f, 0.37f, 0.33f)},
    };
    // Looks are matched by the material's exact name; a sky with a name that is not in the table
    // keeps the colours it has.
    for (const Look& l : looks)
        if (sky.name == l.name) {
            sky.SetColor("_SkyTint", l.zenith);
            sky.SetColor("_HorizonColor", l.horizon);
            sky.SetColor("_GroundColor", l.ground);
        }
}

void dressMapWorld(const TrackLayout& t, int season, std::vector<weather>& weathers, engine::Light* sun) {
    for (weather& w : weathers)
        if (w.sky) paintSky(*w.sky);
    if (sun) {
        sun->shadows = engine::LightShadows::Soft;
        sun->shadowStrength = 0.8f;
    }
    const Palette p = paletteOf(season);
    GameObject* world = GameObject::Create("Scenery");
    // Used only within this call, so its reference to t is good. The terrain generator runs later
    // and is given its own shared copy of the layout instead.
    const NearTrack near(t);
    drawn("Terrain", world->transform(),
          terrain(std::make_shared<const TrackLayout>(t), static_cast<uint32_t>(season * 131)),
          material("terrain", p.grass), {0, 0, 0}, 0, false);

    // Trees: a handful of shapes repeated (one draw call per shape and colour), in clumps off the road.
    const auto trunk = meshkit::box("tree_trunk", {-0.25f, 0, -0.25f}, {0.25f, 2.2f, 0.25f});
    const auto crownA = p.firs ? meshkit::cone("tree_fir", 2.2f, 7.5f, 1.5f, 7)
                               : meshkit::cone("tree_crown", 2.8f, 5.0f, 1.8f, 6);
    const auto crownB = p.firs ? meshkit::cone("tree_fir_small", 1.6f, 5.5f, 1.2f, 7)
                               : meshkit::loft("tree_round", {{-1.8f, 1.8f, 5.2f, 1.4f, 0.9f},
                                                              {0, 1.5f, 6.0f, 2.4f, 1.6f},
                                                              {1.8f, 1.8f, 5.2f, 1.4f, 0.9f}});
    const auto trunkMat = material("trunk", p.trunk), leavesA = material("leaves", p.leaves),
               leavesB = material("leaves2", p.leaves2);
    GameObject* trees = GameObject::Create("Trees", world->transform());
    StaticBatches forest;
    int placed = 0;
    // A step of 5 samples is 10 m of road at the usual spacing of 2 m. The limit on trees bounds
    // the work on long tracks; the trees are placed in driving order, so the far end is what goes
    // without once it is reached.
    for (size_t i = 0; i < t.centreline.size() && placed < 900; i += 5) {
        for (int side = -1; side <= 1; side += 2) {
            // One number decides everything about the tree: whether it exists, its distance from
            // the road, its shift along it, its turn and its size. Values under 0.35 leave a gap.
            // For a 12 m road the rest stand between 29 and 55 m from the centreline of their own
            // sample.
            const float r = hash01(static_cast<int>(i), side, static_cast<uint32_t>(season));
            if (r < 0.35f) continue;
            const float off = t.width * 0.5f + 9.0f + r * 40.0f;
            Vector3 pos = t.centreline[i] + rightOf(t.yaw[i]) * (off * static_cast<float>(side)) +
                          forwardOf(t.yaw[i]) * ((r - 0.5f) * 8.0f);
            // The limit of 30 m has to stay above the threshold, here 12 m for a 12 m road.
            // Otherwise the capped distance would always be below it and every tree would be
            // skipped.
            if (near.distance(pos.x, pos.z, 30.0f) < t.width * 0.5f + 6.0f)
                continue;  // bends fold back on the road
            // The height needs the longer search because the hills keep rising far beyond 30 m.
            // Season * 131 must match the seed given to the terrain, or the trees would follow
            // different hills. The last 0.3 m sinks the trunk into the ground.
            const float d = near.distance(pos.x, pos.z, 120.0f);
            const float rise = engine::math::Clamp01((d - t.width * 0.5f - 10.0f) / 80.0f);
            pos.y =
                -0.08f +
                rise * rise *
                    (noise(pos.x / 90.0f, pos.z / 90.0f, static_cast<uint32_t>(season * 131)) * 0.7f +
                     noise(pos.x / 30.0f, pos.z / 30.0f, static_cast<uint32_t>(season * 131 + 7)) * 0.3f) *
                    28.0f -
                0.3f;
            const float s = 0.8f + r * 0.6f;
            forest.add(trunk, trunkMat, pos, r * 360.0f, s);
            // A separate hash picks the crown, so shape and colour do not depend on distance or
            // size. About a third of the trees get the second kind. Trunk and crown share
            // position, turn and scale to stay fitted together.
            const bool second = hash01(static_cast<int>(i) * 3, side, 99) < 0.35f;
            forest.add(second ? crownB : crownA, second ? leavesB : leavesA, pos, r * 360.0f, s);
            ++placed;
        }
    }
    forest.build(trees->transform(), "Trees");
}

void dressLevel(const LevelRecord& level, const TrackLayout& t, GameObject* map, GameObject* playerCar) {
    if (!map) return;
    rallyManager* startSequence = playerCar ? playerCar->GetComponent<rallyManager>() : nullptr;
    // The audio component doubles as the mark that this car is already equipped, so dressing again
    // with the same car does not add a second set of effects and sounds.
    if (playerCar && !playerCar->GetComponent<CarAudio>()) {
        playerCar->AddComponent<TyreEffects>();
        auto* sound = playerCar->AddComponent<CarAudio>();
        for (Transform* c : playerCar->transform()->children())
            if (c->gameObject()->name() == "RaceMusic") sound->music = c->gameObject();
    }
    Transform* m = map->transform();
    // Seasons change every 8 levels: ids 1 to 8 give 1, id 9 gives 2 and id 32 gives 4. Ids past
    // 32 fall back to spring in paletteOf.
    const Palette p = paletteOf((level.id - 1) / 8 + 1);
    GameObject* roadside = GameObject::Create("Roadside", m);
    const float half = t.width * 0.5f;
    // One copy of the layout is shared by all four strips, whose generators may run after the
    // caller's layout is gone.
    const auto track = std::make_shared<const TrackLayout>(t);
    drawn("Shoulders", roadside->transform(), strip("shoulder_l", track, -half - 3.0f, -half, -0.03f),
          material("shoulder", p.shoulder), {0, 0, 0}, 0, false);
    drawn("ShouldersR", roadside->transform(), strip("shoulder_r", track, half, half + 3.0f, -0.03f),
          material("shoulder", p.shoulder), {0, 0, 0}, 0, false);
    // The lines are 0.25 m wide and lie just inside the road edges: on a 12 m road the left one
    // runs from -5.7 to -5.45. They are raised 2 cm while the shoulders are lowered 3 cm, which
    // keeps the layers apart in height.
    const auto line = material("edge_line", Color(0.92f, 0.92f, 0.88f), 0.2f);
    drawn("EdgeLineL", roadside->transform(), strip("edge_l", track, -half + 0.3f, -half + 0.55f, 0.02f),
          line, {0, 0, 0}, 0, false);
    drawn("EdgeLineR", roadside->transform(), strip("edge_r", track, half - 0.55f, half - 0.3f, 0.02f), line,
          {0, 0, 0}, 0, false);

    // Kerbs on the inside of every bend, barriers on the outside.
    const auto kerbRed = material("kerb_red", Color(0.85f, 0.12f, 0.1f), 0.2f);
    const auto kerbWhite = material("kerb_white", Color(0.93f, 0.93f, 0.93f), 0.2f);
    // A kerb is 2 m long to match the step of the loop below, and a rail is 4 m long because it is
    // placed on every other step. Change lengths and step together to avoid gaps or overlaps.
    const auto kerb = meshkit::box("kerb", {-0.6f, 0, -1.0f}, {0.6f, 0.12f, 1.0f});
    const auto rail = meshkit::box("barrier", {-0.15f, 0, -2.0f}, {0.15f, 0.9f, 2.0f});
    const auto railMat = material("barrier", Color(0.72f, 0.74f, 0.78f), 0.7f);
    GameObject* kerbs = GameObject::Create("Kerbs", roadside->transform());
    StaticBatches bends;
    int n = 0;
    for (const TrackBend& bend : t.bends) {
        // n keeps counting from bend to bend for the red and white pattern, while the rails count
        // from the start of their own bend. A bend of 9 m gets five kerbs and three rails, the
        // rails at 0, 4 and 8 m.
        for (float d = bend.startDistance; d < bend.startDistance + bend.length; d += 2.0f, ++n) {
            const Vector3 c = t.pointAt(d);
            const float yaw = t.yawAt(d);
            const Vector3 r = rightOf(yaw);
            // A right-hand bend has its inside on the right.
            const float inside = static_cast<float>(bend.direction);
            // The sign of the direction puts the kerb on the inside and, negated, the rail on the
            // outside. The kerb reaches from 0.2 m inside the road edge to 1 m beyond it; the rail
            // stands just past the 3 m shoulder.
            bends.add(kerb, n % 2 ? kerbRed : kerbWhite, c + r * (inside * (half + 0.4f)), yaw, 1.0f, false);
            if (static_cast<int>((d - bend.startDistance) / 2.0f) % 2 == 0)
                bends.add(rail, railMat, c + r * (-inside * (half + 3.6f)), yaw);
        }
    }
    bends.build(kerbs->transform(), "Kerbs");

    const auto frame = material("arch_frame", Color(0.18f, 0.19f, 0.22f), 0.5f);
    const auto banner = material("arch_banner", Color(0.95f, 0.7f, 0.05f), 0.3f);
    auto checker = material("finish_banner", Color::white(), 0.3f);
    checker->setMainTexture(checkerTexture());
    // The finish arch: for a drift level it shows with the finish object.
    Transform* finishParent = m;
    for (Transform* c : m->children())
        if (c->gameObject()->name() == "FinishObject") finishParent = c;
    arch("FinishArch", finishParent, t.finishPosition, t.finishYaw, t.width + 3.0f, frame, checker);
    // Drift levels get neither checkpoint arches nor a gantry. On stages the arches stand at
    // waypoints 10, 20 and so on, stopping short of the last five to leave room before the finish:
    // 62 waypoints give five arches.
    if (!level.drift) {
        // Checkpoint arches along the route.
        for (size_t i = 10; i + 5 < t.waypoints.size(); i += 10)
            arch("CheckpointArch", m, t.waypoints[i],
                 t.yawAt(t.length * static_cast<float>(i) / static_cast<float>(t.waypoints.size())),
                 t.width + 3.0f, frame, banner);
        // The start gantry with its seven lamps, on the level start object.
        for (Transform* c : m->children()) {
            if (c->gameObject()->name() != "LevelStart") continue;
            Transform* startArch = nullptr;
            for (Transform* k : c->children())
                if (k->gameObject()->name() == "StartArch") startArch = k;
            if (!startArch) break;
            GameObject* g = arch("Gantry", startArch, {0, 0, 0}, 0, t.width + 3.0f, frame,
                                 material("gantry_beam", Color(0.1f, 0.1f, 0.12f), 0.4f));
            auto* lamps = g->AddComponent<GantryLamps>();
            // This is null without a player car or its rallyManager, and the lamps then stay dark.
            lamps->startSequence = startSequence;
            const auto bulb =
                meshkit::cylinderX("gantry_lamp", 0.3f, 0.16f, 14);  // a round lamp, turned to face the road
            // Every lamp has its own material, because GantryLamps lights them one by one. They
            // sit at x = -2.4 to 2.4 in steps of 0.8, at mid-height of the beam and slightly in
            // front of its face. The order of the list matters: entry i follows start light i.
            for (int i = 0; i < 7; ++i) {
                auto lamp =
                    glowing("gantry_lamp_" + std::to_string(i), Color(0.2f, 0.02f, 0.02f), Color::black());
                drawn("Lamp" + std::to_string(i), g->transform(), bulb, lamp,
                      {-2.4f + 0.8f * static_cast<float>(i), 5.8f, -0.3f}, 90, false);
                lamps->lamps.push_back(lamp);
            }
        }
    }
}

void GantryLamps::Update() {
    rallyManager* r = startSequence.get();
    // New entries start at -1, which equals neither on nor off, so the first update writes every
    // lamp once. Later frames touch a material only when its light has changed.
    shown_.resize(lamps.size(), -1);
    for (size_t i = 0; i < lamps.size() && i < 7; ++i) {
        // The gantry copies the start sequence's own light objects: a lamp glows while the
        // matching object is active. A missing sequence or light counts as off.
        const GameObject* light = r ? r->startLights[i].get() : nullptr;
        const signed char on = light && light->activeSelf() ? 1 : 0;
        if (shown_[i] == on) continue;  // the material already shows it
        shown_[i] = on;
        lamps[i]->setEmissionColor(on ? Color(1.0f, 0.08f, 0.05f) : Color::black());
    }
}

// The turn is scaled by the frame time, so the speed does not depend on the frame rate: 20 degrees
// a second over a frame of 0.05 s adds 1 degree.
void Turntable::Update() {
    transform()->setLocalRotation(
        transform()->localRotation() *
        engine::math::Euler(Vector3(0, degreesPerSecond * engine::Time::deltaTime(), 0)));
}

// Objects the scene should already hold are looked up by name and skipped if absent, so a scene
// without one still gets the rest. The stage is created anew on each call, so call this once per
// garage scene.
void dressGarage() {
    engine::RenderSettings::setAmbientLight(Color(0.42f, 0.44f, 0.5f));
    auto sky = std::make_shared<engine::Material>("garage_sky", "Skybox");
    sky->SetColor("_SkyTint", Color(0.05f, 0.09f, 0.15f));
    sky->SetColor("_HorizonColor", Color(0.09f, 0.13f, 0.2f));
    sky->SetColor("_GroundColor", Color(0.05f, 0.06f, 0.08f));
    engine::RenderSettings::setSkybox(sky);
    engine::RenderSettings::setReflectionIntensity(1.0f);
    if (GameObject* cam = GameObject::Find("GarageCamera")) {
        const Vector3 eye(5.2f, 2.1f, 6.6f), target(0, 0.5f, 0);
        cam->transform()->setPosition(eye);
        // The view direction is target minus eye, which aims the camera at a point half a metre
        // above the origin, where the turntable disc is centred.
        cam->transform()->setRotation(engine::math::LookRotation(target - eye));
        if (auto* c = cam->GetComponent<engine::Camera>()) c->fieldOfView = 38;
        cam->setTag("MainCamera");
    }
    if (GameObject* sunObj = GameObject::Find("Sun")) {
        sunObj->transform()->setRotation(engine::math::Euler(Vector3(55, -35, 0)));
        if (auto* l = sunObj->GetComponent<engine::Light>()) {
            l->intensity = 1.1f;
            l->color = Color(1, 0.97f, 0.92f);
            l->shadows = engine::LightShadows::Soft;
        }
    }
    GameObject* stage = GameObject::Create("Stage");
    drawn("Floor", stage->transform(), meshkit::box("garage_floor", {-30, -0.2f, -30}, {30, 0, 30}),
          material("garage_floor", Color(0.16f, 0.17f, 0.2f), 0.35f), {0, 0, 0}, 0, false);
    // The disc's top is 8 cm above the floor, whose upper face is at height 0.
    drawn("TurntableDisc", stage->transform(), meshkit::cone("turntable", 3.4f, 0.08f, 0.0f, 40),
          material("turntable", Color(0.3f, 0.32f, 0.36f), 0.6f), {0, 0, 0}, 0, false);
    drawn("Backdrop", stage->transform(), meshkit::box("garage_wall", {-30, 0, 10}, {30, 12, 10.5f}),
          material("garage_wall", Color(0.1f, 0.14f, 0.22f), 0.1f), {0, 0, 0}, 0, false);
    // Two lamps over the car.
    for (float x : {-3.0f, 3.0f}) {
        GameObject* lamp = GameObject::Create("GarageLamp", stage->transform());
        lamp->transform()->setPosition({x, 4.5f, -1.5f});
        auto* l = lamp->AddComponent<engine::Light>();
        l->type = engine::LightType::Point;
        l->range = 12;
        l->intensity = 0.6f;
        l->color = Color(0.9f, 0.95f, 1.0f);
    }
    if (GameObject* table = GameObject::Find("Turntable")) table->AddComponent<Turntable>();
}

}  // namespace game::content
