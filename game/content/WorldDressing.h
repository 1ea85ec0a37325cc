#pragma once
// The look of the world around the logic of the scenes: terrain, road edges and kerbs, trees and
// barriers in the season's palette, the start gantry with its seven lamps, checkpoint and finish
// arches, the sky of every weather record, and the garage's stage. Only drawn objects (no
// colliders), so the driving is the same with or without them.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Light;
class Material;
class Transform;
}  // namespace engine

namespace game {
class rallyManager;
struct weather;
}  // namespace game

namespace game::content {

struct LevelRecord;
struct TrackLayout;

/// Terrain, trees and sky for a map scene of `season` (1..4) around the driven track.
void dressMapWorld(const TrackLayout& track, int season, std::vector<weather>& weathers, engine::Light* sun);
/// The level's own decoration under its map object: road edges, kerbs, barriers, the start
/// gantry (under the level start object, its lamps following the player car's start sequence)
/// and the arches; and the player car's sounds.
void dressLevel(const LevelRecord& level, const TrackLayout& track, engine::GameObject* map,
                engine::GameObject* playerCar);
/// The garage: floor, turntable, backdrop, lights and the camera aimed at the car.
void dressGarage();

/// Sky colours of a weather record's sky material, by the record's sky name.
void paintSky(engine::Material& sky);

/// The gantry's lamps follow the start lights of the race (lit red while a light shows).
class GantryLamps : public engine::Component {
public:
    engine::Ref<rallyManager> startSequence;
    std::vector<std::shared_ptr<engine::Material>> lamps;
    void Update() override;

private:
    std::vector<signed char> shown_;  // per lamp: -1 not set yet, 0 dark, 1 lit
};

/// Turns the garage's turntable slowly.
class Turntable : public engine::Component {
public:
    float degreesPerSecond = 12.0f;
    void Update() override;
};

}  // namespace game::content
