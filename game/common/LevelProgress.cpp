/*
 * Turns level numbers into seasons, map scenes and labels by arithmetic on groups of eight, and
 * moves the stored progress forward. A won race and a level skip both go through
 * advanceSelectedLevel, which adds one to the selected level and then raises the matching season
 * key. Ids count from 1 and selected levels from 0, so the functions convert by one between them.
 */
#include "game/common/LevelProgress.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace game::LevelProgress {

using engine::PlayerPrefs;

int seasonOfSelected(int selectedLevel) {
    if (selectedLevel < 0 || selectedLevel >= kLevelCount) return 0;
    return selectedLevel / 8 + 1;
}

int seasonOfId(int levelId) {
    return seasonOfSelected(levelId - 1);
}

bool isDriftLevelId(int levelId) {
    return levelId >= 1 && levelId <= kLevelCount && levelId % 8 == 0;
}

std::string mapSceneForId(int levelId) {
    const int s = seasonOfId(levelId);
    if (s == 0) return {};
    return "Sezon_" + std::to_string(s) + (isDriftLevelId(levelId) ? "_DriftMap" : "_RallyMap");
}

int seasonBandLow(int season) {
    // Season 1 starts at 1 because the formula would give 0; season 3 starts at 2 * 8 = 16.
    return season == 1 ? 1 : (season - 1) * 8;
}
int seasonBandHigh(int season) {
    return season * 8 - 1;
}
bool inSeasonBand(int season, int value) {
    if (season < 1 || season > 4) return false;
    return value >= seasonBandLow(season) && value <= seasonBandHigh(season);
}

void raiseSeasonKey(int n) {
    if (n < 0 || n >= kLevelCount) return;
    const std::string key = PrefKeys::seasonLevel(n / 8 + 1);
    // Only a higher value is written: a stored 12 stays when n is 9.
    if (Stored::GetInt(key) < n) PlayerPrefs::SetInt(key, n);
}

int advanceSelectedLevel() {
    const int n = Stored::AddInt(PrefKeys::kSelectedLevel, 1);  // a stored maximum stays there
    raiseSeasonKey(n);
    return n;
}

std::string nextLevelLabel(int selectedLevelBefore) {
    return selectedLevelBefore == kLevelCount - 1 ? std::string("1")
                                                  : std::to_string(selectedLevelBefore + 2);
}

void missionCompleted() {
    advanceSelectedLevel();
}

void skipLevelReward() {
    engine::Time::setTimeScale(1.0f);
    advanceSelectedLevel();
    engine::SceneManager::LoadScene(kGarageBuildIndex);
}

std::string sceneAfterRace(int n) {
    if (n >= kLevelCount) n = 0;  // past the last level: start again at level 1
    // n = 7 becomes id 8, a multiple of eight, giving "Sezon_1_DriftMap".
    return mapSceneForId(n + 1);
}

bool driftTutorialBefore(int n) {
    return isDriftLevelId(n + 1);
}

}  // namespace game::LevelProgress
