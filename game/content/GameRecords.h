#pragma once
// The records of the game's two data files and their reader: assets/levels.json (the 32 levels)
// and assets/cars.json (the cars with their skins). One reader checks both files wherever they
// are read: by the build step that embeds them (rally-datacheck) and by the game when it starts.
//
// A malformed file is refused with a DataError whose message names the file, the record and
// the field: `assets/cars.json: car 3, skin 2: "color": must be [r, g, b] of numbers 0..1`.
//
// Adding a field: read it in parseLevels / parseCars with the RecordReader of its record, e.g.
//     c.mass = r.number("mass", {.min = 100, .max = 5000});
// Keys the reader does not ask for are ignored.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/content/TrackGenerator.h"
#include "game/driving/Levels.h"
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
    int unlockTime = 0;      // seconds of its daily reward timer in the garage; 0: the car has none
    std::vector<SkinRecord> skins;
    engine::vehicle::CarSpec physics;  // the physical car's make-up ("physics")
};

/// A data file that cannot be used; the message names file, record and field.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Limits of a number field (inclusive; unset: none).
struct NumberLimits {
    std::optional<double> min = {}, max = {};
};

/// Reads the fields of one record of a data file; every failure names the file, the record and
/// the field.
class RecordReader {
public:
    RecordReader(const nlohmann::json& record, std::string file, std::string where);

    /// True when the record has this key.
    bool has(const char* key) const;
    int integer(const char* key, const NumberLimits& limits = {}) const;
    float number(const char* key, const NumberLimits& limits = {}) const;
    bool boolean(const char* key) const;
    std::string text(const char* key) const;
    /// A text that must be one of `accepted`.
    std::string oneOf(const char* key, std::initializer_list<const char*> accepted) const;
    /// [low, high] with limits.low <= low <= high <= limits.high.
    std::pair<float, float> range(const char* key, const NumberLimits& limits = {}) const;
    /// [r, g, b] of numbers 0..1 (alpha 1).
    engine::Color colour(const char* key) const;
    /// A list (of records).
    const nlohmann::json& list(const char* key) const;
    /// A nested record; an absent key reads as an empty record.
    RecordReader record(const char* key, const std::string& where) const;

    /// Refuses the record for this field.
    [[noreturn]] void fail(const char* key, const std::string& what) const;
    /// Refuses the record as a whole.
    [[noreturn]] void failRecord(const std::string& what) const;

    const std::string& file() const { return file_; }
    const std::string& where() const { return where_; }

private:
    const nlohmann::json& need(const char* key) const;

    const nlohmann::json& j_;
    std::string file_, where_;
};

/// Parses and checks the level records; `file` names the file in messages. Throws DataError.
std::vector<LevelRecord> parseLevels(const std::string& jsonText, const std::string& file = "levels.json");
/// Parses and checks the car records; `file` names the file in messages. Throws DataError.
std::vector<CarRecord> parseCars(const std::string& jsonText, const std::string& file = "cars.json");

/// Weather name → value ("sunny1", ...); false for an unknown name.
bool weatherFromName(const std::string& name, lvlWeather& out);

}  // namespace game::content
