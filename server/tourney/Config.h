#pragma once

#include "tourney/TournamentTemplate.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tourney {

struct GameCredentials {
    std::string id;
    std::string appSecret;
};

struct Currency {
    std::string key;
    std::string name;
};

// One race a friendly tournament may be played on; picked at random on creation.
struct FriendlyRace {
    std::map<std::string, std::string> metadata;
    int sortOrder = 0;
    int scoringOperator = 1;
    std::string scoreHeader;
};

struct FriendlySettings {
    int maxNameLength = 32;
    int minAttempts = 1;
    int maxAttempts = 20;
    int minDurationHours = 1;
    int maxDurationHours = 168;
    int maxPlayers = 100;
    int maxActivePerPlayer = 10;
    int codeLength = 8;
    std::vector<FriendlyRace> races;
};

struct Limits {
    int leaderboardSize = 100;
    std::int64_t submitGraceSeconds = 300;
    int replayMaxSamples = 2000;
    std::int64_t replayMaxDurationMs = 3600000;
    std::int64_t duelMatchTtlSeconds = 3600;
    int duelMaxDelaySeconds = 30;
    int duelRecentRuns = 50;
    std::int64_t completedHistorySeconds = 30LL * 86400;
    int duelMatchesPerHour = 30;  // per player and duel template; 0: unlimited
    // The scores ahead a submission's write counts at most; a rank further down is counted
    // after the write, beside the others.
    int rankCountInWrite = 256;
    // Failed authentications and join-code guesses: at most failureLimit per player and per
    // client address within failureWindowSeconds, then 429 until the window has passed.
    int failureLimit = 10;
    int failureWindowSeconds = 60;
};

struct SessionSettings {
    std::int64_t tokenTtlSeconds = 86400;
    std::int64_t refreshTtlSeconds = 30LL * 86400;
};

// The service's configuration: the documented defaults (assets/server/config.json) with a
// user's file laid over them. Objects merge key by key; arrays and plain values replace.
struct Config {
    std::vector<GameCredentials> games;
    std::vector<Currency> currencies;
    std::vector<TournamentTemplate> tournaments;
    std::vector<TournamentTemplate> duels;
    FriendlySettings friendly;
    Limits limits;
    SessionSettings session;

    // Reads and checks a whole configuration; throws std::runtime_error naming the bad field.
    static Config fromJson(const nlohmann::json& j);
    static nlohmann::json merge(const nlohmann::json& base, const nlohmann::json& overlay);
    static nlohmann::json readFile(const std::string& path);

    // Where the default configuration lives: $TOURNEY_ASSETS_DIR, else next to the
    // executable (../assets/server, ./assets/server), else the source tree's assets/server.
    static std::string defaultAssetsDir(const std::string& executablePath = "");
    // Defaults from `assetsDir`/config.json, with `userFile` (may be empty) laid over them.
    static Config load(const std::string& assetsDir, const std::string& userFile);
};

}  // namespace tourney
