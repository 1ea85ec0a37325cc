#pragma once
// The game's settings file. Today it holds the tournament client's settings, its "tournament"
// section, read by the client's own reader (see tournament/client/TolvynSettings.h), with the
// environment on top (TOURNEY_APP_SECRET). The settings are kept for the whole run, for the
// tournament hook-up to reach the configured service.

#include <string>

#include "tournament/client/TolvynSettings.h"

struct GameConfig {
    std::string path;  // the file read; empty when there was none
    Tolvyn::Common::TolvynSettings tournament;
    /// The file's "tournament" section has a "host": it names the service to use. Without one the
    /// game runs the service inside it, with the section's other values (log level, theme, player).
    bool namesTournamentService = false;
};

/// Reads `configFile`, or `dataDir`/config.json when no file is given and that one exists.
/// Throws Tolvyn::Common::SettingsError naming the file and the key.
GameConfig LoadGameConfig(const std::string& configFile, const std::string& dataDir);
