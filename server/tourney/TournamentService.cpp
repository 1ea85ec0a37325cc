/*
 * Answers the player's tournament requests with ordered JSON replies, refusing a request by
 * throwing ApiError. The methods that depend on time read the clock once and use that instant
 * throughout; the SQL runs inside a callback given to the database's read or write. An entry has
 * to exist before play() opens an attempt, and submit() fills the oldest open attempt and folds
 * the score into the entry. Work that can be slow, such as the leaderboard after a play or a deep
 * rank count, is done in a separate read after the write. Duels are either refused here or passed
 * on to DuelService.
 */
#include "tourney/TournamentService.h"

#include "tourney/ApiError.h"
#include "tourney/Clock.h"
#include "tourney/Config.h"
#include "tourney/Database.h"
#include "tourney/DuelService.h"
#include "tourney/Joining.h"
#include "tourney/ScoreSubmission.h"
#include "tourney/TournamentStore.h"
#include "tourney/UtcTime.h"
#include "tourney/Validation.h"

#include <algorithm>
#include <limits>

namespace tourney {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Runs a statement that takes exactly two integer parameters and has the id in its first column.
// The ids are collected in full before returning, so callers run their further queries per
// tournament after this statement has ended.
std::vector<std::int64_t> ids(Database& db, const char* sql, std::int64_t a, std::int64_t b) {
    std::vector<std::int64_t> out;
    auto q = db.query(sql);
    q.bind(1, a).bind(2, b);
    while (q.next()) out.push_back(q.integer(0));
    return out;
}

// Looks a tournament up by its public id, inside the caller's transaction. The id is also compared
// with the one the stored row generates, so a text that parses to an existing number but is
// spelled differently gets the same not-found answer as an unknown id.
TournamentRow requireTournament(TournamentStore& store, Database& db, const std::string& publicId) {
    const auto id = TournamentStore::parsePublicId(publicId);
    auto t = id ? store.byId(db, *id) : std::nullopt;
    if (!t || t->publicId() != publicId) throw ApiError::notFound("no tournament with id " + publicId);
    return *t;
}

// Called for the check alone: the value is discarded and has no influence on joining.
void checkUserLevel(const json& body) {
    (void)Validation::optionalText(body, "user_level", 64);
}

}  // namespace

ordered_json TournamentService::list(std::int64_t playerId) {
    const std::int64_t now = ctx_.clock.now();
    // Missing instances are created before the read below, so that this same reply can show them.
    // The write is skipped when the store needs nothing, and the store is marked only after the
    // write has returned: if it throws, the next request tries again.
    if (ctx_.store.needsInstances(now)) {
        ctx_.db.write([&](Database& db) { ctx_.store.ensureInstances(db, now); });
        ctx_.store.markEnsured(now);
    }
    return ctx_.db.read([&](Database& db) {
        ordered_json reply;
        // Builds the long form of an item. The "joined" key is left out altogether, not set to
        // null, when the player has no entry in the tournament.
        auto full = [&](const TournamentRow& t) {
            ordered_json item;
            item["detail"] = TournamentStore::detail(t, now);
            if (auto e = ctx_.store.entry(db, t.id, playerId)) item["joined"] = ctx_.store.joined(db, t, *e);
            return item;
        };
        ordered_json tourneys = ordered_json::array();
        // The start is inclusive and the end exclusive: a tournament running from 100 to 200 is
        // listed at 100 and at 199, but no longer at 200. join() and play() draw the same limits.
        for (auto id :
             ids(db,
                 "SELECT id FROM tournaments WHERE category = ?1 AND start_time <= ?2 AND end_time > ?2 "
                 "ORDER BY end_time, id",
                 1, now))
            if (auto t = ctx_.store.byId(db, id)) tourneys.push_back(full(*t));
        // Duel periods carry their detail alone, without the player's entry.
        ordered_json duels = ordered_json::array();
        for (auto id :
             ids(db,
                 "SELECT id FROM tournaments WHERE category = ?1 AND start_time <= ?2 AND end_time > ?2 "
                 "ORDER BY end_time, id",
                 2, now))
            if (auto t = ctx_.store.byId(db, id)) duels.push_back(TournamentStore::detail(*t, now));
        ordered_json priv = ordered_json::array();
        // The same friendly tournaments as short rows (the friendly-details reading of this
        // request): name under "reward_amt", end time under "reward_currency", as in the
        // join-by-code reply.
        ordered_json friendlyRows = ordered_json::array();
        // Found through the player's own entries, so friendlies of others stay hidden. There is no
        // condition on the start time: one that has not begun yet is listed too.
        for (auto id :
             ids(db,
                 "SELECT t.id FROM tournaments t JOIN entries e ON e.tournament_id = t.id "
                 "WHERE t.category = 3 AND e.player_id = ?1 AND t.end_time > ?2 ORDER BY t.end_time, t.id",
                 playerId, now))
            if (auto t = ctx_.store.byId(db, id)) {
                priv.push_back(full(*t));
                ordered_json row;
                row["reward_amt"] = t->name;
                row["reward_currency"] = UtcTime::format(t->endTime);
                friendlyRows.push_back(std::move(row));
            }
        reply["tourneylist"] = std::move(tourneys);
        reply["duellist"] = std::move(duels);
        reply["privatelist"] = std::move(priv);
        reply["friendlyTournaments"] = std::move(friendlyRows);
        return reply;
    });
}

