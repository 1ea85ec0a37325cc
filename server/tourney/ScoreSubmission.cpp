/*
 * Gathers the checked fields of a submitted score.
 */
#include "tourney/ScoreSubmission.h"

#include "tourney/Config.h"
#include "tourney/Validation.h"

namespace tourney {

ScoreSubmission ScoreSubmission::read(const nlohmann::json& body, const Limits& limits) {
    ScoreSubmission s;
    s.score = Validation::score(body);
    s.displayScore = Validation::displayScore(body);
    // A missing replay is checked as JSON null, because reading an absent key of a const object is
    // undefined.
    s.replay = ReplayValidator::check(body.contains("replay_data") ? body["replay_data"] : nlohmann::json(),
                                      limits.replayMaxSamples, limits.replayMaxDurationMs);
    return s;
}

}  // namespace tourney
