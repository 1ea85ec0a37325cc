/*
 * Turns the JSON configuration into a checked Config. The shipped config.json is read first, an
 * optional user file is laid over it, and only the combined document is converted, section by
 * section. Small typed readers fetch each value: a missing key takes its default, while a wrong
 * type or range throws an error naming the place. The first problem ends loading, so a caller gets
 * a complete Config or an exception.
 */
#include "tourney/Config.h"

#include "tourney/UtcTime.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#ifndef TOURNEY_SOURCE_ASSETS_DIR
// The build may define this directory; otherwise it is empty. It is the last resort of
// defaultAssetsDir.
#define TOURNEY_SOURCE_ASSETS_DIR ""
#endif

namespace tourney {
namespace {

using nlohmann::json;

// Being noreturn, it lets the readers below go on after a failed check without a return of their
// own. A message reads like: config: limits: "failure_limit" must be an integer.
[[noreturn]] void bad(const std::string& where, const std::string& what) {
    throw std::runtime_error("config: " + where + ": " + what);
}

// The default stands in for a missing key only. A key that is present with null or a number is an
// error, so a mistyped setting does not quietly fall back.
std::string str(const json& o, const std::string& key, const std::string& where, const std::string& def,
                bool required = false) {
    if (!o.contains(key)) {
        if (required) bad(where, "missing \"" + key + "\"");
        return def;
    }
    if (!o[key].is_string()) bad(where, "\"" + key + "\" must be text");
    return o[key].get<std::string>();
}

// Bounds are inclusive and apply to values from the file; the default is returned as it is. A
// number written as 5.0 is refused because JSON parsing makes it a float. Callers that cast the
// result to int pass upper bounds that fit one.
std::int64_t num(const json& o, const std::string& key, const std::string& where, std::int64_t def,
                 std::int64_t lo, std::int64_t hi) {
    if (!o.contains(key)) return def;
    if (!o[key].is_number_integer()) bad(where, "\"" + key + "\" must be an integer");
    const auto v = o[key].get<std::int64_t>();
    if (v < lo || v > hi)
        bad(where, "\"" + key + "\" must be within " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
}

bool flag(const json& o, const std::string& key, const std::string& where, bool def) {
    if (!o.contains(key)) return def;
    if (!o[key].is_boolean()) bad(where, "\"" + key + "\" must be true or false");
    return o[key].get<bool>();
}

std::map<std::string, std::string> stringMap(const json& o, const std::string& key,
                                             const std::string& where) {
    std::map<std::string, std::string> out;
    if (!o.contains(key)) return out;
    if (!o[key].is_object()) bad(where, "\"" + key + "\" must be an object of texts");
    // Every entry must be text; a number or a nested object stops loading and is named by its key.
    for (auto it = o[key].begin(); it != o[key].end(); ++it) {
        if (!it.value().is_string()) bad(where, "\"" + key + "\"." + it.key() + " must be text");
        out[it.key()] = it.value().get<std::string>();
    }
    return out;
}

// Reads prize tiers as inclusive rank ranges in rising order. Ranks 1-1 and then 2-5 pass; a next
// tier starting at 5 fails, since 5 is not above the last end. Gaps are allowed, so ranks 7-10 may
// follow 2-5. No "rewards" key gives an empty list.
std::vector<RewardTier> rewardTiers(const json& o, const std::string& where) {
    std::vector<RewardTier> out;
    if (!o.contains("rewards")) return out;
    if (!o["rewards"].is_array()) bad(where, "\"rewards\" must be a list");
    int lastEnd = 0;
    for (const auto& r : o["rewards"]) {
        const std::string w = where + ".rewards";
        if (!r.is_object()) bad(w, "each tier must be an object");
        RewardTier t;
        // A missing start means rank 1, so only the first tier can leave it out: any later one
        // would overlap.
        t.start = static_cast<int>(num(r, "start", w, 1, 1, 1000000));
        // Without an end the tier covers the single rank it starts at. The start is also the lower
        // bound, so a range cannot run backwards.
        t.end = static_cast<int>(num(r, "end", w, t.start, t.start, 1000000));
        if (t.start <= lastEnd) bad(w, "tiers must be in rank order and must not overlap");
        lastEnd = t.end;
        // A tier may carry either prize, both or none. The virtual one must name its key, the
        // ingame one need not.
        if (r.contains("virtual")) {
            t.virtualKey = str(r["virtual"], "key", w + ".virtual", "", true);
            t.virtualValue = num(r["virtual"], "value", w + ".virtual", 0, 0, 1000000000);
        }
        if (r.contains("ingame")) {
            t.ingameKey = str(r["ingame"], "key", w + ".ingame", "");
            t.ingameValue = num(r["ingame"], "value", w + ".ingame", 0, 0, 1000000000);
        }
        out.push_back(t);
    }
    return out;
}

// Reads one tournament (category 1) or duel (category 2). The order matters: the key is needed for
// the later error texts, the period bounds the duration, and the fee decides the default entry
// type.
TournamentTemplate parseTemplate(const json& o, int category, const std::string& where) {
    if (!o.is_object()) bad(where, "must be an object");
    TournamentTemplate t;
    t.category = category;
    t.key = str(o, "key", where, "", true);
    if (t.key.empty() || t.key.size() > 64) bad(where, "\"key\" must be 1-64 characters");
    // From here on errors name the template by its key as well as its list.
    const std::string w = where + " \"" + t.key + "\"";
    t.name = str(o, "name", w, t.key);
    t.description = str(o, "description", w, "");
    const std::string anchor = str(o, "anchor", w, "2026-01-01T00:00:00Z");
    // The default anchor goes through the same parser as one from the file.
    const auto a = UtcTime::parse(anchor);
    if (!a) bad(w, "\"anchor\" must be a UTC time YYYY-MM-DDTHH:MM:SSZ");
    t.anchor = *a;
    // Hours in the file become seconds here: 24 gives 86400. The longest period is 8784 hours, or
    // 366 days.
    t.periodSeconds = num(o, "period_hours", w, 24, 1, 24 * 366) * 3600;
    // A missing duration fills the whole period, and a given one cannot exceed it, so one run ends
    // no later than the next begins. A period of 24 hours with a duration of 2 gives 7200 seconds.
    t.durationSeconds = num(o, "duration_hours", w, t.periodSeconds / 3600, 1, t.periodSeconds / 3600) * 3600;
    t.entryFee = num(o, "entry_fee", w, 0, 0, 1000000000);
    t.currency = str(o, "currency", w, "");
    t.maxPlayers = static_cast<int>(num(o, "max_players", w, 1000, 1, 10000000));
    // Duels: matches per player and instance (0: unlimited, which the operator must say).
    t.maxEntry = static_cast<int>(num(o, "max_entry_count", w, category == 2 ? 20 : 5, 0, 1000000000));
    t.adPlays = static_cast<int>(num(o, "ad_plays", w, 0, 0, 1000000000));
    // The fee picks the type when none is written: an entry_fee of 100 alone means "paid", and the
    // check below then also asks for a currency.
    t.entryType = str(o, "entry_type", w, t.entryFee > 0 ? "paid" : "free");
    if (t.entryType != "free" && t.entryType != "paid" && t.entryType != "adv")
        bad(w, "\"entry_type\" must be \"free\", \"paid\" or \"adv\"");
    if (t.entryType == "paid" && (t.entryFee <= 0 || t.currency.empty()))
        bad(w, "a \"paid\" entry needs \"entry_fee\" > 0 and a \"currency\"");
    t.sortOrder = static_cast<int>(num(o, "sort_order", w, 0, 0, 1));
    t.scoringOperator = static_cast<int>(num(o, "operator", w, 1, 1, 3));
    t.metadata = stringMap(o, "metadata", w);
    t.rewards = rewardTiers(o, w);
    t.scoreHeader = str(o, "score_header", w, "");
    if (category == 2) {
        // Tournaments may go without rewards, duels may not.
        if (t.rewards.empty()) bad(w, "a duel needs a prize tier in \"rewards\"");
        // The service charges no entry fees, so a duel pays its prize only when told to.
        t.prizeWithoutFee = flag(o, "prize_without_fee", w, false);
        // Without a "reference" object the struct keeps its own defaults; with one, each field it
        // leaves out takes the default given here.
        if (o.contains("reference")) {
            const auto& r = o["reference"];
            const std::string rw = w + ".reference";
            t.reference.name = str(r, "name", rw, "Rival");
            t.reference.score = num(r, "score", rw, 0, 0, 2147483647);
            t.reference.displayScore = str(r, "display_score", rw, "");
            t.reference.durationMs = num(r, "duration_ms", rw, 60000, 0, 86400000);
        }
    }
    return t;
}

}  // namespace

// Lays overlay over base, key by key. Objects on both sides are merged recursively: limits
// {"failure_limit": 5, "duel_recent_runs": 50} under {"failure_limit": 9} becomes 9 and 50.
// Anything else is replaced whole, so a user's "games" list takes the place of the shipped one
// instead of adding to it, and a null overwrites the value rather than removing the key.
json Config::merge(const json& base, const json& overlay) {
    if (!base.is_object() || !overlay.is_object()) return overlay;
    json out = base;
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        if (out.contains(it.key()) && out[it.key()].is_object() && it.value().is_object())
            out[it.key()] = merge(out[it.key()], it.value());
        else
            out[it.key()] = it.value();
    }
    return out;
}

// Only parse errors are caught and given the path; the error for a document that is not an object
// already names it and passes through.
json Config::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("config: cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        json j = json::parse(ss.str());
        if (!j.is_object()) throw std::runtime_error("config: " + path + " must hold a JSON object");
        return j;
    } catch (const json::parse_error& e) {
        throw std::runtime_error("config: " + path + " is not valid JSON: " + e.what());
    }
}

