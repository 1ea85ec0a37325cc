#pragma once

#include "tourney/Config.h"

#include <string>

namespace tourney {

// The game credentials generated when no game is configured: a JSON file
// {"games": [{"id": ..., "app_secret": ...}]} beside the database, created with mode 0600.
struct GameSecretFile {
    // Path of the file for a database path ("tourney.db" -> "tourney.db.games.json").
    static std::string pathFor(const std::string& dbPath);
    // Reads the file, or creates it with game id `gameId` and a random 256-bit secret.
    // `created` tells whether it was made now (the caller prints the secret once then).
    static GameCredentials loadOrCreate(const std::string& path, const std::string& gameId, bool& created);
};

}  // namespace tourney
