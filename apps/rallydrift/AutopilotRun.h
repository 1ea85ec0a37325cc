#pragma once
// The autopilot run mode of the game (`rallydrift --headless --autopilot --level N`): plays one
// level with the physical car driven by the autopilot, to the end of the race, and describes
// the result as JSON; and the pose of the player's car, for --print-state.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

struct AutopilotRunOptions {
    int level = 1;               // 1..32
    uint32_t seed = 1;           // the engine's random numbers (rivals, names)
    int car = 0;                 // car number of assets/cars.json
    std::optional<long> frames;  // stop after this many frames instead of at the end
    double frameSeconds = 1.0 / 60.0;
    double maxGameSeconds = 900.0;  // a race that has not ended by then is reported unfinished
    bool printState = false;        // add the car's pose and its hash
};

/// Plays the level and returns the result: {"level", "mode", "car", "seed", "finished", "rank",
/// "missionComplete", "time" (rally) or "driftScore" (drift), "raceSeconds", "table": [{"rank",
/// "name", "time"}...]} plus "state" with the scene, frames, game time and the car's pose when
/// printState is set. The stored values live in memory for the run. Throws std::invalid_argument
/// for a level outside 1..32 or an unknown car.
nlohmann::ordered_json RunAutopilotRace(const AutopilotRunOptions& options);

/// {"position": [x, y, z], "rotation": [w, x, y, z], "hash": "16 hex digits"} of the player's
/// car in the running engine (null without a car). The hash covers the exact bits of the pose.
nlohmann::ordered_json CarPoseJson(const engine::Engine& engine);
