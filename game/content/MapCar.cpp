#include "game/content/MapCar.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "game/common/PrefKeys.h"
#include "game/content/GameData.h"
#include "game/content/TrackGenerator.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Transform.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/PhysicalCar.h"
#include "platform/vehicle/PlayerCarInput.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"

namespace game::content {

MapCarDriver& mapCarDriver() {
    static MapCarDriver driver = MapCarDriver::Script;
    return driver;
}

engine::vehicle::ICarController* addMapCar(engine::GameObject* root) {
    using namespace engine::vehicle;
    const MapCarDriver kind = mapCarDriver();
    if (kind == MapCarDriver::Script) {
        auto* car = root->AddComponent<ScriptedCar>();
        root->AddComponent<TimelineDriver>();
        return car;
    }
    auto* car = root->AddComponent<PhysicalCar>();
    const auto& all = cars();
    const int n =
        std::clamp(engine::PlayerPrefs::GetInt(PrefKeys::kCar), 0, static_cast<int>(all.size()) - 1);
    car->spec = all[static_cast<size_t>(n)].physics;
    if (kind == MapCarDriver::Player)
        root->AddComponent<PlayerCarInput>();
    else
        root->AddComponent<Autopilot>();
    return car;
}

void fitMapCar(engine::GameObject* root, const std::array<engine::Transform*, 4>& wheelModels,
               const TrackLayout& track, engine::Transform* map, bool driftLevel) {
    using namespace engine::vehicle;
    auto* car = root->GetComponent<PhysicalCar>();
    if (!car) return;
    for (size_t i = 0; i < 4; ++i) car->wheelModels[i] = wheelModels[i];
    // A simulated body: gravity and contacts move it.
    if (auto* body = root->GetComponent<engine::Rigidbody>()) {
        body->setIsKinematic(false);
        body->setUseGravity(true);
    }
    // The hull stays clear of the road at full suspension travel, so only real crashes touch.
    if (auto* hull = root->GetComponent<engine::BoxCollider>()) {
        engine::Vector3 size = hull->size();
        size.y = 1.0f;
        hull->setSize(size);
        hull->setCenter({0, 0.85f, 0});
    }
    // The land beside the road: a grass plane just below it, so a car that leaves the road
    // drives on (slower, off-road) instead of falling.
    if (map) {
        engine::Vector3 lo(1e9f), hi(-1e9f);
        for (const engine::Vector3& p : track.centreline) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const float margin = 300.0f;
        lo -= engine::Vector3(margin, 0, margin);
        hi += engine::Vector3(margin, 0, margin);
        auto mesh = std::make_shared<engine::Mesh>("offroad");
        // Squares of about a kilometre: few triangles keep the wheels' ray casts cheap.
        const int nx = std::max(1, static_cast<int>((hi.x - lo.x) / 1000.0f));
        const int nz = std::max(1, static_cast<int>((hi.z - lo.z) / 1000.0f));
        std::vector<engine::Vector3> v;
        std::vector<int> tri;
        for (int iz = 0; iz <= nz; ++iz)
            for (int ix = 0; ix <= nx; ++ix)
                v.emplace_back(lo.x + (hi.x - lo.x) * static_cast<float>(ix) / static_cast<float>(nx), -0.03f,
                               lo.z + (hi.z - lo.z) * static_cast<float>(iz) / static_cast<float>(nz));
        for (int iz = 0; iz < nz; ++iz)
            for (int ix = 0; ix < nx; ++ix) {
                const int a = iz * (nx + 1) + ix, b = a + 1, c = a + nx + 1, d = c + 1;
                tri.insert(tri.end(), {a, c, b, b, c, d});
            }
        mesh->setVertices(std::move(v));
        mesh->setTriangles(std::move(tri));
        engine::GameObject* land = engine::GameObject::Create("OffRoad", map);
        auto* col = land->AddComponent<engine::MeshCollider>();
        col->setSharedMesh(mesh);
        engine::PhysicMaterial grass;
        grass.name = "grass";
        col->setMaterial(grass);
    }
    if (auto* pilot = root->GetComponent<Autopilot>()) {
        pilot->driftMode = driftLevel;
        if (!driftLevel) {
            // A steady driver rather than a racing one: it corners at 0.6 of the tyres' grip and
            // keeps to 90 km/h, which puts its times among the rivals' (the level's reference is
            // a clean run at 100 km/h).
            pilot->corneringGrip = 0.6f * car->spec.grip;
            pilot->maxSpeedKmh = 90.0f;
        }
        pilot->setPath(track.centreline, track.circuit, map);
    }
}

}  // namespace game::content
