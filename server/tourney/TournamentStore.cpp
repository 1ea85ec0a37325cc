/*
 * Turns recurring templates from the configuration into stored tournament rows, reads rows and
 * entries back, and derives ranks, rewards and reply JSON from them. Control for new instances
 * runs from needsInstances to ensureInstances inside a write, then to markEnsured after the
 * commit, with ensured_ carrying the result to the next check. Rows read by byId stay in rows_, so
 * later reads need at most the player count. Each of the two maps has its own mutex, and no query
 * runs while either is held. Ranks follow one order throughout: the better score first, then the
 * smaller score_seq.
 */
#include "tourney/TournamentStore.h"

#include "tourney/Config.h"
#include "tourney/Database.h"
#include "tourney/UtcTime.h"

#include <algorithm>

namespace tourney {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// byId reads these columns by position, so the order here and the indexes there must change
// together. COALESCE turns the NULLs that insert writes for a missing join code or creator back
// into '' and 0.
const char* kSelect =
    "SELECT id, template_key, category, name, description, start_time, end_time, entry_fee, currency, "
    "max_players, max_entry, ad_plays, entry_type, play_with_ads, sort_order, operator, metadata, rewards, "
    "score_header, player_count, COALESCE(join_code, ''), COALESCE(creator_id, 0) FROM tournaments WHERE id "
    "= ?1";

// The entries ranked before a score ?2 reached at ?3 on leaderboard ?1: better scores, and
// equal ones reached earlier; [0] higher is better, [1] lower is better.
const char* const kAheadOf[2] = {
    "FROM entries WHERE tournament_id = ?1 AND score IS NOT NULL AND (score > ?2 OR (score = ?2 AND "
    "score_seq < ?3))",
    "FROM entries WHERE tournament_id = ?1 AND score IS NOT NULL AND (score < ?2 OR (score = ?2 AND "
    "score_seq < ?3))"};
// Built from kAheadOf so that the plain count and the limited count in rankAndPlayers share the
// same conditions. This must stay below kAheadOf, which it reads during initialization.
const std::string kAhead[2] = {std::string("SELECT COUNT(*) ") + kAheadOf[0],
                               std::string("SELECT COUNT(*) ") + kAheadOf[1]};

// The number after a prefix, written as ids are written: no sign, no leading zeros, so that
// "lb000006" is not another name of "lb6".
std::optional<std::int64_t> digitsAfter(const std::string& s, std::size_t prefix) {
    // At most 18 digits are accepted, so the largest value is 999999999999999999, which fits in an
    // int64 and the loop below cannot overflow. Refusing a leading zero also refuses "0" itself,
    // which insert returns for "nothing stored".
    if (s.size() <= prefix || s.size() > prefix + 18 || s[prefix] == '0') return std::nullopt;
    std::int64_t v = 0;
    for (std::size_t i = prefix; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

// Category 2 gives "d12", category 3 gives "f12" and every other category gives "t12" for row 12.
// parsePublicId accepts the same three letters, so a new prefix has to be added in both places.
std::string TournamentRow::publicId() const {
    const char* prefix = category == 2 ? "d" : category == 3 ? "f" : "t";
    return prefix + std::to_string(id);
}

TournamentStore::TournamentStore(const Config& config) : config_(config) {}

// Integer division rounds down to the latest period boundary. With anchor 1000, period 100 and
// duration 60, now = 1250 gives 1000 + 250 / 100 * 100 = 1200, which runs until 1260; now = 1260
// already gives nothing. periodSeconds must not be zero.
std::optional<std::int64_t> TournamentStore::currentStart(const TournamentTemplate& t, std::int64_t now) {
    if (now < t.anchor) return std::nullopt;  // the first instance starts at the anchor
    const std::int64_t start = t.anchor + (now - t.anchor) / t.periodSeconds * t.periodSeconds;
    if (now >= start + t.durationSeconds) return std::nullopt;  // between instances
    return start;
}

// Compares the start computed for now with the one remembered per template. A template that is
// between instances, or before its anchor, never asks for a write. After a restart the map is
// empty, so a template with a running instance reports true once more, and the insert then finds
// the stored row and keeps it.
bool TournamentStore::needsInstances(std::int64_t now) {
    std::lock_guard<std::mutex> lock(ensuredMutex_);
    for (const auto* list : {&config_.tournaments, &config_.duels})
        for (const auto& t : *list) {
            const auto start = currentStart(t, now);
            auto it = ensured_.find(t.key);
            if (start && (it == ensured_.end() || it->second != *start)) return true;
        }
    return false;
}

// Must run only after the write has committed: marking earlier would hide an instance whose write
// was rolled back until the next period. Pass the same now as to ensureInstances, since a later
// one could cross a period boundary and mark a start that was not inserted.
void TournamentStore::markEnsured(std::int64_t now) {
    std::lock_guard<std::mutex> lock(ensuredMutex_);
    for (const auto* list : {&config_.tournaments, &config_.duels})
        for (const auto& t : *list)
            if (const auto start = currentStart(t, now)) ensured_[t.key] = *start;
}

// Copies each template into a row, so later changes to the configuration do not alter an instance
// that is already stored. Templates without a running instance are skipped. The id from insert is
// not needed here, and a repeated call for the same start leaves the existing row alone.
void TournamentStore::ensureInstances(Database& db, std::int64_t now) {
    auto ensure = [&](const TournamentTemplate& t) {
        const auto current = currentStart(t, now);
        if (!current) return;
        const std::int64_t start = *current;
        TournamentRow row;
        row.templateKey = t.key;
        row.category = t.category;
        row.name = t.name;
        row.description = t.description;
        row.startTime = start;
        row.endTime = start + t.durationSeconds;
        row.entryFee = t.entryFee;
        row.currency = t.currency;
        row.maxPlayers = t.maxPlayers;
        row.maxEntry = t.maxEntry;
        row.adPlays = t.adPlays;
        row.entryType = t.entryType;
        // Either sign is enough: a template with 3 ad plays counts, and so does one of type "adv"
        // with none.
        row.playWithAds = t.adPlays > 0 || t.entryType == "adv";
        row.sortOrder = t.sortOrder;
        row.scoringOperator = t.scoringOperator;
        row.metadata = metadataText(t.metadata);
        row.rewards = t.rewards;
        row.scoreHeader = headerFor(t.sortOrder, t.scoreHeader);
        insert(db, row, now, true);
    };
    for (const auto& t : config_.tournaments) ensure(t);
    for (const auto& t : config_.duels) ensure(t);
}

// Rewards are stored as JSON text and metadata as the text it already is. The placeholders, the
// column list and the bind calls below follow one numbering, so a new column touches all three as
// well as kSelect and byId.
std::int64_t TournamentStore::insert(Database& db, const TournamentRow& t, std::int64_t now, bool onlyNew) {
    const std::string sql =
        std::string(
            "INSERT INTO tournaments (template_key, category, name, description, start_time, "
            "end_time, entry_fee, currency, "
            "max_players, max_entry, ad_plays, entry_type, play_with_ads, sort_order, "
            "operator, metadata, rewards, "
            "score_header, player_count, join_code, creator_id, created_at) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
            "?18, ?19, ?20, ?21, ?22)") +
        (onlyNew ? " ON CONFLICT DO NOTHING RETURNING id" : " RETURNING id");
    auto q = db.query(sql);
    // An empty join code and a creator of 0 are stored as NULL, so "none" is not kept as an
    // ordinary value.
    q.bind(1, t.templateKey)
        .bind(2, t.category)
        .bind(3, t.name)
        .bind(4, t.description)
        .bind(5, t.startTime)
        .bind(6, t.endTime)
        .bind(7, t.entryFee)
        .bind(8, t.currency)
        .bind(9, t.maxPlayers)
        .bind(10, t.maxEntry)
        .bind(11, t.adPlays)
        .bind(12, t.entryType)
        .bind(13, t.playWithAds ? 1 : 0)
        .bind(14, t.sortOrder)
        .bind(15, t.scoringOperator)
        .bind(16, t.metadata)
        .bind(17, rewardsToText(t.rewards))
        .bind(18, t.scoreHeader)
        .bind(19, t.playerCount)
        .bind(20, t.joinCode.empty() ? Database::Value(nullptr) : Database::Value(t.joinCode))
        .bind(21, t.creatorId ? Database::Value(t.creatorId) : Database::Value(nullptr))
        .bind(22, now);
    // DO NOTHING returns no row when an equal instance exists, which becomes 0 here.
    return q.next() ? q.integer(0) : 0;
}

// Tries the in-memory copy first and reads the whole row only on a miss. A missing id is not
// remembered, so a row created later under that id is still found. The caller gets its own copy
// and may change it without touching the shared one.
std::optional<TournamentRow> TournamentStore::byId(Database& db, std::int64_t id, bool withPlayerCount) {
    std::optional<TournamentRow> cached;
    {
        // Only the pointer is taken under the lock; the row is copied after.
        std::shared_ptr<const TournamentRow> row;
        {
            // The shared_ptr keeps the row alive after the lock is released, even if another
            // thread clears the map meanwhile.
            std::lock_guard<std::mutex> lock(rowsMutex_);
            if (auto it = rows_.find(id); it != rows_.end()) row = it->second;
        }
        if (row) cached = *row;
    }
    if (cached && !withPlayerCount) return cached;
    if (cached) {
        // Everything but the player count is fixed once stored; the count is read each time.
        auto c = db.query("SELECT player_count FROM tournaments WHERE id = ?1");
        c.bind(1, id);
        // A cached row that is no longer in the database is reported as missing, but only when the
        // count is requested.
        if (!c.next()) return std::nullopt;
        cached->playerCount = static_cast<int>(c.integer(0));
        return cached;
    }
    auto q = db.query(kSelect);
    q.bind(1, id);
    if (!q.next()) return std::nullopt;
    TournamentRow t;
    t.id = q.integer(0);
    t.templateKey = q.text(1);
    t.category = static_cast<int>(q.integer(2));
    t.name = q.text(3);
    t.description = q.text(4);
    t.startTime = q.integer(5);
    t.endTime = q.integer(6);
    t.entryFee = q.integer(7);
    t.currency = q.text(8);
    t.maxPlayers = static_cast<int>(q.integer(9));
    t.maxEntry = static_cast<int>(q.integer(10));
    t.adPlays = static_cast<int>(q.integer(11));
    t.entryType = q.text(12);
    t.playWithAds = q.integer(13) != 0;
    t.sortOrder = static_cast<int>(q.integer(14));
    t.scoringOperator = static_cast<int>(q.integer(15));
    t.metadata = q.text(16);
    t.rewards = rewardsFromText(q.text(17));
    t.scoreHeader = q.text(18);
    t.playerCount = static_cast<int>(q.integer(19));
    t.joinCode = q.text(20);
    t.creatorId = q.integer(21);
    auto row = std::make_shared<const TournamentRow>(t);
    std::lock_guard<std::mutex> lock(rowsMutex_);
    // A simple bound on memory: the map is emptied as a whole once it holds more than 10000 rows,
    // and rows come back as they are read. Rows already taken by other threads stay valid through
    // their shared_ptr.
    if (rows_.size() > 10000) rows_.clear();
    // Two threads may miss the same id and both read it; emplace keeps whichever row came first,
    // and they differ at most in the player count.
    rows_.emplace(id, std::move(row));
    return t;
}

// The letter is checked but not returned, so "t12" and "d12" both give 12. The category has to
// come from the row.
std::optional<std::int64_t> TournamentStore::parsePublicId(const std::string& s) {
    if (s.empty() || (s[0] != 't' && s[0] != 'd' && s[0] != 'f')) return std::nullopt;
    return digitsAfter(s, 1);
}

// rfind with position 0 tests only the start of the string, so "lb12" passes and "xlb12" does not.
std::optional<std::int64_t> TournamentStore::parseLeaderboardId(const std::string& s) {
    if (s.rfind("lb", 0) != 0) return std::nullopt;
    return digitsAfter(s, 2);
}

std::optional<EntryRow> TournamentStore::entry(Database& db, std::int64_t tournamentId, std::int64_t playerId,
                                               bool forUpdate) {
    static const std::string sql =
        "SELECT free_used, adv_used, score, display_score, score_seq, entry_count, claimed_at "
        "FROM entries WHERE tournament_id = ?1 AND player_id = ?2";
    // The suffix comes from the Database object, since row locking is written differently between
    // database systems.
    auto q = db.query(forUpdate ? sql + db.forUpdate() : sql);
    q.bind(1, tournamentId).bind(2, playerId);
    if (!q.next()) return std::nullopt;
    EntryRow e;
    e.playerId = playerId;
    e.freeUsed = static_cast<int>(q.integer(0));
    e.advUsed = static_cast<int>(q.integer(1));
    // A NULL score means the player has joined without a ranked result. Leaving the optional empty
    // keeps that apart from a real score of 0.
    if (!q.isNull(2)) e.score = q.integer(2);
    e.displayScore = q.text(3);
    e.scoreSeq = q.integer(4);
    e.entryCount = static_cast<int>(q.integer(5));
    e.claimed = !q.isNull(6);
    return e;
}

// Counts the entries ahead and adds one. With scores 100, 90 (seq 2) and 90 (seq 5), the last one
// has two ahead and ranks 3. The entry never counts itself, because its own score_seq is not
// smaller than itself. Without a score the result is 0, which rewardFor treats as no reward.
int TournamentStore::rankOf(Database& db, const TournamentRow& t, const EntryRow& e) {
    if (!e.score) return 0;
    auto q = db.query(kAhead[t.sortOrder == 1 ? 1 : 0]);
    q.bind(1, t.id).bind(2, *e.score).bind(3, e.scoreSeq);
    q.next();
    return static_cast<int>(q.integer(0)) + 1;
}

std::pair<std::optional<int>, int> TournamentStore::rankAndPlayers(Database& db, const TournamentRow& t,
                                                                   const EntryRow& e,
                                                                   std::optional<int> within) {
    // An unscored entry has rank 0 whatever `within` says. The count falls back to the one in t if
    // the row is not found.
    if (!e.score) {
        auto c = db.query("SELECT player_count FROM tournaments WHERE id = ?1");
        c.bind(1, t.id);
        return {0, c.next() ? static_cast<int>(c.integer(0)) : t.playerCount};
    }
    // The inner SELECT with LIMIT lets the database stop after enough rows; a LIMIT directly on
    // COUNT(*) would only limit the single result row.
    auto statement = [](int order, bool stopsEarly) {
        const std::string ahead = stopsEarly ? std::string("SELECT COUNT(*) FROM (SELECT 1 ") +
                                                   kAheadOf[order] + " LIMIT ?4) AS ahead"
                                             : kAhead[order];
        return "SELECT (" + ahead + "), (SELECT player_count FROM tournaments WHERE id = ?1)";
    };
    // [lower is better][counting stops after ?4 entries]
    static const std::string queries[2][2] = {{statement(0, false), statement(0, true)},
                                              {statement(1, false), statement(1, true)}};
    auto q = db.query(queries[t.sortOrder == 1 ? 1 : 0][within ? 1 : 0]);
    q.bind(1, t.id).bind(2, *e.score).bind(3, e.scoreSeq);
    // One more than `within`, so that exactly `within` ahead can be told from more. With within =
    // 9 the limit is 10: a count of 9 gives rank 10, a count of 10 means the rank is left out.
    if (within) q.bind(4, static_cast<std::int64_t>(*within) + 1);
    q.next();
    const std::int64_t ahead = q.integer(0);
    const int players = static_cast<int>(q.integer(1));
    if (within && ahead > *within) return {std::nullopt, players};
    return {static_cast<int>(ahead) + 1, players};
}

// Ranks are the positions in the sorted result, and the sort uses the same order as kAheadOf, so
// they match what rankOf gives for the extra row. Entries without a score are not listed.
ordered_json TournamentStore::leaderboard(Database& db, const TournamentRow& t, int limit,
                                          std::int64_t playerId, bool withRewards) {
    const char* sql =
        t.sortOrder == 1
            ? "SELECT e.player_id, e.score, e.display_score, e.entry_count, p.name, p.avatar_url FROM "
              "entries e "
              "JOIN players p ON p.id = e.player_id WHERE e.tournament_id = ?1 AND e.score IS NOT NULL "
              "ORDER BY e.score ASC, e.score_seq ASC LIMIT ?2"
            : "SELECT e.player_id, e.score, e.display_score, e.entry_count, p.name, p.avatar_url FROM "
              "entries e "
              "JOIN players p ON p.id = e.player_id WHERE e.tournament_id = ?1 AND e.score IS NOT NULL "
              "ORDER BY e.score DESC, e.score_seq ASC LIMIT ?2";
    ordered_json rows = ordered_json::array();
    bool sawPlayer = false;
    auto row = [&](std::int64_t pid, int rank, std::int64_t score, const std::string& display, int count,
                   const std::string& name, const std::string& url) {
        return record(std::to_string(pid), rank, score, display, count, name, url,
                      rewardObject(withRewards ? rewardFor(t, rank) : nullptr));
    };
    {
        auto q = db.query(sql);
        q.bind(1, t.id).bind(2, limit);
        int rank = 0;
        while (q.next()) {
            ++rank;
            const std::int64_t pid = q.integer(0);
            sawPlayer = sawPlayer || pid == playerId;
            rows.push_back(row(pid, rank, q.integer(1), q.text(2), static_cast<int>(q.integer(3)), q.text(4),
                               q.text(5)));
        }
    }
    // The player's own row is added at the end with its true rank, so the result can hold limit +
    // 1 rows and jump from rank 50 to 812, for example. A playerId of 0 or less asks for no such
    // row, and an entry without a score adds none.
    if (!sawPlayer && playerId > 0) {
        if (auto e = entry(db, t.id, playerId); e && e->score) {
            std::string name, url;
            auto p = db.query("SELECT name, avatar_url FROM players WHERE id = ?1");
            p.bind(1, playerId);
            if (p.next()) {
                name = p.text(0);
                url = p.text(1);
            }
            rows.push_back(
                row(playerId, rankOf(db, t, *e), *e->score, e->displayScore, e->entryCount, name, url));
        }
    }
    return rows;
}

ordered_json TournamentStore::record(const std::string& playerId, int rank, std::int64_t score,
                                     const std::string& display, int entryCount, const std::string& name,
                                     const std::string& url, const ordered_json& reward) {
    // ordered_json keeps keys in the order they are assigned, so the order of these lines is the
    // order in the reply.
    ordered_json r;
    r["score_entry_count"] = entryCount;
    r["player_id"] = playerId;
    r["rank"] = rank;
    r["score"] = score;
    r["display_score"] = display;
    r["player_name"] = name;
    r["plauer_url"] = url;
    r["reward_info"] = reward;
    return r;
}

// Both ends of a tier are included, and the first matching tier wins if ranges overlap. The
// pointer leads into t.rewards, so it is valid only while t lives and its rewards are unchanged.
const RewardTier* TournamentStore::rewardFor(const TournamentRow& t, int rank) {
    if (rank <= 0) return nullptr;
    for (const auto& tier : t.rewards)
        if (rank >= tier.start && rank <= tier.end) return &tier;
    return nullptr;
}

// With tiers 1-1 and 2-10 the last rewarded rank is 10, so counting stops past 9 entries ahead.
// Without tiers the bound is -1, the limit becomes 0 and the rank is left out, giving nullptr. The
// result points into t.rewards, as with rewardFor.
const RewardTier* TournamentStore::earnedReward(Database& db, const TournamentRow& t, const EntryRow& e) {
    int lastRewarded = 0;
    for (const auto& tier : t.rewards) lastRewarded = std::max(lastRewarded, tier.end);
    // A rewarded rank has fewer entries ahead than the last rewarded rank.
    const auto rank = rankAndPlayers(db, t, e, lastRewarded - 1).first;
    return rank ? rewardFor(t, *rank) : nullptr;
}

ordered_json TournamentStore::rewardObject(const std::string& key, std::int64_t value,
                                           const std::string& ingameKey, std::int64_t ingameValue) {
    ordered_json o;
    o["virtual"] = ordered_json{{"key", key}, {"value", value}};
    o["ingame"] = ordered_json{{"key", ingameKey}, {"value", ingameValue}};
    return o;
}

ordered_json TournamentStore::rewardObject(const RewardTier* tier) {
    // No reward keeps the same shape with empty keys and zero values, so a reader finds both
    // objects in every record.
    if (!tier) return rewardObject("", 0, "", 0);
    return rewardObject(tier->virtualKey, tier->virtualValue, tier->ingameKey, tier->ingameValue);
}

// Serves both the reply in detail and the stored text of rewardsToText. Renaming a key here
// therefore also affects rows already stored, which rewardsFromText reads by these names.
ordered_json TournamentStore::distribution(const std::vector<RewardTier>& tiers) {
    ordered_json list = ordered_json::array();
    for (const auto& t : tiers) {
        ordered_json d;
        d["start"] = t.start;
        d["end"] = t.end;
        d["virtual"] = ordered_json{{"key", t.virtualKey}, {"value", t.virtualValue}};
        d["ingame"] = ordered_json{{"key", t.ingameKey}, {"value", t.ingameValue}};
        list.push_back(std::move(d));
    }
    return list;
}

std::string TournamentStore::rewardsToText(const std::vector<RewardTier>& tiers) {
    return distribution(tiers).dump();
}

std::vector<RewardTier> TournamentStore::rewardsFromText(const std::string& text) {
    std::vector<RewardTier> out;
    // With exceptions turned off, unreadable text gives a discarded value that is not an array, so
    // the result is an empty list of tiers.
    const json j = json::parse(text, nullptr, false);
    if (!j.is_array()) return out;
    for (const auto& d : j) {
        RewardTier t;
        t.start = d.value("start", 1);
        // A tier without an end covers the single rank given by its start.
        t.end = d.value("end", t.start);
        t.virtualKey = d["virtual"].value("key", "");
        // The type of the default decides the type returned; a plain 0 would read the amount as an
        // int and cut large values.
        t.virtualValue = d["virtual"].value("value", std::int64_t{0});
        t.ingameKey = d["ingame"].value("key", "");
        t.ingameValue = d["ingame"].value("value", std::int64_t{0});
        out.push_back(t);
    }
    return out;
}

std::string TournamentStore::metadataText(const std::map<std::string, std::string>& m) {
    // Starting from an object makes an empty map "{}" instead of "null".
    ordered_json o = ordered_json::object();
    for (const auto& [k, v] : m) o[k] = v;
    return o.dump();
}

// A configured header wins; otherwise order 1, where the lower score is better, gives "Time" and
// any other order gives "Points".
std::string TournamentStore::headerFor(int sortOrder, const std::string& configured) {
    if (!configured.empty()) return configured;
    return sortOrder == 1 ? "Time" : "Points";
}

ordered_json TournamentStore::detail(const TournamentRow& t, std::int64_t now) {
    ordered_json d;
    d["tourney_id"] = t.publicId();
    d["name"] = t.name;
    d["max_players"] = t.maxPlayers;
    d["entry_fee"] = t.entryFee;
    d["currency"] = t.currency;
    d["start_time"] = UtcTime::format(t.startTime);
    d["end_time"] = UtcTime::format(t.endTime);
    // The end is exclusive, as in currentStart: for 100 to 200, the time 99 is upcoming, 100 and
    // 199 are live, and 200 is ended.
    d["status"] = now < t.startTime ? "upcoming" : now < t.endTime ? "live" : "ended";
    d["max_entry_count"] = t.maxEntry;
    d["description"] = t.description;
    d["current_players"] = t.playerCount;
    d["category"] = t.category;
    d["entry_type"] = t.entryType;
    d["play_with_ads"] = t.playWithAds;
    d["sort_order"] = t.sortOrder;
    d["operator"] = t.scoringOperator;
    // Metadata goes out as a string holding JSON text, not as a nested object, so a reader has to
    // parse it a second time.
    d["metadata"] = t.metadata;
    d["rewardlist"] = ordered_json{{"distribution", distribution(t.rewards)}};
    d["ad_plays"] = t.adPlays;
    d["leaderboard_id"] = t.category == 2 ? "" : t.leaderboardId();
    return d;
}

// Runs a query for the rank, while the player count is taken from t and is only as fresh as the
// byId call that produced it.
ordered_json TournamentStore::joined(Database& db, const TournamentRow& t, const EntryRow& e) {
    ordered_json j;
    j["tourney_id"] = t.publicId();
    j["rank"] = rankOf(db, t, e);
    j["curr_players"] = t.playerCount;
    // An entry without a score shows 0 here as well; the rank of 0 is what tells it from a real
    // score of 0.
    j["score"] = e.score.value_or(0);
    j["subscore"] = 0;
    j["curr_entry_count"] = e.plays();
    j["leaderboard_id"] = t.leaderboardId();
    j["join_code"] = t.joinCode;
    return j;
}

}  // namespace tourney
