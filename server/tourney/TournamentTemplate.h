#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tourney {

// One prize tier: ranks start..end earn a virtual reward and an in-game reward.
struct RewardTier {
    int start = 1;
    int end = 1;
    std::string virtualKey;
    std::int64_t virtualValue = 0;
    std::string ingameKey;
    std::int64_t ingameValue = 0;
};

// The opponent run a duel falls back on when no other player has a recorded run.
struct ReferenceRun {
    std::string name = "Rival";
    std::int64_t score = 0;
    std::string displayScore;
    std::int64_t durationMs = 60000;
};

// A recurring tournament or duel: instance k runs from anchor + k * period for duration.
struct TournamentTemplate {
    std::string key;
    int category = 1;  // 1 tournament, 2 duel
    std::string name;
    std::string description;
    std::int64_t anchor = 0;
    std::int64_t periodSeconds = 86400;
    std::int64_t durationSeconds = 86400;
    std::int64_t entryFee = 0;
    std::string currency;
    int maxPlayers = 1000;
    int maxEntry = 5;
    int adPlays = 0;
    std::string entryType = "free";  // "free", "paid" or "adv"
    int sortOrder = 0;               // 0 higher is better, 1 lower is better
    int scoringOperator = 1;         // 1 best, 2 sum, 3 latest
    std::map<std::string, std::string> metadata;
    std::vector<RewardTier> rewards;
    std::string scoreHeader;       // "Time" or "Points" when empty, by sort order
    ReferenceRun reference;        // duels only
    bool prizeWithoutFee = false;  // duels: pay the prize although no entry fee was charged
};

}  // namespace tourney
