/*
 * Holds each event as a function-local static, built on first use and shared program-wide.
 */
#include "game/common/RaceEvents.h"

namespace game {

engine::Event<const RaceResult&>& RaceEvents::Finished() {
    static engine::Event<const RaceResult&> e;
    return e;
}

engine::Event<>& RaceEvents::LeavingForLevel() {
    static engine::Event<> e;
    return e;
}

}  // namespace game