// Converts a merged document. Sections that are absent keep the defaults of their structs, and
// keys that no reader asks for are ignored.
Config Config::fromJson(const json& j) {
    if (!j.is_object()) bad("top level", "must be an object");
    Config c;
    if (j.contains("games")) {
        if (!j["games"].is_array()) bad("games", "must be a list");
        std::set<std::string> seen;
        for (const auto& g : j["games"]) {
            if (!g.is_object()) bad("games", "each game must be an object");
            GameCredentials gc{str(g, "id", "games", "", true), str(g, "app_secret", "games", "", true)};
            if (gc.id.empty()) bad("games", "\"id\" must not be empty");
            // The length is counted in bytes.
            if (gc.appSecret.size() < 16)
                bad("games \"" + gc.id + "\"", "\"app_secret\" needs 16 characters or more");
            // An id must be unique because callers identify a game by it alone; insert() reports
            // false for a repeat.
            if (!seen.insert(gc.id).second) bad("games", "game \"" + gc.id + "\" is listed twice");
            c.games.push_back(gc);
        }
    }
    if (j.contains("currencies")) {
        if (!j["currencies"].is_array()) bad("currencies", "must be a list");
        for (const auto& cur : j["currencies"]) {
            if (!cur.is_object()) bad("currencies", "each currency must be an object");
            Currency x{str(cur, "key", "currencies", "", true), ""};
            // A currency without a name is shown by its key.
            x.name = str(cur, "name", "currencies", x.key);
            c.currencies.push_back(x);
        }
    }
    // One set serves both lists, so a duel cannot reuse the key of a tournament.
    std::set<std::string> keys;
    auto templates = [&](const char* field, int category, std::vector<TournamentTemplate>& out) {
        if (!j.contains(field)) return;
        if (!j[field].is_array()) bad(field, "must be a list");
        for (const auto& t : j[field]) {
            // Parsed before the repeat check, because the check needs the key that parseTemplate
            // has read.
            out.push_back(parseTemplate(t, category, field));
            if (!keys.insert(out.back().key).second)
                bad(field, "key \"" + out.back().key + "\" is used twice");
        }
    };
    templates("tournaments", 1, c.tournaments);
    templates("duels", 2, c.duels);
    if (j.contains("friendly")) {
        const auto& f = j["friendly"];
        if (!f.is_object()) bad("friendly", "must be an object");
        auto& s = c.friendly;
        // Each field passes its current value as the default, so a partial "friendly" section
        // changes only what it names.
        s.maxNameLength = static_cast<int>(num(f, "max_name_length", "friendly", s.maxNameLength, 1, 64));
        s.minAttempts = static_cast<int>(num(f, "min_attempts", "friendly", s.minAttempts, 1, 1000));
        // The minimum is read first because it is the lower bound for a maximum in the file:
        // min_attempts 5 with max_attempts 3 is refused. The hours below work the same way.
        s.maxAttempts =
            static_cast<int>(num(f, "max_attempts", "friendly", s.maxAttempts, s.minAttempts, 1000));
        s.minDurationHours =
            static_cast<int>(num(f, "min_duration_hours", "friendly", s.minDurationHours, 1, 8784));
        s.maxDurationHours = static_cast<int>(
            num(f, "max_duration_hours", "friendly", s.maxDurationHours, s.minDurationHours, 8784));
        s.maxPlayers = static_cast<int>(num(f, "max_players", "friendly", s.maxPlayers, 2, 100000));
        s.maxActivePerPlayer =
            static_cast<int>(num(f, "max_active_per_player", "friendly", s.maxActivePerPlayer, 1, 1000));
        s.codeLength = static_cast<int>(num(f, "code_length", "friendly", s.codeLength, 4, 16));
        if (f.contains("races")) {
            if (!f["races"].is_array()) bad("friendly.races", "must be a list");
            for (const auto& r : f["races"]) {
                if (!r.is_object()) bad("friendly.races", "each race must be an object");
                FriendlyRace fr;
                fr.metadata = stringMap(r, "metadata", "friendly.races");
                fr.sortOrder = static_cast<int>(num(r, "sort_order", "friendly.races", 0, 0, 1));
                fr.scoringOperator = static_cast<int>(num(r, "operator", "friendly.races", 1, 1, 3));
                fr.scoreHeader = str(r, "score_header", "friendly.races", "");
                s.races.push_back(fr);
            }
        }
    }
    // Runs whether or not there is a "friendly" section, so the list of races holds at least one
    // entry afterwards.
    if (c.friendly.races.empty()) c.friendly.races.push_back(FriendlyRace{{{"Race", "RaceOne"}}, 1, 1, ""});
    if (j.contains("limits")) {
        const auto& l = j["limits"];
        auto& s = c.limits;
        s.leaderboardSize =
            static_cast<int>(num(l, "leaderboard_size", "limits", s.leaderboardSize, 1, 10000));
        s.submitGraceSeconds = num(l, "submit_grace_seconds", "limits", s.submitGraceSeconds, 0, 86400);
        s.replayMaxSamples =
            static_cast<int>(num(l, "replay_max_samples", "limits", s.replayMaxSamples, 1, 100000));
        s.replayMaxDurationMs =
            num(l, "replay_max_duration_ms", "limits", s.replayMaxDurationMs, 1, 86400000);
        s.duelMatchTtlSeconds =
            num(l, "duel_match_ttl_seconds", "limits", s.duelMatchTtlSeconds, 60, 7 * 86400);
        s.duelMaxDelaySeconds =
            static_cast<int>(num(l, "duel_max_delay_seconds", "limits", s.duelMaxDelaySeconds, 0, 3600));
        s.duelRecentRuns = static_cast<int>(num(l, "duel_recent_runs", "limits", s.duelRecentRuns, 1, 10000));
        // The file gives days and the field holds seconds: 30 becomes 2592000. The default is
        // divided into days first, so that it passes through the same multiplication.
        s.completedHistorySeconds =
            num(l, "completed_history_days", "limits", s.completedHistorySeconds / 86400, 1, 3650) * 86400;
        s.duelMatchesPerHour =
            static_cast<int>(num(l, "duel_matches_per_hour", "limits", s.duelMatchesPerHour, 0, 1000000));
        s.failureLimit = static_cast<int>(num(l, "failure_limit", "limits", s.failureLimit, 1, 1000000));
        s.rankCountInWrite =
            static_cast<int>(num(l, "rank_count_in_write", "limits", s.rankCountInWrite, 0, 1000000));
        s.failureWindowSeconds =
            static_cast<int>(num(l, "failure_window_seconds", "limits", s.failureWindowSeconds, 1, 86400));
    }
    if (j.contains("session")) {
        const auto& s = j["session"];
        c.session.tokenTtlSeconds =
            num(s, "token_ttl_seconds", "session", c.session.tokenTtlSeconds, 60, 365LL * 86400);
        c.session.refreshTtlSeconds =
            num(s, "refresh_ttl_seconds", "session", c.session.refreshTtlSeconds, 60, 3650LL * 86400);
    }
    return c;
}

