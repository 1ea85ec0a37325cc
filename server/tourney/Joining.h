#pragma once

#include <cstdint>

namespace tourney {

class Database;

// Adding a player to a tournament instance, safe when joins of the same instance run at once
// (on one or several service instances): the player count only grows while there is room, and
// the entry is added only once. Call inside a write; a caller that refuses the join throws, so
// that the write is rolled back.
struct Joining {
    static constexpr int kFull = -1;
    static constexpr int kAlreadyIn = -2;
    // The new player count, or kFull or kAlreadyIn.
    static int admit(Database& db, std::int64_t tournamentId, std::int64_t playerId, std::int64_t now);
};

}  // namespace tourney
