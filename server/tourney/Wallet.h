#pragma once

#include <cstdint>
#include <string>

namespace tourney {

class Database;

// What the service has paid each player, per currency (claimed rewards and duel prizes).
struct Wallet {
    // Adds `value` of `currency`; nothing for an empty key or a value ≤ 0. Inside a write.
    static void credit(Database& db, std::int64_t playerId, const std::string& currency, std::int64_t value);
};

}  // namespace tourney
