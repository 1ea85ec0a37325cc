#pragma once
// Which car the map scenes build for the player, and how it is fitted to the car rig.
//
// - Script (the default, for the tests and the scenario runner): the kinematic `ScriptedCar`
//   with a `TimelineDriver`.
// - Player / Autopilot: the `PhysicalCar` with the stored car's make-up (assets/cars.json),
//   driven by `PlayerCarInput` or by the `Autopilot`, which follows the level's road (its
//   centreline, in the level's map object) and drifts on purpose in drift levels.

#include <array>

#include "platform/core/Math.h"

namespace engine {
class GameObject;
class Transform;
namespace vehicle {
class ICarController;
}
}  // namespace engine

namespace game::content {

struct TrackLayout;

enum class MapCarDriver { Script, Player, Autopilot };

/// The process-wide choice, read by every map scene build.
MapCarDriver& mapCarDriver();

/// Adds the car controller and its driver to the player's car object (before its rigid body).
engine::vehicle::ICarController* addMapCar(engine::GameObject* root);

/// Fits the physical car (when the rig has one): its hull clears the road, its wheel models
/// follow the wheels, and the autopilot gets the level's line in the map object's space.
void fitMapCar(engine::GameObject* root, const std::array<engine::Transform*, 4>& wheelModels,
               const TrackLayout& track, engine::Transform* map, bool driftLevel);

}  // namespace game::content
