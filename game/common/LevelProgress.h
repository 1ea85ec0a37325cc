#pragma once
// Level numbering, seasons and the progression rules shared by the level list, the end of a
// race and the level skip.
//
// Levels: id 1..32 as shown; the stored "selectedLevel" is id - 1. Season s (1..4) holds ids
// 8s-7 .. 8s; its eighth level is the drift level. Each season key "Season{s}Level" is
// meaningful in its band (1..7, 8..15, 16..23, 24..31 of "selectedLevel" values) and only grows.

#include <string>

namespace game::LevelProgress {

inline constexpr int kLevelCount = 32;
inline constexpr int kGarageBuildIndex = 1;

/// Season 1..4 of a "selectedLevel" value 0..31 (0 outside).
int seasonOfSelected(int selectedLevel);
/// Season 1..4 of a level id 1..32 (0 outside).
int seasonOfId(int levelId);
/// True for the drift level ids 8, 16, 24, 32.
bool isDriftLevelId(int levelId);
/// The map scene of a level id ("Sezon_{s}_RallyMap" / "Sezon_{s}_DriftMap"); empty outside 1..32.
std::string mapSceneForId(int levelId);
/// The band of season key s: lowest and highest meaningful value.
int seasonBandLow(int season);
int seasonBandHigh(int season);
/// True when `value` lies in the band of season s.
bool inSeasonBand(int season, int value);

/// Raises the season key whose band holds n to n when it is lower (n < 8 → season 1,
/// 8..15 → 2, 16..23 → 3, 24..31 → 4, 32 and above → none).
void raiseSeasonKey(int n);
/// "selectedLevel" += 1 and raises its season key; returns the new value.
int advanceSelectedLevel();
/// Text of the next-level label after a won race: "1" when "selectedLevel" is 31, otherwise
/// "selectedLevel" + 2 (read before advancing).
std::string nextLevelLabel(int selectedLevelBefore);

/// Progression after a won race (without the labels): advances "selectedLevel".
void missionCompleted();
/// The level-skip reward: time scale 1, advance, load the garage.
void skipLevelReward();

/// Scene chosen after a won race from the new "selectedLevel" n: the season's drift map for
/// 7, 15, 23, 31, its rally map for the others; n = 32 (past the last level) wraps to level 1.
std::string sceneAfterRace(int n);
/// True when level id n + 1 is a drift level, so the drift tutorial panel is shown first.
bool driftTutorialBefore(int n);

}  // namespace game::LevelProgress
