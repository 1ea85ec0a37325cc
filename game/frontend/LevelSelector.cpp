/*
 * Publishes the latest awakened selector as the shared instance and answers id lookups by a linear
 * search.
 */
#include "game/frontend/LevelSelector.h"

#include <algorithm>

namespace game {

engine::Ref<LevelSelector> LevelSelector::Instance;

bool LevelSelector::contains(int id) const {
    return std::find(UnlockedLvls.begin(), UnlockedLvls.end(), id) != UnlockedLvls.end();
}

void LevelSelector::Awake() {
    Instance = this;
}

}  // namespace game
