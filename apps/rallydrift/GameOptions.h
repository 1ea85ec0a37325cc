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
};

/// Parses the arguments (without the program name). Throws std::invalid_argument with a
/// message naming the bad argument.
GameOptions ParseGameOptions(const std::vector<std::string>& args);

/// The text printed by --help.
std::string GameUsage();
