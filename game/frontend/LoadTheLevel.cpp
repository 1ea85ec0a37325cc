/*
 * Launches the map of a chosen level: the selected car is carried over and the level stored before
 * the scene is loaded, so the new scene can read both. Drift levels take the path that first puts
 * the time scale back to 1.
 */
#include "game/frontend/LoadTheLevel.h"

#include "game/common/LevelProgress.h"
#include "game/common/PrefKeys.h"
#include "game/common/RaceMode.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace game {

using engine::PlayerPrefs;

engine::Ref<LoadTheLevel> LoadTheLevel::ins;

void LoadTheLevel::Awake() {
    if (!ins) ins = this;
}

void LoadTheLevel::OnDestroy() {
    // Only the registered loader clears the reference, so destroying a duplicate leaves it intact.
    if (ins.get() == this) ins.reset();
}

void LoadTheLevel::OnEnable() {
    if (TourneyManager::Instance && TourneyManager::Instance->backfromGamePlay)
        TourneyManager::Instance->OpenUI();
}

void LoadTheLevel::freeRidePlay(int clickedLvl) {
    RaceMode::isDriftMode = true;
    lvlId = clickedLvl;
    play();
}

void LoadTheLevel::play() {
    selectedCarOpen::carrySelectedModel();
    // Stored zero-based: level 16 is saved as 15.
    PlayerPrefs::SetInt(PrefKeys::kSelectedLevel, lvlId - 1);
    if (LevelProgress::isDriftLevelId(lvlId)) {
        timescaleReset();
        return;
    }
    const std::string scene = LevelProgress::mapSceneForId(lvlId);
    // An id without a map gives an empty name and loads nothing.
    if (!scene.empty()) engine::SceneManager::LoadScene(scene);
}

void LoadTheLevel::timescaleReset() {
    engine::Time::setTimeScale(1.0f);
    const std::string scene = LevelProgress::mapSceneForId(lvlId);
    if (!scene.empty()) engine::SceneManager::LoadScene(scene);
}

}  // namespace game
