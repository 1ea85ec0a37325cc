#pragma once
// The game's data set: the 32 level records and the cars with their skins (records and reader
// in GameRecords.h). The built-in copies of assets/levels.json and assets/cars.json are checked
// when the game is built and compiled in; the game reads them (or files given instead) once at
// start, inside its error handling, and every scene builder takes them from here.

#include <string>
#include <vector>

#include "game/content/GameRecords.h"

namespace game::content {

/// Reads the built-in data. Throws DataError.
void loadBuiltInGameData();
/// Reads the data from these files instead (each named in messages by its path). Throws
/// DataError, also for a file that cannot be read; the data in use stays as it was.
void loadGameDataFiles(const std::string& levelsPath, const std::string& carsPath);
/// Uses these records (tests). Replace the data only between scene loads.
void useGameData(std::vector<LevelRecord> levels, std::vector<CarRecord> cars);

/// The records in use (the built-in ones, read on first use, unless others were loaded).
const std::vector<LevelRecord>& levels();
const std::vector<CarRecord>& cars();
/// Level by id 1..32 (null outside).
const LevelRecord* levelById(int id);

/// Track parameters of a level with its checkpoint count applied.
TrackParams trackParamsOf(const LevelRecord& r);

}  // namespace game::content