ordered_json TournamentService::join(std::int64_t playerId, const std::string& tourneyId, const json& body) {
    checkUserLevel(body);
    const std::int64_t now = ctx_.clock.now();
    // The checks and the admission share one write, so the tournament they judge is the one the
    // player is admitted to.
    return ctx_.db.write([&](Database& db) {
        TournamentRow t = requireTournament(ctx_.store, db, tourneyId);
        if (t.category == 2) throw ApiError::badRequest("duels are joined with joinduel");
        if (t.category == 3) throw ApiError::forbidden("friendly tournaments are joined with their code");
        if (now < t.startTime) throw ApiError::conflict("the tournament has not started yet");
        if (now >= t.endTime) throw ApiError::conflict("the tournament has ended");
        if (ctx_.store.entry(db, t.id, playerId))
            throw ApiError::conflict("you have already joined this tournament");
        // Yields the number of players including the new one, or one of the two marker values
        // tested below. Both must be ruled out before the result is used as a count.
        const int players = Joining::admit(db, t.id, playerId, now);
        if (players == Joining::kFull) throw ApiError::conflict("the tournament is full");
        if (players == Joining::kAlreadyIn)
            throw ApiError::conflict("you have already joined this tournament");
        // Holds the count without the new player, which the reply adds back: when admit returns 8,
        // this becomes 7 and the reply says "8".
        t.playerCount = players - 1;
        ordered_json r;
        r["tourney_id"] = t.publicId();
        r["lb_id"] = t.leaderboardId();
        r["my_rank"] = "0";
        r["totol_player"] = std::to_string(t.playerCount + 1);
        return r;
    });
}

