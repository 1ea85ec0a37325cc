/*
 * Adds to a player's balance in one currency with a single upsert: the first credit inserts the
 * row, and a later one adds to the stored amount.
 */
#include "tourney/Wallet.h"

#include "tourney/Database.h"

namespace tourney {

void Wallet::credit(Database& db, std::int64_t playerId, const std::string& currency, std::int64_t value) {
    if (currency.empty() || value <= 0) return;
    db.query(
          "INSERT INTO wallet (player_id, currency, amount) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (player_id, currency) DO UPDATE SET amount = wallet.amount + excluded.amount")
        .bind(1, playerId)
        .bind(2, currency)
        .bind(3, value)
        .run();
}

}  // namespace tourney
