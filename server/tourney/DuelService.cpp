/*
 * Runs duels against recorded runs: the opponent is a run that another player sent earlier, or the
 * template's reference run. join() picks it and copies its values into a duel_matches row;
 * submit() compares the player's score with that row, pays the prize and may add the run to
 * duel_runs, from which later joins pick. The other two requests only read. A match is submitted
 * at most once, marked by submitted_at, and the "m" id that join() returns is the key for
 * submitting and viewing it.
 */
#include "tourney/DuelService.h"

#include "tourney/ApiError.h"
#include "tourney/Clock.h"
#include "tourney/Config.h"
#include "tourney/Database.h"
#include "tourney/ScoreSubmission.h"
#include "tourney/TournamentStore.h"
#include "tourney/UtcTime.h"
#include "tourney/Validation.h"
#include "tourney/Wallet.h"

#include <algorithm>
#include <cstdlib>

namespace tourney {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A duel_matches row. The opponent's score, display text and duration are copies made when the
// match was opened, so the result does not depend on the run's own row. An opponentRunId and
// opponentPlayerId of 0 stand for NULL: the opponent is the reference run.
struct Match {
    std::int64_t id = 0;
    std::int64_t tournamentId = 0;
    std::int64_t playerId = 0;
    std::int64_t opponentRunId = 0;
    std::int64_t opponentPlayerId = 0;
    std::int64_t opponentScore = 0;
    std::string opponentDisplay;
    std::int64_t opponentDurationMs = 0;
    std::int64_t openedAt = 0;
    bool submitted = false;
    std::int64_t submittedAt = 0;
    std::int64_t score = 0;
    std::string displayScore;
    std::string result;
    std::string prizeKey;
    std::int64_t prizeValue = 0;
};

// A malformed id gives nullopt just like an unknown one, so callers answer both with "not found".
// Pass forUpdate only inside a write that goes on to change the row.
std::optional<Match> loadMatch(Database& db, const std::string& matchId, bool forUpdate = false) {
    if (!DuelService::isMatchId(matchId)) return std::nullopt;
    static const std::string sql =
        "SELECT id, tournament_id, player_id, COALESCE(opponent_run_id, 0), "
        "COALESCE(opponent_player_id, 0), opponent_score, opponent_display, opponent_duration_ms, "
        "opened_at, submitted_at, COALESCE(score, 0), COALESCE(display_score, ''), "
        "COALESCE(result, ''), COALESCE(prize_key, ''), COALESCE(prize_value, 0) "
        "FROM duel_matches WHERE id = ?1";
    auto q = db.query(forUpdate ? sql + db.forUpdate() : sql);
    // isMatchId() has left at most 18 digits after the "m", so stoll can neither fail nor
    // overflow.
    q.bind(1, static_cast<std::int64_t>(std::stoll(matchId.substr(1))));
    if (!q.next()) return std::nullopt;
    Match m;
    m.id = q.integer(0);
    m.tournamentId = q.integer(1);
    m.playerId = q.integer(2);
    m.opponentRunId = q.integer(3);
    m.opponentPlayerId = q.integer(4);
    m.opponentScore = q.integer(5);
    m.opponentDisplay = q.text(6);
    m.opponentDurationMs = q.integer(7);
    m.openedAt = q.integer(8);
    // NULL in submitted_at is the only sign of an open match. The score and result columns are
    // coalesced to 0 or "", and 0 could also be a real score.
    m.submitted = !q.isNull(9);
    m.submittedAt = q.isNull(9) ? 0 : q.integer(9);
    m.score = q.integer(10);
    m.displayScore = q.text(11);
    m.result = q.text(12);
    m.prizeKey = q.text(13);
    m.prizeValue = q.integer(14);
    return m;
}

std::pair<std::string, std::string> profile(Database& db, std::int64_t playerId) {
    auto q = db.query("SELECT name, avatar_url FROM players WHERE id = ?1");
    q.bind(1, playerId);
    if (!q.next()) return {"", ""};
    return {q.text(0), q.text(1)};
}

// Null when the configuration no longer has a duel with the tournament's key; matches already
// opened outlive such a change, so callers must handle it.
const TournamentTemplate* templateOf(const ServiceContext& ctx, const TournamentRow& t) {
    for (const auto& d : ctx.config.duels)
        if (d.key == t.templateKey) return &d;
    return nullptr;
}

std::string referenceName(const ServiceContext& ctx, const TournamentRow& t) {
    const auto* d = templateOf(ctx, t);
    return d ? d->reference.name : "Rival";
}

// The prize a duel pays: its first tier's virtual reward, when the operator lets it pay
// without an entry fee (the service charges none); else nothing.
std::int64_t prizeOf(const ServiceContext& ctx, const TournamentRow& t) {
    const auto* d = templateOf(ctx, t);
    if (!d || !d->prizeWithoutFee || t.rewards.empty()) return 0;
    return t.rewards.front().virtualValue;
}

ordered_json record(const std::string& playerId, int rank, std::int64_t score, const std::string& display,
                    const std::string& name, const std::string& url, const ordered_json& reward) {
    return TournamentStore::record(playerId, rank, score, display, 1, name, url, reward);
}

// Both rows of a match: the player's (once submitted) and the opponent's.
ordered_json matchRows(const ServiceContext& ctx, Database& db, const TournamentRow& t, const Match& m) {
    // Player id 0 means the reference run, which has no players row: its name comes from the
    // template and its avatar stays empty.
    const auto [oppName, oppUrl] = m.opponentPlayerId ? profile(db, m.opponentPlayerId)
                                                      : std::make_pair(referenceName(ctx, t), std::string());
    const std::string oppId = m.opponentPlayerId ? std::to_string(m.opponentPlayerId) : "0";
    ordered_json rows = ordered_json::array();
    // Before the player has sent a score there is nothing to rank, so the opponent stands alone at
    // rank 1 with no reward.
    if (!m.submitted) {
        rows.push_back(record(oppId, 1, m.opponentScore, m.opponentDisplay, oppName, oppUrl,
                              TournamentStore::rewardObject(nullptr)));
        return rows;
    }
    const std::string key = t.rewards.empty() ? "" : t.rewards.front().virtualKey;
    const auto tierReward = TournamentStore::rewardObject(key, prizeOf(ctx, t), "", 0);
    const auto none = TournamentStore::rewardObject(key, 0, "", 0);
    // On a draw both flags are false, so both rows get rank 1 and the tier's reward. These rows
    // only display rewards; the crediting is done in submit().
    const bool won = m.result == "won", lost = m.result == "lose";
    const auto [myName, myUrl] = profile(db, m.playerId);
    rows.push_back(record(std::to_string(m.playerId), lost ? 2 : 1, m.score, m.displayScore, myName, myUrl,
                          lost ? none : tierReward));
    rows.push_back(record(oppId, won ? 2 : 1, m.opponentScore, m.opponentDisplay, oppName, oppUrl,
                          won ? none : tierReward));
    return rows;
}

}  // namespace

