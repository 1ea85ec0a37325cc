#pragma once

#include "tourney/ReplayValidator.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tourney {

struct Limits;

// The body of a score submission ({"score", "displayscore", "replay_data"}), checked.
struct ScoreSubmission {
    std::int64_t score = 0;
    std::string displayScore;
    std::optional<ValidReplay> replay;

    static ScoreSubmission read(const nlohmann::json& body, const Limits& limits);
};

}  // namespace tourney