// Picks the assets directory: the environment variable when it is set and not empty, then places
// near the executable, then the directory built in. The variable is returned without looking for a
// config.json there.
std::string Config::defaultAssetsDir(const std::string& executablePath) {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("TOURNEY_ASSETS_DIR"); env && *env) return env;
    std::error_code ec;
    // With no path given, the Linux link to the running program is read. A failure sets ec and
    // leaves the path empty, which skips the search instead of throwing.
    fs::path exe = executablePath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(executablePath);
    if (!exe.empty()) {
        const fs::path dir = fs::absolute(exe, ec).parent_path();
        // The first folder that holds a config.json wins. For /opt/tourney/bin/server the first
        // try is /opt/tourney/assets/server, once the ".." is resolved.
        for (const fs::path& candidate :
             {dir / "../assets/server", dir / "assets/server", dir / "../share/tourney-server"})
            if (fs::exists(candidate / "config.json", ec))
                return fs::weakly_canonical(candidate, ec).string();
    }
    return TOURNEY_SOURCE_ASSETS_DIR;
}

// The shipped file must exist, while an empty userFile means no overlay. Checking happens after
// the merge, so a user file may give just the few settings it changes.
Config Config::load(const std::string& assetsDir, const std::string& userFile) {
    json merged = readFile((std::filesystem::path(assetsDir) / "config.json").string());
    if (!userFile.empty()) merged = merge(merged, readFile(userFile));
    return fromJson(merged);
}

}  // namespace tourney
