/*
 * Opens private tournaments for players and lets others enter them with a typed code. Both
 * requests check the body and read the clock once before their database work, which runs in a
 * single ctx_.db.write callback. create() stores the tournament with its join code and enters the
 * creator as first player. joinByCode() brings the typed text into a plain form, finds the row by
 * code and category 3, and leaves the entry itself to Joining::admit. Refusals leave as ApiError.
 */
#include "tourney/FriendlyService.h"

#include "tourney/ApiError.h"
#include "tourney/Clock.h"
#include "tourney/Config.h"
#include "tourney/Crypto.h"
#include "tourney/Database.h"
#include "tourney/Joining.h"
#include "tourney/TournamentStore.h"
#include "tourney/UtcTime.h"
#include "tourney/Validation.h"

namespace tourney {

using nlohmann::json;
using nlohmann::ordered_json;

// Works character by character, so "k7m 3qx" becomes "K7M3QX", while "K7M-3QX" gives "" because of
// the dash. The empty string is the only sign of rejection, and callers must test for it.
std::string FriendlyService::normalizeCode(const std::string& typed) {
    // Spaces and tabs anywhere (a code read out in groups, "K7M 3QX") and letter case do not count.
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '\t') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return "";
        code += c;
    }
    // The limit of 16 counts what is left after dropping blanks, so spacing never makes a code too
    // long.
    if (code.empty() || code.size() > 16) return "";
    return code;
}

ordered_json FriendlyService::create(std::int64_t playerId, const json& body) {
    const auto& s = ctx_.config.friendly;
    const std::string name =
        Validation::displayName(Validation::requiredText(body, "name", 256), s.maxNameLength, "name");
    const std::int64_t hours =
        Validation::requiredInteger(body, "duration", s.minDurationHours, s.maxDurationHours);
    const std::int64_t attempts = Validation::requiredInteger(body, "attempts", s.minAttempts, s.maxAttempts);
    const std::int64_t now = ctx_.clock.now();
    // The player does not choose the race: one is drawn at random and sets sort order, scoring,
    // metadata and score header below. The configured list must hold at least one race, or there
    // is nothing to index.
    const FriendlyRace& race = s.races[Crypto::randomBelow(s.races.size())];
    return ctx_.db.write([&](Database& db) {
        // The player's row is locked so that creations of the same player are counted in turn.
        db.query(std::string("SELECT id FROM players WHERE id = ?1") + db.forUpdate())
            .bind(1, playerId)
            .run();
        {
            // Only tournaments still running at `now` count, so an ended one frees its place. With
            // a limit of 3, a player with three running ones is refused the fourth.
            auto c = db.query(
                "SELECT COUNT(*) FROM tournaments WHERE category = 3 AND creator_id = ?1 AND end_time > ?2");
            c.bind(1, playerId).bind(2, now);
            c.next();
            if (c.integer(0) >= s.maxActivePerPlayer)
                throw ApiError::conflict("you already run " + std::to_string(s.maxActivePerPlayer) +
                                         " friendly tournaments; wait until one ends");
        }
        TournamentRow t;
        // joinByCode() searches with category = 3, as does the count above, so the three places
        // must keep the same value.
        t.category = 3;
        t.templateKey = "friendly";
        t.name = name;
        t.description = "Friendly tournament";
        t.startTime = now;
        // Times are in seconds: a duration of 24 hours ends 86400 after `now`.
        t.endTime = now + hours * 3600;
        t.maxPlayers = s.maxPlayers;
        t.maxEntry = static_cast<int>(attempts);
        t.entryType = "free";
        t.sortOrder = race.sortOrder;
        t.scoringOperator = race.scoringOperator;
        t.metadata = TournamentStore::metadataText(race.metadata);
        t.scoreHeader = TournamentStore::headerFor(race.sortOrder, race.scoreHeader);
        t.creatorId = playerId;
        // Counts the creator, whose entry is inserted below; the two must stay together or the
        // count no longer matches the entries.
        t.playerCount = 1;
        // A code taken meanwhile (here or by another instance) leaves the insert undone.
        for (int tries = 0; tries < 20 && !t.id; ++tries) {
            t.joinCode = Crypto::randomCode(static_cast<std::size_t>(s.codeLength));
            t.id = TournamentStore::insert(db, t, now, true);
        }
        // After 20 codes without a successful insert the request fails, rather than looping on.
        if (!t.id) throw std::runtime_error("could not find a free join code");
        db.query("INSERT INTO entries (tournament_id, player_id, joined_at) VALUES (?1, ?2, ?3)")
            .bind(1, t.id)
            .bind(2, playerId)
            .bind(3, now)
            .run();
        const ordered_json d = TournamentStore::detail(t, now);
        ordered_json r;
        // Copies a chosen subset of the detail, in this order, which ordered_json keeps. `d` is
        // const, so a key listed here must exist in the detail: a const lookup cannot add a
        // missing one.
        for (const char* key : {"tourney_id", "name", "max_players", "entry_fee", "currency", "start_time",
                                "end_time", "status", "max_entry_count", "description", "current_players",
                                "category", "play_with_ads", "metadata"})
            r[key] = d[key];
        r["rewardlist"] = ordered_json::array();
        r["join_code"] = t.joinCode;
        r["leaderboard_id"] = t.leaderboardId();
        return r;
    });
}

ordered_json FriendlyService::joinByCode(std::int64_t playerId, const json& body) {
    const std::string typed = Validation::requiredText(body, "code", 64);
    const std::string code = normalizeCode(typed);
    // Text that cannot be a code is a bad request; a well-formed code that matches nothing is
    // answered as not found further down.
    if (code.empty()) throw ApiError::badRequest("\"code\" must be a friendly tournament code");
    const std::int64_t now = ctx_.clock.now();
    return ctx_.db.write([&](Database& db) {
        std::int64_t id = 0;
        {
            auto q = db.query("SELECT id FROM tournaments WHERE join_code = ?1 AND category = 3");
            q.bind(1, code);
            if (!q.next()) throw ApiError::notFound("no friendly tournament has the code " + code);
            id = q.integer(0);
        }
        auto t = ctx_.store.byId(db, id);
        if (!t) throw ApiError::notFound("no friendly tournament has the code " + code);
        // The end time itself is already too late: a join is accepted only while `now` is below
        // it.
        if (now >= t->endTime) throw ApiError::conflict("this friendly tournament has ended");
        if (ctx_.store.entry(db, t->id, playerId))
            throw ApiError::conflict("you are already in this friendly tournament");
        // The result is either a player count or one of the two markers tested next. The entry
        // check above does not replace the kAlreadyIn test, since admit makes its own decision
        // when it adds the player.
        const int players = Joining::admit(db, t->id, playerId, now);
        if (players == Joining::kFull) throw ApiError::conflict("this friendly tournament is full");
        if (players == Joining::kAlreadyIn)
            throw ApiError::conflict("you are already in this friendly tournament");
        ordered_json row;
        // The field names do not match their content: reward_amt carries the tournament's name and
        // reward_currency its formatted end time.
        row["reward_amt"] = t->name;
        row["reward_currency"] = UtcTime::format(t->endTime);
        ordered_json r;
        r["leaderboard"] = ordered_json::array({row});
        r["tourney_id"] = t->publicId();
        r["leaderboard_id"] = t->leaderboardId();
        return r;
    });
}

}  // namespace tourney