// Accepts "m" and 1 to 18 digits without a leading zero, so a match has just one spelling: "m7"
// passes, while "m", "m0" and "m07" do not. 18 digits stay below the limit of a 64-bit integer.
bool DuelService::isMatchId(const std::string& id) {
    if (id.size() < 2 || id.size() > 19 || id[0] != 'm' || id[1] == '0') return false;
    return id.find_first_not_of("0123456789", 1) == std::string::npos;
}

// The reference has no recorded samples, so its replay is a straight line from zero to the final
// score. A score of 500 in 60000 ms gives the points (0, 0) and (60000, 500), then a closing entry
// at 60000 with a null "d". Numbers are written as text.
ordered_json DuelService::referenceReplay(std::int64_t score, std::int64_t durationMs) {
    ordered_json r;
    r["game_data"] = ordered_json{{"game_type", "timedrace"}};
    r["time_type"] = true;
    r["interval_data"] =
        ordered_json::array({ordered_json{{"i", "0"}, {"d", "0"}},
                             ordered_json{{"i", std::to_string(durationMs)}, {"d", std::to_string(score)}},
                             ordered_json{{"i", std::to_string(durationMs)}, {"d", nullptr}}});
    return r;
}

// Checks, opponent choice and insert share one write, so the limits are counted in the same
// transaction that adds the match.
ordered_json DuelService::join(std::int64_t playerId, const std::string& duelId, const json& body) {
    (void)Validation::optionalText(body, "user_level", 64);
    const std::int64_t now = ctx_.clock.now();
    return ctx_.db.write([&](Database& db) {
        const auto id = TournamentStore::parsePublicId(duelId);
        auto t = id ? ctx_.store.byId(db, *id) : std::nullopt;
        // An id that parses to an existing row but is spelled differently from its publicId() is
        // refused, as is a tournament of another category; all get the same answer as an unknown
        // id.
        if (!t || t->publicId() != duelId || t->category != 2)
            throw ApiError::notFound("no duel with id " + duelId);
        // The start second is inside the period, the end second is not.
        if (now < t->startTime) throw ApiError::conflict("the duel has not started yet");
        if (now >= t->endTime) throw ApiError::conflict("the duel has ended");
        // The player's row is locked so that the matches of one player are counted in turn.
        db.query(std::string("SELECT id FROM players WHERE id = ?1") + db.forUpdate())
            .bind(1, playerId)
            .run();
        // Opened matches count whether or not a score was sent, so abandoning one does not give
        // the entry back. With maxEntry at 0 there is no such limit.
        if (t->maxEntry > 0) {
            // An instance's matches open while it runs.
            auto c = db.query(
                "SELECT COUNT(*) FROM duel_matches WHERE player_id = ?2 AND opened_at >= ?3 AND "
                "tournament_id = ?1");
            c.bind(1, t->id).bind(2, playerId).bind(3, t->startTime);
            c.next();
            if (c.integer(0) >= t->maxEntry) throw ApiError::conflict("no duels left for you in this period");
        }
        // Counted by template key, so the limit carries over from one instance of a duel to the
        // next. With 30 per hour, the 31st join is refused until the oldest of the 30 was opened a
        // full 3600 seconds ago.
        if (const int perHour = ctx_.config.limits.duelMatchesPerHour; perHour > 0) {
            auto c = db.query(
                "SELECT COUNT(*) FROM duel_matches m JOIN tournaments t ON t.id = m.tournament_id "
                "WHERE m.player_id = ?1 AND t.template_key = ?2 AND m.opened_at > ?3");
            c.bind(1, playerId).bind(2, t->templateKey).bind(3, now - 3600);
            c.next();
            if (c.integer(0) >= perHour) throw ApiError::conflict("no more duels for you this hour");
        }
        ReferenceRun ref;
        for (const auto& d : ctx_.config.duels)
            if (d.key == t->templateKey) ref = d.reference;
        // Aim at the player's own last run, or at the reference when there is none.
        std::int64_t target = ref.score;
        {
            // duel_runs gets a row only for a score sent with a replay, so a later score without
            // one does not move the target.
            auto q = db.query(
                "SELECT score FROM duel_runs WHERE template_key = ?1 AND player_id = ?2 "
                "ORDER BY id DESC LIMIT 1");
            q.bind(1, t->templateKey).bind(2, playerId);
            if (q.next()) target = q.integer(0);
        }
        // The reference is the opponent until the search below finds a run; runId still 0
        // afterwards means that none was found.
        std::int64_t runId = 0, oppPlayer = 0, oppScore = ref.score, oppDuration = ref.durationMs;
        std::string oppDisplay = ref.displayScore, replayText;
        {
            // The player's own runs are left out, and only the newest duelRecentRuns of the others
            // are looked at, which bounds the work per join.
            auto q = db.query(
                "SELECT id, player_id, score, display_score, duration_ms, replay FROM duel_runs "
                "WHERE template_key = ?1 AND player_id <> ?2 ORDER BY id DESC LIMIT ?3");
            q.bind(1, t->templateKey).bind(2, playerId).bind(3, ctx_.config.limits.duelRecentRuns);
            std::int64_t bestGap = -1;
            while (q.next()) {
                const std::int64_t gap = std::llabs(q.integer(2) - target);
                // The closest score wins, and the newer run on a tie, because rows come newest
                // first and an equal gap is skipped. For a target of 100 and scores 90, 110, 104,
                // the gaps are 10, 10 and 4: 90 is taken, 110 skipped, then 104 replaces 90. A
                // bestGap of -1 means no run has been taken yet.
                if (bestGap >= 0 && gap >= bestGap) continue;
                bestGap = gap;
                runId = q.integer(0);
                oppPlayer = q.integer(1);
                oppScore = q.integer(2);
                oppDisplay = q.text(3);
                oppDuration = q.integer(4);
                replayText = q.text(5);
            }
        }
        auto inserted = db.query(
            "INSERT INTO duel_matches (tournament_id, player_id, opponent_run_id, opponent_player_id, "
            "opponent_score, opponent_display, opponent_duration_ms, opened_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) RETURNING id");
        inserted.bind(1, t->id)
            .bind(2, playerId)
            .bind(3, runId ? Database::Value(runId) : Database::Value(nullptr))
            .bind(4, oppPlayer ? Database::Value(oppPlayer) : Database::Value(nullptr))
            .bind(5, oppScore)
            .bind(6, oppDisplay)
            .bind(7, oppDuration)
            .bind(8, now);
        // The insert is executed by this step, and its returned row carries the new id.
        inserted.next();
        const std::int64_t matchId = inserted.integer(0);
        ordered_json opponent;
        if (runId) {
            const auto [name, url] = profile(db, oppPlayer);
            opponent["player_id"] = std::to_string(oppPlayer);
            opponent["player_name"] = name;
            opponent["avatar_url"] = url;
        } else {
            opponent["player_id"] = "0";
            opponent["player_name"] = ref.name;
            opponent["avatar_url"] = "";
        }
        opponent["metadata"] = t->metadata;
        // A stored replay is the text that submit() dumped, sent back as JSON; the reference's is
        // built from its score and duration.
        opponent["replay_data"] =
            runId ? ordered_json::parse(replayText) : referenceReplay(oppScore, oppDuration);
        ordered_json r;
        // This prefixed id is what submit() and leaderboard() expect as matchId.
        r["leaderboard_id"] = "m" + std::to_string(matchId);
        r["opponent"] = std::move(opponent);
        return r;
    });
}

