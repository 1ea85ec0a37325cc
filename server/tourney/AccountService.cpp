/*
 * Handles sign-in, profile changes, the account record, token renewal and logout for players, each
 * of whom belongs to one configured game. Sign-in and renewal first prove the game's id and
 * secret, then get a token pair from the session store and answer in the same reply shape, read
 * back from the players table. The other calls take a player id or token as given. Input is
 * checked before the database is written, and a refused request leaves as an ApiError.
 */
#include "tourney/AccountService.h"

#include "tourney/ApiError.h"
#include "tourney/Clock.h"
#include "tourney/Config.h"
#include "tourney/Crypto.h"
#include "tourney/Database.h"
#include "tourney/SessionStore.h"
#include "tourney/UtcTime.h"
#include "tourney/Validation.h"

namespace tourney {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr int kNameChars = 24;

// Collects six bits per character and emits a byte once eight or more are held. "TWE=" gives 19,
// 22 and 4: after the second, 12 bits are held and the top eight make 77 ('M'); after the third,
// ten are held and make 97 ('a'). The two bits left over are dropped. A character outside the
// alphabet empties the whole result, line breaks included; "=" ends the input.
std::string base64Decode(const std::string& in) {
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        const auto pos = chars.find(c);
        if (pos == std::string::npos) return {};
        // Older bits may run off the top of the accumulator: at most 12 are still wanted, and the
        // mask below cuts off the rest.
        acc = (acc << 6) | static_cast<std::uint32_t>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace

// Returns a pointer to the id inside the configured games list, not a copy, or null when nothing
// matches.
const std::string* AccountService::checkGame(const std::string& gameId, const std::string& secret) const {
    // Every configured game is compared, so the time taken does not tell which ids exist.
    const std::string* found = nullptr;
    for (const auto& g : ctx_.config.games) {
        const bool idMatch = Crypto::constantTimeEquals(g.id, gameId);
        const bool secretMatch = Crypto::constantTimeEquals(g.appSecret, secret);
        // Both must match in the same entry, so the id of one game with the secret of another is
        // refused.
        if (idMatch && secretMatch) found = &g.id;
    }
    return found;
}

// The profile is read from the table rather than taken from the request, so the reply shows the
// stored name even when the one sent was ignored. The player id goes out as text.
ordered_json AccountService::sessionReply(std::int64_t playerId, bool created, const std::string& token,
                                          const std::string& refreshToken) {
    ordered_json r;
    r["created"] = created;
    r["token"] = token;
    r["refresh_token"] = refreshToken;
    r["player_id"] = std::to_string(playerId);
    ctx_.db.read([&](Database& db) {
        auto q = db.query("SELECT name, avatar_url, avatar_group, avatar_index FROM players WHERE id = ?1");
        q.bind(1, playerId);
        if (!q.next()) throw ApiError::unauthorized("unknown player");
        r["avatar_url"] = q.text(1);
        r["avatar_group_id"] = q.text(2);
        r["avatar_index_id"] = q.integer(3);
        r["userName"] = q.text(0);
    });
    return r;
}

// Finds or creates the player for a game and user id pair, then opens a session. Checks come
// before the write, so wrong credentials create no player.
ordered_json AccountService::authenticate(const json& body) {
    const std::string gameId = Validation::requiredText(body, "gameid", 64);
    const std::string userId = Validation::requiredText(body, "gameuserid", 128);
    const std::string secret = Validation::requiredText(body, "appsecret", 256);
    const auto userName = Validation::optionalText(body, "username", 256);
    (void)Validation::optionalText(body, "logindata", 8192);
    const auto testUser = Validation::optionalText(body, "test_user", 8);
    // A negative length marks text that is not printable.
    if (userId.empty() || Validation::printableLength(userId) < 0)
        throw ApiError::badRequest("\"gameuserid\" must be printable text");
    const std::string* game = checkGame(gameId, secret);
    if (!game) throw ApiError::unauthorized("invalid game id or app secret");

    // Stays empty when no name was sent or the one sent was refused; the player is then stored
    // without a name.
    std::string name;
    if (userName) {
        try {
            name = Validation::displayName(*userName, kNameChars, "username");
        } catch (const ApiError&) {
            // a bad name never blocks signing in
        }
    }
    const std::int64_t now = ctx_.clock.now();
    bool created = false;
    std::int64_t playerId = 0;
    SessionTokens tokens = ctx_.db.write([&](Database& db) {
        // Reset inside the callback, so that running it again would not keep the answer of an
        // earlier pass.
        created = false;
        // Looks the player up, sets playerId and tells whether there was a row. The name sent at
        // sign-in only fills an empty one, so a name chosen through updateUserInfo survives later
        // sign-ins.
        auto existing = [&] {
            auto q = db.query("SELECT id, name FROM players WHERE game_id = ?1 AND game_user_id = ?2");
            q.bind(1, *game).bind(2, userId);
            if (!q.next()) return false;
            playerId = q.integer(0);
            if (q.text(1).empty() && !name.empty())
                db.query("UPDATE players SET name = ?1, updated_at = ?2 WHERE id = ?3")
                    .bind(1, name)
                    .bind(2, now)
                    .bind(3, playerId)
                    .run();
            return true;
        };
        if (!existing()) {
            // A first contact of the same player through another instance may win the insert.
            auto q = db.query(
                "INSERT INTO players (game_id, game_user_id, name, test_user, created_at, updated_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT (game_id, game_user_id) DO NOTHING RETURNING "
                "id");
            q.bind(1, *game)
                .bind(2, userId)
                .bind(3, name)
                .bind(4, testUser && *testUser == "true" ? 1 : 0)
                .bind(5, now);
            // RETURNING yields a row only for a real insert. No row means the pair was already
            // there, so the second lookup fetches the id of the winner and created stays false.
            if (q.next()) {
                playerId = q.integer(0);
                created = true;
            } else if (!existing()) {
                throw std::runtime_error("the new player could not be stored");
            }
        }
        // The session is made in the same write as the player row.
        return ctx_.sessions.create(db, playerId);
    });
    return sessionReply(playerId, created, tokens.token, tokens.refreshToken);
}

// Sets the name, which is required, and optionally the avatar, as either a group with an index or
// a url. All fields are checked before the first UPDATE, so a bad avatar does not leave a changed
// name behind.
ordered_json AccountService::updateUserInfo(std::int64_t playerId, const json& body) {
    const std::string name =
        Validation::displayName(Validation::requiredText(body, "username", 256), kNameChars, "username");
    // An explicit null counts as not given. contains() has to come first, because operator[] on a
    // const json needs the key to exist.
    const bool hasGroup = body.contains("avatar_group_id") && !body["avatar_group_id"].is_null();
    const bool hasUrl = body.contains("avatar_url") && !body["avatar_url"].is_null();
    if (hasGroup && hasUrl)
        throw ApiError::badRequest("give either an avatar group and index or an avatar url");
    std::string group;
    std::int64_t index = 0;
    std::string url;
    if (hasGroup) {
        group = Validation::requiredText(body, "avatar_group_id", 16);
        if (group != "robot" && group != "human")
            throw ApiError::badRequest("\"avatar_group_id\" must be \"robot\" or \"human\"");
        index = Validation::requiredInteger(body, "avatar_index_id", 1, 1000);
    } else if (body.contains("avatar_index_id")) {
        throw ApiError::badRequest("\"avatar_index_id\" needs \"avatar_group_id\"");
    }
    if (hasUrl) {
        url = Validation::requiredText(body, "avatar_url", 512);
        if (!Validation::isHttpUrl(url))
            throw ApiError::badRequest("\"avatar_url\" must be an http or https address");
    }
    const std::int64_t now = ctx_.clock.now();
    ctx_.db.write([&](Database& db) {
        db.query("UPDATE players SET name = ?1, updated_at = ?2 WHERE id = ?3")
            .bind(1, name)
            .bind(2, now)
            .bind(3, playerId)
            .run();
        // Choosing a group clears the stored url. With neither form given, the avatar columns keep
        // their values.
        if (hasGroup)
            db.query("UPDATE players SET avatar_group = ?1, avatar_index = ?2, avatar_url = '' WHERE id = ?3")
                .bind(1, group)
                .bind(2, index)
                .bind(3, playerId)
                .run();
        if (hasUrl)
            db.query("UPDATE players SET avatar_url = ?1 WHERE id = ?2").bind(1, url).bind(2, playerId).run();
    });
    ordered_json r;
    r["name"] = name;
    r["status"] = "success";
    return r;
}

// Builds the record from the player row and the wallet rows. Fields the players table has no
// column for get fixed values, so the shape is the same for every player.
ordered_json AccountService::account(std::int64_t playerId) {
    return ctx_.db.read([&](Database& db) {
        auto q = db.query(
            "SELECT game_user_id, name, avatar_url, created_at, updated_at, avatar_group, "
            "avatar_index FROM players WHERE id = ?1");
        q.bind(1, playerId);
        if (!q.next()) throw ApiError::unauthorized("unknown player");
        // Starts as an object because a default json is null: a player without wallet rows then
        // gets "{}" rather than "null".
        ordered_json wallet = ordered_json::object();
        {
            auto w = db.query("SELECT currency, amount FROM wallet WHERE player_id = ?1 ORDER BY currency");
            w.bind(1, playerId);
            while (w.next()) wallet[w.text(0)] = w.integer(1);
        }
        ordered_json user;
        user["apple_id"] = "";
        user["avatar_url"] = q.text(2);
        user["create_time"] = UtcTime::format(q.integer(3));
        user["display_name"] = q.text(1);
        user["edge_count"] = 0;
        user["facebook_id"] = "";
        user["facebook_instant_game_id"] = "";
        user["gamecenter_id"] = "";
        user["google_id"] = "";
        user["id"] = std::to_string(playerId);
        user["lang_tag"] = "en";
        user["location"] = "";
        // Metadata, like the wallet below, is JSON dumped to text and sent as a string, so a
        // client has to parse it a second time.
        user["metadata"] =
            ordered_json{{"avatar_group_id", q.text(5)}, {"avatar_index_id", q.integer(6)}}.dump();
        user["online"] = false;
        user["steam_id"] = "";
        user["timezone"] = "";
        user["update_time"] = UtcTime::format(q.integer(4));
        user["username"] = q.text(1);
        ordered_json a;
        a["custom_id"] = q.text(0);
        // The game user id serves both as the custom id and as the id of the single device.
        a["devices"] =
            ordered_json::array({ordered_json{{"id", q.text(0)}, {"vars", ordered_json::object()}}});
        a["disable_time"] = "";
        a["email"] = "";
        a["user"] = std::move(user);
        a["verify_time"] = "";
        a["wallet"] = wallet.dump();
        return a;
    });
}

// Renews a session for a caller that proves the game with basic authorization, given as base64 of
// "id:secret". The scheme name is matched with exact case and one space.
ordered_json AccountService::refresh(const std::string& basicAuth, const json& body) {
    if (basicAuth.rfind("Basic ", 0) != 0)
        throw ApiError::unauthorized("basic authorization with the game credentials is required");
    const std::string decoded = base64Decode(basicAuth.substr(6));
    // Splits at the first colon, so "race:ab:cd" means id "race" and secret "ab:cd": a secret may
    // hold colons, a game id may not. Text that failed to decode is empty, has no colon and ends
    // in the same error.
    const auto colon = decoded.find(':');
    if (colon == std::string::npos)
        throw ApiError::unauthorized("basic authorization with the game credentials is required");
    const std::string* game = checkGame(decoded.substr(0, colon), decoded.substr(colon + 1));
    if (!game) throw ApiError::unauthorized("invalid game id or app secret");
    const std::string refreshToken = Validation::requiredText(body, "token", 256);
    if (body.contains("vars") && !body["vars"].is_null() && !body["vars"].is_object())
        throw ApiError::badRequest("\"vars\" must be an object");
    // The game goes along with the token, and the result pairs the player id with the new tokens.
    auto renewed = ctx_.sessions.refresh(refreshToken, *game);
    if (!renewed) throw ApiError::unauthorized("refresh token is unknown or expired");
    return sessionReply(renewed->first, false, renewed->second.token, renewed->second.refreshToken);
}

void AccountService::logout(const std::string& token, const json& body) {
    const auto refreshToken = Validation::optionalText(body, "refresh_token", 256);
    (void)Validation::optionalText(body, "token", 256);
    // A refresh token that was not sent is passed on as empty text.
    ctx_.sessions.logout(token, refreshToken.value_or(""));
}

}  // namespace tourney
