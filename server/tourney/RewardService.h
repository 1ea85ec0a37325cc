#pragma once

#include "tourney/ServiceContext.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tourney {

// Rewards of finished tournaments: the unclaimed list and claims of one or all. A claim
// marks the entry claimed and credits the player's wallet in the same transaction, so a
// reward is paid once and only once.
class RewardService {
public:
    explicit RewardService(ServiceContext ctx) : ctx_(ctx) {}

    nlohmann::ordered_json unclaimed(std::int64_t playerId);
    // `leaderboardId` is a leaderboard id or "all".
    nlohmann::ordered_json claim(std::int64_t playerId, const std::string& leaderboardId);

private:
    ServiceContext ctx_;
};

}  // namespace tourney
