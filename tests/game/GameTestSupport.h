#pragma once
// The game's process-wide state, put back between tests: empty stored values, the static mirrors
// of the selection and the level list, the drift flag and the car's global settings; and the
// engine's time scale and log switches that a test may have changed.

#include "game/common/GameLog.h"
#include "game/driving/DriftRaceController.h"
#include "game/frontend/levelButton.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Time.h"
#include "platform/vehicle/CarSettings.h"

namespace gametest {

/// A fresh install's state, before an engine is made.
inline void freshGameState(bool driftMode = false) {
    engine::PlayerPrefs::UseMemory();
    game::DriftRaceController::isDriftMode = driftMode;
    game::levelButton::LastUnlockedLvl = 0;
    game::selectedCarOpen::selectedCarNo = 0;
    game::selectedCarOpen::selectedSkinNo = 0;
    engine::vehicle::CarSettings::Instance().resetToDefaults();
}

/// Normal time and every log line on, after the engine is gone.
inline void restoreEngineDefaults() {
    engine::Time::setTimeScale(1.0f);
    engine::Log::setEnabled(true);
    game::GameLog::setEnabled(true);
}

}  // namespace gametest
