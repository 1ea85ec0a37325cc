/*
 * Holds the one data set in use and hands out its records. It is filled by a load function or by
 * the first read, and a replacement invalidates pointers and references to the old records.
 */
#include "game/content/GameData.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "game/content/EmbeddedData.h"

namespace game::content {

namespace {

struct DataSet {
    std::vector<LevelRecord> levels;
    std::vector<CarRecord> cars;
};

std::optional<DataSet>& current() {
    static std::optional<DataSet> data;
    return data;
}

const DataSet& data() {
    if (!current()) loadBuiltInGameData();
    return *current();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

void loadBuiltInGameData() {
    // Both texts are parsed into a local set before the assignment, so a DataError leaves the
    // current data whole.
    DataSet d{parseLevels(embeddedLevelsJson(), "assets/levels.json"),
              parseCars(embeddedCarsJson(), "assets/cars.json")};
    current() = std::move(d);
}

void loadGameDataFiles(const std::string& levelsPath, const std::string& carsPath) {
    DataSet d{parseLevels(readFile(levelsPath), levelsPath), parseCars(readFile(carsPath), carsPath)};
    current() = std::move(d);
}

void useGameData(std::vector<LevelRecord> levels, std::vector<CarRecord> cars) {
    current() = DataSet{std::move(levels), std::move(cars)};
}

const std::vector<LevelRecord>& levels() {
    return data().levels;
}

const std::vector<CarRecord>& cars() {
    return data().cars;
}

const LevelRecord* levelById(int id) {
    const auto& all = levels();
    // Level 3 is at index 2; this relies on ids running from 1 without gaps, which parseLevels
    // enforces.
    if (id < 1 || id > static_cast<int>(all.size())) return nullptr;
    return &all[static_cast<size_t>(id - 1)];
}

// The checkpoint count is already in the track, written by parseLevels; records given to
// useGameData must bring their own.
TrackParams trackParamsOf(const LevelRecord& r) {
    return r.track;
}

}  // namespace game::content
