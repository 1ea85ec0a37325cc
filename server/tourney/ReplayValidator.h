#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tourney {

// A recorded run that passed the checks, rewritten from its parts (nothing of the raw
// input is stored or echoed).
struct ValidReplay {
    nlohmann::ordered_json replay;      // {"game_data", "time_type", "interval_data"}
    std::int64_t durationMs = 0;        // time key of the last (stop) sample
    nlohmann::ordered_json lastSample;  // {"i", "d"}
};

// Checks the "replay_data" of a score submission: an object with "game_data" (texts),
// "time_type" (bool) and "interval_data" (1..maxSamples samples {"i": time key, "d": text or
// null}); time keys are decimal numbers ("," or "/" also accepted as decimal mark), never
// decreasing, and the run lasts at most maxDurationMs. Throws ApiError(400) otherwise.
struct ReplayValidator {
    static std::optional<ValidReplay> check(const nlohmann::json& value, int maxSamples,
                                            std::int64_t maxDurationMs);
    // Reads a time key as milliseconds; nullopt when it is not a decimal number.
    static std::optional<double> timeKeyMs(const std::string& key, bool milliseconds);
};

}  // namespace tourney
