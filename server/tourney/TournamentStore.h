#pragma once

#include "tourney/TournamentRow.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tourney {

class Database;
struct Config;

// Tournament instances and their leaderboards in the database. Every method expects the
// caller to hold the database (inside Database::read or Database::write).
class TournamentStore {
public:
    explicit TournamentStore(const Config& config);

    // Whether some template's current instance may still be missing (no database needed).
    bool needsInstances(std::int64_t now);
    // Creates the current instance of every recurring template that is not stored yet.
    // Call inside a write; once that write has committed, call markEnsured(now).
    void ensureInstances(Database& db, std::int64_t now);
    void markEnsured(std::int64_t now);

    // The instance; its player count is read each time unless `withPlayerCount` is false (it
    // is then the count when the row was first read).
    std::optional<TournamentRow> byId(Database& db, std::int64_t id, bool withPlayerCount = true);
    // Stores a new instance and returns its id; with `onlyNew`, an instance of the same
    // template and start that already exists is kept (0 is returned then).
    static std::int64_t insert(Database& db, const TournamentRow& t, std::int64_t now, bool onlyNew);
    // Reads "t12", "d12", "f12" (by category prefix) into the row id.
    static std::optional<std::int64_t> parsePublicId(const std::string& s);
    // Reads "lb12" into the row id.
    static std::optional<std::int64_t> parseLeaderboardId(const std::string& s);

    // The player's entry; with `forUpdate` it stays locked until the write ends.
    std::optional<EntryRow> entry(Database& db, std::int64_t tournamentId, std::int64_t playerId,
                                  bool forUpdate = false);
    // 1-based rank of a scored entry: better scores first, equal scores by who reached them first.
    int rankOf(Database& db, const TournamentRow& t, const EntryRow& e);
    // The same rank and the instance's player count now, in one statement. With `within`, counting
    // stops past that many entries ahead, and the rank is then left out.
    std::pair<std::optional<int>, int> rankAndPlayers(Database& db, const TournamentRow& t, const EntryRow& e,
                                                      std::optional<int> within = std::nullopt);
    // The ranked records (at most `limit`, plus the player's own when below them).
    nlohmann::ordered_json leaderboard(Database& db, const TournamentRow& t, int limit, std::int64_t playerId,
                                       bool withRewards);

    // One leaderboard row.
    static nlohmann::ordered_json record(const std::string& playerId, int rank, std::int64_t score,
                                         const std::string& display, int entryCount, const std::string& name,
                                         const std::string& url, const nlohmann::ordered_json& reward);
    static const RewardTier* rewardFor(const TournamentRow& t, int rank);
    // The tier an entry's rank falls in, counting no further down than the last rewarded rank.
    const RewardTier* earnedReward(Database& db, const TournamentRow& t, const EntryRow& e);
    static nlohmann::ordered_json rewardObject(const RewardTier* tier);
    static nlohmann::ordered_json rewardObject(const std::string& key, std::int64_t value,
                                               const std::string& ingameKey, std::int64_t ingameValue);
    static nlohmann::ordered_json distribution(const std::vector<RewardTier>& tiers);
    static std::string rewardsToText(const std::vector<RewardTier>& tiers);
    static std::vector<RewardTier> rewardsFromText(const std::string& text);
    static std::string metadataText(const std::map<std::string, std::string>& m);
    static std::string headerFor(int sortOrder, const std::string& configured);

    // The tournament record of the list and create replies.
    static nlohmann::ordered_json detail(const TournamentRow& t, std::int64_t now);
    // The player's joined record.
    nlohmann::ordered_json joined(Database& db, const TournamentRow& t, const EntryRow& e);

private:
    const Config& config_;
    static std::optional<std::int64_t> currentStart(const TournamentTemplate& t, std::int64_t now);

    std::mutex ensuredMutex_;
    std::map<std::string, std::int64_t>
        ensured_;  // template key -> start time of the stored current instance
    std::mutex rowsMutex_;
    std::map<std::int64_t, std::shared_ptr<const TournamentRow>>
        rows_;  // instances never change but for their player count
};

}  // namespace tourney
