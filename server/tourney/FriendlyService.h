#pragma once

#include "tourney/ServiceContext.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tourney {

// Friendly (private) tournaments: created by a player with a name, a number of attempts
// and a duration, joined by others with a readable code; free attempts, no rewards.
class FriendlyService {
public:
    explicit FriendlyService(ServiceContext ctx) : ctx_(ctx) {}

    nlohmann::ordered_json create(std::int64_t playerId, const nlohmann::json& body);
    nlohmann::ordered_json joinByCode(std::int64_t playerId, const nlohmann::json& body);

    // Trims and upper-cases a typed code; empty when it cannot be a code.
    static std::string normalizeCode(const std::string& typed);

private:
    ServiceContext ctx_;
};

}  // namespace tourney
