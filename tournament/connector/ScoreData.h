#pragma once
// A finished run waiting for the score screen or the duel result screen.

#include <cstdint>
#include <memory>
#include <string>

#include "tournament/connector/ReplayData.h"

namespace Tolvyn::Tourney::Connector {

class ScoreData {
public:
    std::string TourneyId;
    std::int64_t Score = 0;
    std::int64_t subScore = 0;
    /// The score as the game wants it shown (may be empty).
    std::string displayScore;
    /// Duels only: the recorded run (may be null).
    std::shared_ptr<ReplayData> replayData;

    ScoreData() = default;
    ScoreData(std::string tourneyId, std::int64_t score, std::string display, std::int64_t sub,
              std::shared_ptr<ReplayData> replay)
        : TourneyId(std::move(tourneyId)),
          Score(score),
          subScore(sub),
          displayScore(std::move(display)),
          replayData(std::move(replay)) {}
};

}  // namespace Tolvyn::Tourney::Connector
