/*
 * Passes informational messages on to the engine log only while one process-wide switch, on at
 * start, is set.
 */
#include "game/common/GameLog.h"

#include "platform/core/Log.h"

namespace game {

namespace {
bool& infoOn() {
    static bool on = true;
    return on;
}
}  // namespace

void GameLog::Info(const std::string& message) {
    if (infoOn()) engine::Log::Info(message);
}

void GameLog::setEnabled(bool on) {
    infoOn() = on;
}

bool GameLog::enabled() {
    return infoOn();
}

}  // namespace game
