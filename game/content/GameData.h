#pragma once
// The game's data: the 32 level records (assets/levels.json) and the cars with their skins
// (assets/cars.json), both compiled into the program and read once.

#include <string>
#include <vector>

#include "game/content/TrackGenerator.h"
#include "game/frontend/Levels.h"
#include "platform/core/Math.h"
#include "platform/vehicle/CarSpec.h"

namespace game::content {

struct LevelRecord {
    int id = 0;  // 1..32
    lvlWeather weather = lvlWeather::sunny1;
    bool drift = false;
    float driftTime = 0;     // seconds of the drift countdown
    int checkpoints = 0;     // checkpoints of the rally (waypoints reached + finish line)
    int boards = 0;          // how often the checkpoint board shows
    float reference = 0;     // rivals' reference: a time (rally) or a score scale (drift)
    bool backwards = false;  // the route is stored from the finish end
    int startPoint = 0;      // first waypoint index of the route
    int guidePoints = 8;     // drift guide: trigger points around the circuit
    bool guideLoop = true;   // drift guide: loop instead of back and forth
    int guidePasses = 8;     // drift guide: passes before the finish shows
    TrackParams track;
};

struct SkinRecord {
    int price = 0;
    engine::Color color;
};

struct CarRecord {
    int id = 0;
    std::string name;
    bool hatchback = false;
    float length = 4.5f, width = 1.8f, height = 1.35f;
    float rearAxle = -1.4f;  // local forward position of the rear axle
    std::vector<SkinRecord> skins;
    engine::vehicle::CarSpec physics;  // the physical car's make-up ("physics")
};

/// Parses and checks level records; throws std::runtime_error naming the record and field.
std::vector<LevelRecord> parseLevels(const std::string& jsonText);
/// Parses and checks car records; throws std::runtime_error naming the record and field.
std::vector<CarRecord> parseCars(const std::string& jsonText);

/// The compiled-in records (parsed on first use).
const std::vector<LevelRecord>& levels();
const std::vector<CarRecord>& cars();
/// Level by id 1..32 (null outside).
const LevelRecord* levelById(int id);
/// Weather name → value ("sunny1", ...); false for an unknown name.
bool weatherFromName(const std::string& name, lvlWeather& out);

/// Track parameters of a level with its checkpoint count applied.
TrackParams trackParamsOf(const LevelRecord& r);

}  // namespace game::content
