#pragma once
// Command line of the game executable.

#include <optional>
#include <string>
#include <vector>

struct GameOptions {
    bool headless = false;
    std::optional<long> frames;  // stop after this many frames
    bool printState = false;
    std::string dataDir;     // empty: the user's data directory
    std::string configFile;  // empty: <data dir>/config.json when it exists
    std::string assetsDir;   // empty: the built-in level and car data
    bool help = false;
    // Autopilot run mode: play one level with the physical car driven by the autopilot.
    bool autopilot = false;
    int level = 1;
    unsigned seed = 1;
    int car = 0;
    // Window mode.
    std::string screenshot;        // write the last frame here as a PNG (needs --frames)
    std::string scene;             // start at this scene instead of build index 0
    std::string tournamentScreen;  // open this tournament screen at start (lobby, duels, ...)
    std::string timeline;          // JSON timeline driving the player's scripted car
    int width = 1280, height = 720;
    bool benchmark = false;    // fixed-step frames as fast as they render (frame-time runs)
    bool printRender = false;  // at exit, print the renderer's counts as JSON on stderr
    double cycleSeconds = 0;   // soak runs: load the next scene (garage, then each map) this often
};

/// Parses the arguments (without the program name). Throws std::invalid_argument with a
/// message naming the bad argument.
GameOptions ParseGameOptions(const std::vector<std::string>& args);

/// The text printed by --help.
std::string GameUsage();
