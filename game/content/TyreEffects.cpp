/*
 * Gives a car smoke, dust and skid marks from its two rear wheels. Awake builds four silent
 * particle systems and one empty world-space mesh. After that, LateUpdate reads the car's state
 * each frame, sets the emission rates and feeds ground points to addMark. Points far enough apart
 * become quads in a capped list, and the mesh is rebuilt from that list in frames that added a
 * quad.
 */
#include "game/content/TyreEffects.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/CarWheel.h"
#include "platform/vehicle/ICarController.h"

namespace game::content {

using engine::Vector3;

namespace {
// The system plays from the start with a rate of 0, so LateUpdate starts and stops the puffs
// through the rate alone. World space leaves them behind the moving car. The highest rate asked
// for is 90 a second, which at 1.6 s of life is 144 alive, under the cap of 160.
engine::ParticleSystem* puffs(engine::Transform* parent, const char* name, const engine::Color& colour,
                              float size) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    auto& m = ps->main();
    m.playOnAwake = true;
    m.loop = true;
    m.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    m.startLifetime = 1.6f;
    m.startSpeed = 0.8f;
    m.startSize = size;
    m.startColor = colour;
    m.gravityModifier = -0.03f;  // drifts up a little
    m.maxParticles = 160;
    ps->emission().rateOverTime = 0;
    return ps;
}
}  // namespace

void TyreEffects::Awake() {
    engine::Transform* t = transform();
    // Behind the rear wheels, just above the ground.
    const float x[2] = {-0.8f, 0.8f};
    for (int i = 0; i < 2; ++i) {
        smoke[i] = puffs(t, i ? "SmokeRR" : "SmokeRL", engine::Color(0.85f, 0.85f, 0.88f, 0.3f), 0.9f);
        dust[i] = puffs(t, i ? "DustRR" : "DustRL", engine::Color(0.62f, 0.5f, 0.34f, 0.4f), 1.4f);
        for (engine::ParticleSystem* ps : {smoke[i].get(), dust[i].get()})
            ps->transform()->setLocalPosition({x[i], 0.25f, -1.6f});
    }
    // The marks live in the world, not on the car.
    engine::GameObject* m = engine::GameObject::Create("SkidMarks");
    marks = std::make_shared<engine::Mesh>("skid_marks");
    m->AddComponent<engine::MeshFilter>()->setSharedMesh(marks);
    auto mat = std::make_shared<engine::Material>("skid_marks");
    mat->setColor(engine::Color(0.05f, 0.05f, 0.05f, 0.7f));
    auto* r = m->AddComponent<engine::MeshRenderer>();
    r->setSharedMaterial(mat);
    r->shadowCastingMode = engine::ShadowCastingMode::Off;
}

void TyreEffects::LateUpdate() {
    const auto* car = GetComponent<engine::vehicle::ICarController>();
    if (!car) return;
    const float speed = car->speed();
    sliding_ = speed > 15.0f && (car->driftingNow() || car->handbrakeInput > 0.5f);
    const engine::vehicle::WheelRole roles[2] = {engine::vehicle::WheelRole::RearLeft,
                                                 engine::vehicle::WheelRole::RearRight};
    for (int i = 0; i < 2; ++i) {
        const engine::vehicle::CarWheel* w = car->wheel(roles[i]);
        // A wheel that cannot be found counts as grounded and on the road, so the effects still
        // run without it.
        const bool grounded = !w || w->isGrounded;
        const bool offRoad = w && w->groundMaterialIndex == 1;
        // At speed 40 a sliding wheel gives 10 + 20 = 30 puffs a second; the cap of 60 is reached
        // at speed 100.
        const float rate = sliding_ && grounded ? std::min(60.0f, 10.0f + speed * 0.5f) : 0.0f;
        if (auto* s = smoke[i].get()) s->emission().rateOverTime = offRoad ? 0.0f : rate;
        if (auto* d = dust[i].get())
            d->emission().rateOverTime = offRoad ? rate * 1.5f : (speed > 60 ? speed * 0.05f : 0.0f);
        if (sliding_ && grounded && !offRoad && engine::vehicle::CarSettings::Instance().useSkidmarks) {
            const Vector3 at = transform()->TransformPoint(Vector3(i ? 0.8f : -0.8f, 0.03f, -1.35f));
            addMark(i, at, transform()->right());
        } else {
            // Forgetting the last point makes the next slide start afresh, so no quad bridges the
            // gap between two slides.
            haveLast_[i] = false;
        }
    }
    if (dirty_) rebuildMesh();
}

void TyreEffects::addMark(int wheel, const Vector3& at, const Vector3& right) {
    if (!haveLast_[wheel]) {
        last_[wheel] = at;
        haveLast_[wheel] = true;
        return;
    }
    // last_ stays put on this return, so short moves add up over several frames until they reach
    // 0.6 m.
    if (glm::length(at - last_[wheel]) < 0.6f) return;
    const Vector3 half = right * 0.12f, prev = last_[wheel];
    quads_.push_back({prev - half, prev + half, at + half, at - half});
    // Both wheels share the limit. With both marking, each keeps about 300 quads of at least 0.6
    // m, or 180 m or more of track.
    if (quads_.size() > kMaxMarks)
        quads_.erase(quads_.begin(), quads_.begin() + static_cast<long>(quads_.size() - kMaxMarks));
    last_[wheel] = at;
    dirty_ = true;
}

void TyreEffects::rebuildMesh() {
    std::vector<Vector3> v;
    std::vector<int> t;
    v.reserve(quads_.size() * 4);
    for (const Quad& q : quads_) {
        const int b = static_cast<int>(v.size());
        v.insert(v.end(), {q.a, q.b, q.c, q.d});
        t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    // Triangles are emptied first so that old indices never refer to a vertex list of another
    // size. The normals take their count from the mesh because v has been moved from by then.
    marks->setTriangles({});
    marks->setVertices(std::move(v));
    marks->setTriangles(std::move(t));
    marks->setNormals(std::vector<Vector3>(static_cast<size_t>(marks->vertexCount()), Vector3(0, 1, 0)));
    dirty_ = false;
}

}  // namespace game::content
