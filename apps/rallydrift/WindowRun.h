#pragma once
// The game in a window: the SDL2 window, the GL renderer, fonts and sound around the engine's
// frame loop; also the screenshot mode (render N frames, write the last one as a PNG).

#include <csignal>
#include <string>

#include "GameOptions.h"

namespace engine {
class Engine;
}

/// Runs the game in a window until it is closed, `stop` is set, the engine quits or the frame
/// limit is reached. Returns the exit code, or -1 when no window could be opened (the caller
/// then runs headless).
int RunInWindow(engine::Engine& engine, const GameOptions& opts, volatile std::sig_atomic_t& stop);

/// Checks the window options (--screenshot needs a display and no --headless); empty when fine.
std::string WindowOptionsProblem(const GameOptions& opts, bool haveDisplay);
