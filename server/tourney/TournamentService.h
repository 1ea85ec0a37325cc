#pragma once

#include "tourney/ServiceContext.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tourney {

// Scheduled tournaments (and friendly ones once joined): the list, join, play, score
// submission, leaderboards, completed tournaments and the currency list.
class TournamentService {
public:
    explicit TournamentService(ServiceContext ctx) : ctx_(ctx) {}

    nlohmann::ordered_json list(std::int64_t playerId);
    nlohmann::ordered_json join(std::int64_t playerId, const std::string& tourneyId,
                                const nlohmann::json& body);
    nlohmann::ordered_json play(std::int64_t playerId, const std::string& tourneyId,
                                const nlohmann::json& body);
    nlohmann::ordered_json submit(std::int64_t playerId, const std::string& leaderboardId,
                                  const nlohmann::json& body);
    nlohmann::ordered_json leaderboard(std::int64_t playerId, const std::string& leaderboardId);
    nlohmann::ordered_json completed(std::int64_t playerId, const std::string& category);
    nlohmann::ordered_json currencies();

private:
    ServiceContext ctx_;
};

}  // namespace tourney
