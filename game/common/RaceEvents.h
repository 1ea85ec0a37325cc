#pragma once
// The events the race raises for the front end. The race does not know who listens: the skin
// offer and the model holder of the car rig subscribe here (game_frontend), so the race never
// calls into the front end.
//
// - Finished: once per race, when the race has ended and its result table is shown (also after
//   a drift time-out; not when the introduction's own end panel is shown instead).
// - LeavingForLevel: the result screen is about to load a level (next level, retry, the drift
//   tutorial's button); the car model that was driven is carried into it unless the skin offer
//   changed the selection.
//
// Handlers run at once, on the game thread, in subscription order. Components subscribe in Awake
// and unsubscribe in OnDestroy.

#include "platform/core/Event.h"

namespace game {

struct RaceResult {
    bool won = false;  // rank 1..3: the mission is complete
    int rank = 6;      // 1..6
    bool drift = false;
    bool timeOut = false;     // a drift countdown ran out
    bool tournament = false;  // a tournament run
};

class RaceEvents {
public:
    static engine::Event<const RaceResult&>& Finished();
    static engine::Event<>& LeavingForLevel();
};

}  // namespace game