ordered_json TournamentService::play(std::int64_t playerId, const std::string& tourneyId, const json& body) {
    // A body without "buy_type" counts as a free play.
    const std::string kind = Validation::optionalText(body, "buy_type", 16).value_or("free");
    if (kind != "free" && kind != "adv")
        throw ApiError::badRequest("\"buy_type\" must be \"free\" or \"adv\"");
    const std::int64_t now = ctx_.clock.now();
    // Filled by the write and used after it, for the reply and for the leaderboard read.
    TournamentRow played;
    // The reply is built after the write, so that the writer only writes.
    const auto [done, total] = ctx_.db.write([&](Database& db) {
        TournamentRow t = requireTournament(ctx_.store, db, tourneyId);
        if (t.category == 2) throw ApiError::badRequest("duels are played by joining them with joinduel");
        auto e = ctx_.store.entry(db, t.id, playerId);
        if (!e) throw ApiError::forbidden("join the tournament before playing");
        if (now < t.startTime) throw ApiError::conflict("the tournament has not started yet");
        if (now >= t.endTime) throw ApiError::conflict("the tournament has ended");
        int done = 0;
        int total = 0;
        // The guarded updates count a play only while one is left, also when plays of the same
        // player run at once.
        if (kind == "free") {
            // The limit is part of the WHERE clause, so no row comes back once it is reached. With
            // maxEntry 3 and two plays used, the update returns 3 and the reply says 3 of 3; the
            // next call matches nothing and is refused.
            auto q = db.query(
                "UPDATE entries SET free_used = free_used + 1 WHERE tournament_id = ?1 AND player_id = ?2 "
                "AND free_used < ?3 RETURNING free_used");
            q.bind(1, t.id).bind(2, playerId).bind(3, t.maxEntry);
            if (!q.next()) throw ApiError::conflict("no attempts left in this tournament");
            done = static_cast<int>(q.integer(0));
            total = t.maxEntry;
        } else {
            if (!t.playWithAds) throw ApiError::conflict("this tournament has no advert plays");
            // An adPlays of zero or less means no limit: the first half of the condition is then
            // true for any adv_used, and the reply gives that same number as "total_attempt".
            auto q = db.query(
                "UPDATE entries SET adv_used = adv_used + 1 WHERE tournament_id = ?1 AND player_id = ?2 "
                "AND (?3 <= 0 OR adv_used < ?3) RETURNING adv_used");
            q.bind(1, t.id).bind(2, playerId).bind(3, t.adPlays);
            if (!q.next()) throw ApiError::conflict("no advert plays left in this tournament");
            done = static_cast<int>(q.integer(0));
            total = t.adPlays;
        }
        // Opens the attempt that submit() later looks for: score_seq is not set here, and its
        // being null is what marks an attempt as open. It belongs in the same write as the
        // counter, so that a counted play has its attempt.
        db.query("INSERT INTO attempts (tournament_id, player_id, kind, opened_at) VALUES (?1, ?2, ?3, ?4)")
            .bind(1, t.id)
            .bind(2, playerId)
            .bind(3, kind)
            .bind(4, now)
            .run();
        played = std::move(t);
        return std::make_pair(done, total);
    });
    ordered_json r;
    r["leaderboard_id"] = played.leaderboardId();
    r["attempt_type"] = kind;
    r["attempt_done"] = std::to_string(done);
    r["total_attempt"] = std::to_string(total);
    // The leaderboard as it stands once the play is stored, read beside the writes instead of
    // holding them up.
    r["leaderboard"] = ctx_.db.read([&](Database& db) {
        return ctx_.store.leaderboard(db, played, ctx_.config.limits.leaderboardSize, playerId,
                                      played.category == 1);
    });
    return r;
}

