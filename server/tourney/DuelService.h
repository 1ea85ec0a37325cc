#pragma once

#include "tourney/ServiceContext.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tourney {

// Duels against recorded runs. Joining a duel opens a match ("m" + number, used as its
// leaderboard id) against the run of another player nearest in score among the duel's
// recent runs, or against the duel's reference run when nobody else has played it.
class DuelService {
public:
    explicit DuelService(ServiceContext ctx) : ctx_(ctx) {}

    static bool isMatchId(const std::string& id);

    nlohmann::ordered_json join(std::int64_t playerId, const std::string& duelId, const nlohmann::json& body);
    nlohmann::ordered_json submit(std::int64_t playerId, const std::string& matchId,
                                  const nlohmann::json& body);
    nlohmann::ordered_json leaderboard(std::int64_t playerId, const std::string& matchId);
    nlohmann::ordered_json completed(std::int64_t playerId);

    // The generated recording of a reference run: start, score and stop samples.
    static nlohmann::ordered_json referenceReplay(std::int64_t score, std::int64_t durationMs);

private:
    ServiceContext ctx_;
};

}  // namespace tourney