ordered_json DuelService::submit(std::int64_t playerId, const std::string& matchId, const json& body) {
    // The body is read before the write starts, so no transaction or row lock is held meanwhile.
    const ScoreSubmission sub = ScoreSubmission::read(body, ctx_.config.limits);
    const std::int64_t score = sub.score;
    const std::string& display = sub.displayScore;
    const auto& replay = sub.replay;
    const std::int64_t now = ctx_.clock.now();
    return ctx_.db.write([&](Database& db) {
        // The row is locked where the store runs writes at once: of two simultaneous sends the
        // second waits, then finds the match submitted and is refused, so the prize is paid once.
        auto m = loadMatch(db, matchId, true);
        if (!m) throw ApiError::notFound("no duel match with id " + matchId);
        if (m->playerId != playerId) throw ApiError::forbidden("this duel match belongs to another player");
        if (m->submitted) throw ApiError::conflict("the score of this duel has already been sent");
        // The last second still counts: with a limit of 3600, a match opened at 1000 takes a score
        // up to and including 4600.
        if (now > m->openedAt + ctx_.config.limits.duelMatchTtlSeconds)
            throw ApiError::conflict("this duel match has expired");
        auto t = ctx_.store.byId(db, m->tournamentId);
        if (!t) throw ApiError::notFound("the duel of this match no longer exists");

        const bool lowerWins = t->sortOrder == 1;
        std::string result = "draw";
        // With lower scores winning, 90 against 100 makes both sides of the comparison true:
        // "won". With higher scores winning, the same pair gives true against false: "lose". Equal
        // scores never get here and stay a draw.
        if (score != m->opponentScore) result = ((score < m->opponentScore) == lowerWins) ? "won" : "lose";
        const std::string prizeKey = t->rewards.empty() ? "" : t->rewards.front().virtualKey;
        // A draw pays the same full prize as a win.
        const std::int64_t prizeValue = result != "lose" ? prizeOf(ctx_, *t) : 0;

        db.query(
              "UPDATE duel_matches SET submitted_at = ?1, score = ?2, display_score = ?3, result = ?4, "
              "prize_key = ?5, prize_value = ?6 WHERE id = ?7")
            .bind(1, now)
            .bind(2, score)
            .bind(3, display)
            .bind(4, result)
            .bind(5, prizeKey)
            .bind(6, prizeValue)
            .bind(7, m->id)
            .run();
        // The credit shares the transaction with the update above, so a failure undoes both and
        // the player can send the score again.
        Wallet::credit(db, playerId, prizeKey, prizeValue);
        // Only runs with a replay become opponents for others, since join() has to hand out a
        // replay with the run it picks.
        if (replay)
            db.query(
                  "INSERT INTO duel_runs (template_key, player_id, score, display_score, duration_ms, "
                  "replay, "
                  "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
                .bind(1, t->templateKey)
                .bind(2, playerId)
                .bind(3, score)
                .bind(4, display)
                .bind(5, replay->durationMs)
                .bind(6, replay->replay.dump())
                .bind(7, now)
                .run();
        // matchRows() below works from this copy, not from the database, so the fields it reads
        // must follow the update.
        m->submitted = true;
        m->score = score;
        m->displayScore = display;
        m->result = result;

        // Wait while the opponent's recorded run would still be going after the player's ended.
        int delay = 0;
        // Adding 999 rounds up to whole seconds: an opponent's 61200 ms against the player's 60000
        // leaves 1200 ms, which gives 2 seconds. Without a replay the player's duration is unknown
        // and the delay stays 0.
        if (replay && m->opponentDurationMs > replay->durationMs)
            delay = static_cast<int>((m->opponentDurationMs - replay->durationMs + 999) / 1000);
        delay = std::min(delay, ctx_.config.limits.duelMaxDelaySeconds);

        ordered_json game;
        game["result"] = result;
        game["reward_info"] = TournamentStore::rewardObject(prizeKey, prizeValue, "", 0);
        game["rank"] = result == "lose" ? 2 : 1;
        // Just the end point of the opponent's run, taken from the copies in the match row.
        game["replay_data"] = ordered_json{{"i", std::to_string(m->opponentDurationMs)},
                                           {"d", std::to_string(m->opponentScore)}};
        ordered_json r;
        r["leaderboard"] = matchRows(ctx_, db, *t, *m);
        r["delay"] = delay;
        r["game_result"] = std::move(game);
        return r;
    });
}

// Also answers for a match still open, then with the opponent's row alone. Expiry is not checked,
// so old matches stay readable.
ordered_json DuelService::leaderboard(std::int64_t playerId, const std::string& matchId) {
    const std::int64_t now = ctx_.clock.now();
    return ctx_.db.read([&](Database& db) {
        auto m = loadMatch(db, matchId);
        if (!m) throw ApiError::notFound("no duel match with id " + matchId);
        if (m->playerId != playerId) throw ApiError::forbidden("this duel match belongs to another player");
        auto t = ctx_.store.byId(db, m->tournamentId);
        if (!t) throw ApiError::notFound("the duel of this match no longer exists");
        ordered_json r;
        r["refresh_time"] = UtcTime::format(now);
        r["leaderboard_id"] = matchId;
        r["headers"] = ordered_json{{"score", t->scoreHeader}, {"rank", "Rank"}, {"name", "Name"}};
        r["leaderboard"] = matchRows(ctx_, db, *t, *m);
        return r;
    });
}

ordered_json DuelService::completed(std::int64_t playerId) {
    const std::int64_t since = ctx_.clock.now() - ctx_.config.limits.completedHistorySeconds;
    return ctx_.db.read([&](Database& db) {
        // The ids are gathered first, so this statement is finished and reset before the lookups
        // for each match run on the same connection.
        std::vector<std::int64_t> ids;
        {
            auto q = db.query(
                "SELECT id FROM duel_matches WHERE player_id = ?1 AND submitted_at IS NOT NULL "
                "AND submitted_at > ?2 ORDER BY submitted_at DESC, id DESC LIMIT 50");
            q.bind(1, playerId).bind(2, since);
            while (q.next()) ids.push_back(q.integer(0));
        }
        ordered_json list = ordered_json::array();
        for (auto id : ids) {
            auto m = loadMatch(db, "m" + std::to_string(id));
            auto t = m ? ctx_.store.byId(db, m->tournamentId) : std::nullopt;
            // A match whose tournament row is gone is left out, so the list can hold fewer entries
            // than ids were found.
            if (!t) continue;
            ordered_json c;
            c["tourney_id"] = t->publicId();
            c["tourney_name"] = t->name;
            c["leaderboard_id"] = "m" + std::to_string(id);
            c["rank"] = m->result == "lose" ? 2 : 1;
            c["joined_player_count"] = 2;
            c["score"] = m->score;
            c["subscore"] = 0;
            // Key and value come from the match row as stored by submit(), so a later change to
            // the template does not alter what the history shows as won.
            c["value"] = m->prizeValue;
            c["key"] = m->prizeKey;
            c["reward_info"] = TournamentStore::rewardObject(m->prizeKey, m->prizeValue, "", 0);
            c["is_claimed"] = true;  // duel prizes are paid with the result
            c["end_time"] = UtcTime::format(m->submittedAt);
            c["rewardlist"] = ordered_json{{"distribution", TournamentStore::distribution(t->rewards)}};
            list.push_back(std::move(c));
        }
        return ordered_json{{"tourneylist", std::move(list)}};
    });
}

}  // namespace tourney
