/*
 * Issues, checks, replaces and ends sessions, each a database row found by the digest of one of
 * its tokens. Where caching is on, a map under a reader-writer lock answers repeated checks.
 * Ending a session changes the database first and then calls forget(), which drops the map entry
 * and raises a counter. playerOf() compares that counter around its database read to decide
 * whether the row may be cached.
 */
#include "tourney/SessionStore.h"

#include "tourney/Clock.h"
#include "tourney/Config.h"
#include "tourney/Crypto.h"
#include "tourney/Database.h"

#include <mutex>

namespace tourney {

SessionStore::SessionStore(Database& db, const Clock& clock, const SessionSettings& settings)
    : db_(db), clock_(clock), settings_(settings), caching_(!db.sharedByInstances()) {}

SessionTokens SessionStore::create(Database& db, std::int64_t playerId) {
    const std::int64_t now = clock_.now();
    SessionTokens t{Crypto::randomToken(), Crypto::randomToken()};
    // Removes only this player's sessions that can no longer be refreshed. One with an expired
    // access token but a live refresh token stays, and a player can hold several sessions at once.
    db.query("DELETE FROM sessions WHERE player_id = ?1 AND refresh_expires_at <= ?2")
        .bind(1, playerId)
        .bind(2, now)
        .run();
    const std::string hash = Crypto::sha256(t.token);
    const std::int64_t expires = now + settings_.tokenTtlSeconds;
    db.query(
          "INSERT INTO sessions (token_hash, refresh_hash, player_id, expires_at, refresh_expires_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5)")
        .bindBlob(1, hash)
        .bindBlob(2, Crypto::sha256(t.refreshToken))
        .bind(3, playerId)
        .bind(4, expires)
        .bind(5, now + settings_.refreshTtlSeconds)
        .run();
    if (caching_) {
        std::unique_lock lock(mutex_);
        // Emptying the map ends no session: playerOf() reads the stored rows again and refills it.
        if (cache_.size() > 200000) cache_.clear();
        cache_[hash] = Cached{playerId, expires};
    }
    return t;
}

std::optional<std::int64_t> SessionStore::playerOf(const std::string& token) {
    if (token.empty() || token.size() > 256) return std::nullopt;
    const std::string hash = Crypto::sha256(token);
    const std::int64_t now = clock_.now();
    std::uint64_t revocationsSeen = 0;
    if (caching_) {
        std::shared_lock lock(mutex_);
        auto it = cache_.find(hash);
        if (it != cache_.end()) {
            // The expiry second itself counts as expired: a token made at 1000 with a lifetime of
            // 3600 works at 4599 and is refused at 4600.
            if (it->second.expiresAt > now) return it->second.playerId;
            return std::nullopt;
        }
        // Taken under the same lock as the miss and before the database read, so that a forget()
        // in between shows as a changed number.
        revocationsSeen = revocations_;
    }
    auto found = db_.read([&](Database& db) -> std::optional<Cached> {
        auto q = db.query("SELECT player_id, expires_at FROM sessions WHERE token_hash = ?1");
        q.bindBlob(1, hash);
        if (!q.next()) return std::nullopt;
        return Cached{q.integer(0), q.integer(1)};
    });
    if (!found) return std::nullopt;
    if (caching_) {
        // A session ended (logout, refresh) since the database was read may be the one just
        // found: caching it would let its token work on after it ended.
        std::unique_lock lock(mutex_);
        if (revocations_ == revocationsSeen) cache_[hash] = *found;
    }
    // Checked after caching, so that an expired token sent again is refused from memory.
    if (found->expiresAt <= now) return std::nullopt;
    return found->playerId;
}

std::optional<std::pair<std::int64_t, SessionTokens>> SessionStore::refresh(const std::string& refreshToken,
                                                                            const std::string& gameId) {
    if (refreshToken.empty() || refreshToken.size() > 256) return std::nullopt;
    const std::string rhash = Crypto::sha256(refreshToken);
    const std::int64_t now = clock_.now();
    std::string oldHash;
    auto result = db_.write([&](Database& db) -> std::optional<std::pair<std::int64_t, SessionTokens>> {
        // Locked, so that of two refreshes with the same token (on any instance) one wins.
        auto q = db.query(
            std::string("SELECT s.token_hash, s.player_id, s.refresh_expires_at, p.game_id FROM "
                        "sessions s JOIN players p ON p.id = s.player_id WHERE s.refresh_hash = ?1") +
            (db.kind() == Database::Kind::Postgres ? " FOR UPDATE OF s" : ""));
        q.bindBlob(1, rhash);
        if (!q.next()) return std::nullopt;
        oldHash = q.text(0);
        const std::int64_t player = q.integer(1);
        if (q.integer(2) <= now || q.text(3) != gameId) return std::nullopt;
        db.query("DELETE FROM sessions WHERE token_hash = ?1").bindBlob(1, oldHash).run();
        if (db.changes() != 1) return std::nullopt;
        return std::make_pair(player, create(db, player));
    });
    // Comes after the write: dropped earlier, the entry could be put back by a playerOf() that saw
    // the raised counter but still read the old row. A refused refresh keeps its entry.
    if (result) forget(oldHash);
    return result;
}

void SessionStore::logout(const std::string& token, const std::string& refreshToken) {
    const std::string hash = Crypto::sha256(token);
    std::string otherHash;
    db_.write([&](Database& db) {
        auto owner = db.query("SELECT player_id FROM sessions WHERE token_hash = ?1");
        owner.bindBlob(1, hash);
        // An unknown access token ends nothing, not even the session of the refresh token sent
        // with it.
        if (!owner.next()) return;
        const std::int64_t player = owner.integer(0);
        db.query("DELETE FROM sessions WHERE token_hash = ?1").bindBlob(1, hash).run();
        if (!refreshToken.empty()) {
            auto other =
                db.query("SELECT token_hash FROM sessions WHERE refresh_hash = ?1 AND player_id = ?2");
            other.bindBlob(1, Crypto::sha256(refreshToken)).bind(2, player);
            if (other.next()) {
                otherHash = other.text(0);
                db.query("DELETE FROM sessions WHERE token_hash = ?1").bindBlob(1, otherHash).run();
            }
        }
    });
    forget(hash);
    if (!otherHash.empty()) forget(otherHash);
}

void SessionStore::forget(const std::string& hash) {
    if (!caching_) return;
    std::unique_lock lock(mutex_);
    // Raised even when the map has no such entry, since a playerOf() may have read the row and be
    // about to add it.
    ++revocations_;
    cache_.erase(hash);
}

}  // namespace tourney
