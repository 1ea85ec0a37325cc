#pragma once

#include "tourney/ServiceContext.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tourney {

// Authentication, profile, session refresh and logout, and the account record.
class AccountService {
public:
    explicit AccountService(ServiceContext ctx) : ctx_(ctx) {}

    nlohmann::ordered_json authenticate(const nlohmann::json& body);
    nlohmann::ordered_json updateUserInfo(std::int64_t playerId, const nlohmann::json& body);
    nlohmann::ordered_json account(std::int64_t playerId);
    // `basicAuth` is the value of the Authorization header ("Basic ...").
    nlohmann::ordered_json refresh(const std::string& basicAuth, const nlohmann::json& body);
    void logout(const std::string& token, const nlohmann::json& body);

private:
    const std::string* checkGame(const std::string& gameId, const std::string& secret) const;
    nlohmann::ordered_json sessionReply(std::int64_t playerId, bool created, const std::string& token,
                                        const std::string& refreshToken);

    ServiceContext ctx_;
};

}  // namespace tourney