ordered_json TournamentService::submit(std::int64_t playerId, const std::string& leaderboardId,
                                       const json& body) {
    // Read before the write, so a body that is refused here never occupies the writer.
    const ScoreSubmission sub = ScoreSubmission::read(body, ctx_.config.limits);
    const std::int64_t score = sub.score;
    const std::string& display = sub.displayScore;
    const std::int64_t now = ctx_.clock.now();
    // What the reply needs from the write. An empty rank means the limited count inside the write
    // gave no answer and has to be made again afterwards.
    struct Submitted {
        TournamentRow tournament;
        EntryRow entry;
        std::optional<int> rank;
        int players;
    };
    const Submitted done = ctx_.db.write([&](Database& db) {
        const auto id = TournamentStore::parseLeaderboardId(leaderboardId);
        // The player count comes with the rank, below.
        auto t = id ? ctx_.store.byId(db, *id, false) : std::nullopt;
        if (!t) throw ApiError::notFound("no leaderboard with id " + leaderboardId);
        if (t->category == 2) throw ApiError::badRequest("duel scores are sent with submitduelscore");
        // Locked: the player's submissions run one after the other, on any instance.
        auto e = ctx_.store.entry(db, t->id, playerId, true);
        if (!e) throw ApiError::forbidden("join the tournament before submitting scores");
        // Scores are accepted for a while after the end, though play() opens no attempts by then.
        // With an end at 1000 and a grace of 60, a score is taken up to 1059 and refused from
        // 1060.
        if (now >= t->endTime + ctx_.config.limits.submitGraceSeconds)
            throw ApiError::conflict("the tournament has ended");
        // The run goes to the oldest open attempt, found and scored in one statement (and
        // without RETURNING, which costs SQLite more than the statement itself).
        const std::int64_t seq = db.nextScoreSeq();
        db.query(
              "UPDATE attempts SET score_seq = ?1, score = ?2, display_score = ?3, scored_at = ?4 WHERE id = "
              "(SELECT id FROM attempts WHERE tournament_id = ?5 AND player_id = ?6 AND score_seq IS NULL "
              "ORDER BY id LIMIT 1)")
            .bind(1, seq)
            .bind(2, score)
            .bind(3, display)
            .bind(4, now)
            .bind(5, t->id)
            .bind(6, playerId)
            .run();
        // Has to follow the update directly, as it reports on the latest change. Without an open
        // attempt the subquery gives NULL, which equals no id, so nothing changes; the exception
        // then ends the write before the entry is touched.
        if (db.changes() != 1)
            throw ApiError::conflict("no open attempt: start a play before submitting a score");

        EntryRow next = *e;
        next.entryCount += 1;
        // With sortOrder 1 the lower score wins, otherwise the higher. A first score is better
        // whatever its value, so after the switch below next.score is set in each case and can be
        // dereferenced.
        const bool better = !e->score || (t->sortOrder == 1 ? score < *e->score : score > *e->score);
        switch (t->scoringOperator) {
            case 2: {  // sum of all runs
                // Capped at the largest 32-bit integer: 2147483600 plus 100 is stored as
                // 2147483647. The display text is cleared because the one sent describes a single
                // run, not the sum.
                const std::int64_t total = std::min<std::int64_t>(e->score.value_or(0) + score,
                                                                  std::numeric_limits<std::int32_t>::max());
                next.score = total;
                next.displayScore = "";
                next.scoreSeq = seq;
                break;
            }
            case 3:  // latest run
                next.score = score;
                next.displayScore = display;
                next.scoreSeq = seq;
                break;
            default:  // best run; an equal score keeps the earlier one
                if (better) {
                    next.score = score;
                    next.displayScore = display;
                    next.scoreSeq = seq;
                }
        }
        db.query(
              "UPDATE entries SET score = ?1, display_score = ?2, score_seq = ?3, entry_count = ?4 "
              "WHERE tournament_id = ?5 AND player_id = ?6")
            .bind(1, *next.score)
            .bind(2, next.displayScore)
            .bind(3, next.scoreSeq)
            .bind(4, next.entryCount)
            .bind(5, t->id)
            .bind(6, playerId)
            .run();
        // The writer counts a few of the scores ahead only: far down a large leaderboard the
        // count would hold up every other write for milliseconds.
        auto [rank, players] = ctx_.store.rankAndPlayers(db, *t, next, ctx_.config.limits.rankCountInWrite);
        // The row and the entry are moved out here, so the rank has to be counted before this
        // point.
        return Submitted{std::move(*t), std::move(next), rank, players};
    });
    // Counted beside the writes, once the score is stored.
    const auto [rank, players] =
        done.rank ? std::pair{*done.rank, done.players} : ctx_.db.read([&](Database& db) {
            const auto counted = ctx_.store.rankAndPlayers(db, done.tournament, done.entry);
            return std::pair{counted.first.value_or(0), counted.second};
        });
    ordered_json r;
    r["curr_score"] = score;
    // The score that stands in the entry: the best run, the sum or the latest run, depending on
    // the operator. It can therefore be worse than an earlier run when the latest one counts.
    r["best_score"] = *done.entry.score;
    r["operator"] = done.tournament.scoringOperator;
    r["rank"] = rank;
    r["curr_players"] = players;
    r["leaderboard_id"] = done.tournament.leaderboardId();
    // Counts the plays started, free and advert together, not the entryCount raised above, which
    // counts submitted scores.
    r["entry_count"] = done.entry.plays();
    if (sub.replay) r["replay_data"] = sub.replay->lastSample;
    return r;
}

