#include "game/content/MapCar.h"

#include <algorithm>

#include "game/content/GameData.h"
#include "game/content/TrackGenerator.h"
#include "game/frontend/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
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
    if (auto* pilot = root->GetComponent<Autopilot>()) {
        pilot->driftMode = driftLevel;
        pilot->corneringGrip = 0.85f * car->spec.grip;
        pilot->setPath(track.centreline, track.circuit, map);
    }
}

}  // namespace game::content
