#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace tourney {

class Clock;
class Database;
struct SessionSettings;

struct SessionTokens {
    std::string token;
    std::string refreshToken;
};

// Bearer sessions. Tokens are 256-bit random texts; only their SHA-256 digests are stored
// (in the database, so sessions survive a restart). A store of one process also keeps them in
// a memory cache, so that checking a token costs no database access; on a store that several
// instances share every check reads the database, so that a session ended through one
// instance is refused by all at once.
class SessionStore {
public:
    SessionStore(Database& db, const Clock& clock, const SessionSettings& settings);

    // A new session for the player. Call inside a write transaction of `db`.
    SessionTokens create(Database& db, std::int64_t playerId);
    // The player of a live session, or nullopt (unknown, expired or logged out).
    std::optional<std::int64_t> playerOf(const std::string& token);
    // Replaces the session of a live refresh token by a new one; nullopt when not live.
    std::optional<std::pair<std::int64_t, SessionTokens>> refresh(const std::string& refreshToken,
                                                                  const std::string& gameId);
    // Ends the session of `token` (and the one of `refreshToken` when it is the same player's).
    void logout(const std::string& token, const std::string& refreshToken);

private:
    struct Cached {
        std::int64_t playerId;
        std::int64_t expiresAt;
    };
    void forget(const std::string& hash);

    Database& db_;
    const Clock& clock_;
    const SessionSettings& settings_;
    std::shared_mutex mutex_;
    std::unordered_map<std::string, Cached> cache_;
    std::uint64_t revocations_ = 0;  // sessions ended so far (under mutex_)
    const bool caching_;
};

}  // namespace tourney
