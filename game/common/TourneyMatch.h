#pragma once
// What the game keeps of a tournament match handed to it by the tournament client: its type,
// its metadata (the "Race" key selects the level), the sort order and leaderboard used by the
// live leaderboard, and an opponent's recorded run for a duel.

#include <map>
#include <string>
#include <vector>

namespace game {

/// Type of a match: tournament 1, duel 2, friendly 3, none 4.
enum class EMatchType { Tournament = 1, Duel = 2, Friendly = 3, None = 4 };

/// One leaderboard row as the game hands it on.
struct TourneyLeaderRow {
    std::string name;
    int rank = 0;
    long long score = 0;
};

struct TourneyMatch {
    EMatchType matchType = EMatchType::None;
    std::map<std::string, std::string> metaData;  // "Race" → "RaceOne", "DriftOne", ...
    bool hasLeaderboard = false;
    std::vector<TourneyLeaderRow> leaderboard;
    int sortOrder = 0;       // 0 descending, 1 ascending
    std::string replayData;  // a duel opponent's recorded run (empty: none)

    /// The value of metadata key `key`, empty when absent.
    std::string meta(const std::string& key) const {
        auto it = metaData.find(key);
        return it == metaData.end() ? std::string() : it->second;
    }
};

}  // namespace game
