#pragma once
// The mode of the level being driven, one flag for the whole program: a drift level (true) or
// a rally level. Level set-up writes it from the level record, the tournament launch and the
// tournament level loader write it for the maps they start; `DriftRaceController::isDriftMode`
// is the race controller's name for the same flag.

namespace game {

struct RaceMode {
    static inline bool isDriftMode = false;
};

}  // namespace game
