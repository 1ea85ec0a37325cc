#include "tourney/Joining.h"

#include "tourney/Database.h"

namespace tourney {

int Joining::admit(Database& db, std::int64_t tournamentId, std::int64_t playerId, std::int64_t now) {
    int players = 0;
    {
        auto q = db.query(
            "UPDATE tournaments SET player_count = player_count + 1 WHERE id = ?1 AND player_count < "
            "max_players "
            "RETURNING player_count");
        q.bind(1, tournamentId);
        if (!q.next()) return kFull;
        players = static_cast<int>(q.integer(0));
    }
    db.query(
          "INSERT INTO entries (tournament_id, player_id, joined_at) VALUES (?1, ?2, ?3) ON CONFLICT DO "
          "NOTHING")
        .bind(1, tournamentId)
        .bind(2, playerId)
        .bind(3, now)
        .run();
    if (db.changes() != 1) return kAlreadyIn;
    return players;
}

}  // namespace tourney
