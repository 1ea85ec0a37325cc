#pragma once
// The game's own informational lines ("Submitting Score", "Watch ad required", ...). They go to
// the engine log while switched on; the tournament hook-up switches them off for the whole run.
// Warnings and errors of the game go through engine::Log::Warning / Error and always reach the
// log file and standard error.

#include <string>

namespace game {

class GameLog {
public:
    static void Info(const std::string& message);
    static void setEnabled(bool on);
    static bool enabled();
};

}  // namespace game