ordered_json TournamentService::leaderboard(std::int64_t playerId, const std::string& leaderboardId) {
    // Match ids are sorted out first, since they are not looked up in the tournament store.
    if (DuelService::isMatchId(leaderboardId)) return DuelService(ctx_).leaderboard(playerId, leaderboardId);
    const std::int64_t now = ctx_.clock.now();
    return ctx_.db.read([&](Database& db) {
        const auto id = TournamentStore::parseLeaderboardId(leaderboardId);
        auto t = id ? ctx_.store.byId(db, *id) : std::nullopt;
        if (!t) throw ApiError::notFound("no leaderboard with id " + leaderboardId);
        // An unknown id is reported as not found before this, so a forbidden reply tells the
        // caller that the friendly exists.
        if (t->category == 3 && !ctx_.store.entry(db, t->id, playerId))
            throw ApiError::forbidden("only players of this friendly tournament see its leaderboard");
        ordered_json r;
        r["refresh_time"] = UtcTime::format(now);
        r["leaderboard_id"] = t->leaderboardId();
        r["headers"] = ordered_json{{"score", t->scoreHeader}, {"rank", "Rank"}, {"name", "Name"}};
        r["leaderboard"] =
            ctx_.store.leaderboard(db, *t, ctx_.config.limits.leaderboardSize, playerId, t->category == 1);
        return r;
    });
}

ordered_json TournamentService::completed(std::int64_t playerId, const std::string& category) {
    const std::string cat = category.empty() ? "1" : category;
    // Past this check the text is one digit, so the std::stoll below cannot throw.
    if (cat != "1" && cat != "2" && cat != "3") throw ApiError::badRequest("\"category\" must be 1, 2 or 3");
    if (cat == "2") return DuelService(ctx_).completed(playerId);
    const std::int64_t now = ctx_.clock.now();
    const auto& limits = ctx_.config.limits;
    return ctx_.db.read([&](Database& db) {
        ordered_json list = ordered_json::array();
        auto q = db.query(
            "SELECT t.id FROM tournaments t JOIN entries e ON e.tournament_id = t.id "
            "WHERE e.player_id = ?1 AND t.category = ?2 AND t.end_time <= ?3 AND t.end_time > ?4 "
            "ORDER BY t.end_time DESC, t.id DESC LIMIT 50");
        // A tournament appears once its grace period is over, at the moment submit() starts
        // refusing: ended at 1000 with a grace of 60, it is listed from 1060. Ranks shown here are
        // thus no longer moved by new scores. The fourth parameter drops those that ended too long
        // ago.
        q.bind(1, playerId)
            .bind(2, static_cast<std::int64_t>(std::stoll(cat)))
            .bind(3, now - limits.submitGraceSeconds)
            .bind(4, now - limits.completedHistorySeconds);
        std::vector<std::int64_t> found;
        while (q.next()) found.push_back(q.integer(0));
        for (auto id : found) {
            auto t = ctx_.store.byId(db, id);
            auto e = ctx_.store.entry(db, id, playerId);
            if (!t || !e) continue;
            const int rank = ctx_.store.rankOf(db, *t, *e);
            // Null when no reward tier belongs to the rank; the value and key then fall back to 0
            // and an empty text.
            const RewardTier* tier = TournamentStore::rewardFor(*t, rank);
            ordered_json c;
            c["tourney_id"] = t->publicId();
            c["tourney_name"] = t->name;
            c["leaderboard_id"] = t->leaderboardId();
            c["rank"] = rank;
            c["joined_player_count"] = t->playerCount;
            c["score"] = e->score.value_or(0);
            c["subscore"] = 0;
            c["value"] = tier ? tier->virtualValue : 0;
            c["key"] = tier ? tier->virtualKey : "";
            c["reward_info"] = TournamentStore::rewardObject(tier);
            c["is_claimed"] = e->claimed;
            c["end_time"] = UtcTime::format(t->endTime);
            c["rewardlist"] = ordered_json{{"distribution", TournamentStore::distribution(t->rewards)}};
            list.push_back(std::move(c));
        }
        return ordered_json{{"tourneylist", std::move(list)}};
    });
}

// Built from the configuration alone, in its order, without touching the database.
ordered_json TournamentService::currencies() {
    ordered_json list = ordered_json::array();
    for (const auto& c : ctx_.config.currencies)
        list.push_back(ordered_json{{"name", c.name}, {"key", c.key}});
    return ordered_json{{"currencylist", std::move(list)}};
}

}  // namespace tourney
