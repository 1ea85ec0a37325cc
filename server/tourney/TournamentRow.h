#pragma once

#include "tourney/TournamentTemplate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tourney {

// One stored tournament instance (a scheduled tournament, a duel period or a friendly).
struct TournamentRow {
    std::int64_t id = 0;
    std::string templateKey;
    int category = 1;
    std::string name;
    std::string description;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    std::int64_t entryFee = 0;
    std::string currency;
    int maxPlayers = 0;
    int maxEntry = 0;
    int adPlays = 0;
    std::string entryType;
    bool playWithAds = false;
    int sortOrder = 0;
    int scoringOperator = 1;
    std::string metadata;  // JSON object text
    std::vector<RewardTier> rewards;
    std::string scoreHeader;
    int playerCount = 0;
    std::string joinCode;
    std::int64_t creatorId = 0;

    std::string publicId() const;
    std::string leaderboardId() const { return "lb" + std::to_string(id); }
};

// A player's state in one tournament.
struct EntryRow {
    std::int64_t playerId = 0;
    int freeUsed = 0;
    int advUsed = 0;
    std::optional<std::int64_t> score;
    std::string displayScore;
    std::int64_t scoreSeq = 0;
    int entryCount = 0;
    bool claimed = false;

    int plays() const { return freeUsed + advUsed; }
};

}  // namespace tourney
