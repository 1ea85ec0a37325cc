#pragma once
// The tournament service of a game with none configured: the reference service started inside
// the game's process on 127.0.0.1 (a free port), over "tourney.sqlite" in the game's data
// directory, seeded from the service's default tournaments with the game's own overlay laid over
// them. The game id and app secret are made on the first start and kept beside the database
// (mode 0600). The service runs on its own threads; the game thread only talks HTTP to it.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tournament/client/TolvynSettings.h"

namespace tourney {
class Server;
}

class EmbeddedService {
public:
    static constexpr const char* kDatabaseName = "tourney.sqlite";

    /// The game's own settings of the service (assets/tourney-embedded.json, built in).
    static const char* const kOverlay;

    /// Starts the service. `serviceAssets` holds the service's default config.json; `overlay` (a
    /// JSON object, may be empty) is laid over it. Throws std::runtime_error when it cannot start.
    static std::unique_ptr<EmbeddedService> Start(const std::string& dataDir,
                                                  const std::string& serviceAssets,
                                                  const std::string& overlay = kOverlay);
    ~EmbeddedService();
    EmbeddedService(const EmbeddedService&) = delete;
    EmbeddedService& operator=(const EmbeddedService&) = delete;

    /// How the game's client reaches it: its game id and secret, "http", "127.0.0.1:PORT".
    Tolvyn::Common::TolvynSettings clientSettings(Tolvyn::Common::TolvynSettings base) const;
    int port() const;
    const std::string& databasePath() const { return dbPath_; }
    const std::string& gameId() const { return gameId_; }
    /// Whether this start made the credentials (a fresh data directory).
    bool createdCredentials() const { return created_; }
    /// Stands the service's clock still at a moment (seconds since 1970 UTC), for runs that must
    /// not depend on the time of day.
    void FixClock(std::int64_t epochSeconds);
    /// Stops accepting and waits for running requests. Idempotent.
    void Stop();

private:
    EmbeddedService() = default;
    std::unique_ptr<tourney::Server> server_;
    std::string dbPath_, gameId_, secret_;
    std::FILE* requestLog_ = nullptr;
    bool created_ = false;
};
