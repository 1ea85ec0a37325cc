#include "tourney/Migrations.h"

#include "tourney/Database.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace tourney {
namespace {

// One step of the schema: what both stores run (in SQLite's words, see forStore) and what
// only PostgreSQL runs.
struct Step {
    std::string both;
    std::string postgresOnly;
};

const std::vector<Step>& steps() {
    static const std::vector<Step> list = {
        // 1: players, sessions, tournaments, entries, attempts (with the score of each run), duels, wallet.
        {R"SQL(
CREATE TABLE players (
  id INTEGER PRIMARY KEY,
  game_id TEXT NOT NULL,
  game_user_id TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  avatar_group TEXT NOT NULL DEFAULT 'robot',
  avatar_index INTEGER NOT NULL DEFAULT 1,
  avatar_url TEXT NOT NULL DEFAULT '',
  test_user INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (game_id, game_user_id)
);
CREATE TABLE sessions (
  token_hash BLOB PRIMARY KEY,
  refresh_hash BLOB NOT NULL UNIQUE,
  player_id INTEGER NOT NULL REFERENCES players(id),
  expires_at INTEGER NOT NULL,
  refresh_expires_at INTEGER NOT NULL
);
CREATE INDEX sessions_by_player ON sessions(player_id);
CREATE TABLE tournaments (
  id INTEGER PRIMARY KEY,
  template_key TEXT NOT NULL,
  category INTEGER NOT NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  start_time INTEGER NOT NULL,
  end_time INTEGER NOT NULL,
  entry_fee INTEGER NOT NULL,
  currency TEXT NOT NULL,
  max_players INTEGER NOT NULL,
  max_entry INTEGER NOT NULL,
  ad_plays INTEGER NOT NULL,
  entry_type TEXT NOT NULL,
  play_with_ads INTEGER NOT NULL,
  sort_order INTEGER NOT NULL,
  operator INTEGER NOT NULL,
  metadata TEXT NOT NULL,
  rewards TEXT NOT NULL,
  score_header TEXT NOT NULL,
  player_count INTEGER NOT NULL DEFAULT 0,
  join_code TEXT UNIQUE,
  creator_id INTEGER REFERENCES players(id),
  created_at INTEGER NOT NULL
);
CREATE UNIQUE INDEX tournaments_by_template ON tournaments(template_key, start_time) WHERE category <> 3;
CREATE INDEX tournaments_by_end ON tournaments(category, end_time);
CREATE TABLE entries (
  tournament_id INTEGER NOT NULL REFERENCES tournaments(id),
  player_id INTEGER NOT NULL REFERENCES players(id),
  joined_at INTEGER NOT NULL,
  free_used INTEGER NOT NULL DEFAULT 0,
  adv_used INTEGER NOT NULL DEFAULT 0,
  score INTEGER,
  display_score TEXT NOT NULL DEFAULT '',
  score_seq INTEGER NOT NULL DEFAULT 0,
  entry_count INTEGER NOT NULL DEFAULT 0,
  claimed_at INTEGER,
  claimed_key TEXT,
  claimed_value INTEGER,
  PRIMARY KEY (tournament_id, player_id)
);
CREATE INDEX entries_by_score ON entries(tournament_id, score, score_seq);
CREATE INDEX entries_by_player ON entries(player_id, tournament_id);
CREATE TABLE attempts (
  id INTEGER PRIMARY KEY,
  tournament_id INTEGER NOT NULL REFERENCES tournaments(id),
  player_id INTEGER NOT NULL REFERENCES players(id),
  kind TEXT NOT NULL,
  opened_at INTEGER NOT NULL,
  score_seq INTEGER,
  score INTEGER,
  display_score TEXT,
  scored_at INTEGER
);
CREATE INDEX attempts_open ON attempts(tournament_id, player_id) WHERE score_seq IS NULL;
CREATE TABLE duel_runs (
  id INTEGER PRIMARY KEY,
  template_key TEXT NOT NULL,
  player_id INTEGER NOT NULL REFERENCES players(id),
  score INTEGER NOT NULL,
  display_score TEXT NOT NULL,
  duration_ms INTEGER NOT NULL,
  replay TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX duel_runs_by_template ON duel_runs(template_key, created_at);
CREATE TABLE duel_matches (
  id INTEGER PRIMARY KEY,
  tournament_id INTEGER NOT NULL REFERENCES tournaments(id),
  player_id INTEGER NOT NULL REFERENCES players(id),
  opponent_run_id INTEGER REFERENCES duel_runs(id),
  opponent_player_id INTEGER REFERENCES players(id),
  opponent_score INTEGER NOT NULL,
  opponent_display TEXT NOT NULL,
  opponent_duration_ms INTEGER NOT NULL,
  opened_at INTEGER NOT NULL,
  submitted_at INTEGER,
  score INTEGER,
  display_score TEXT,
  result TEXT,
  prize_key TEXT,
  prize_value INTEGER
);
CREATE INDEX duel_matches_by_player ON duel_matches(player_id, submitted_at);
CREATE TABLE wallet (
  player_id INTEGER NOT NULL REFERENCES players(id),
  currency TEXT NOT NULL,
  amount INTEGER NOT NULL,
  PRIMARY KEY (player_id, currency)
);
)SQL",
         ""},
        // 2: the sequence that orders accepted scores, shared by every instance on PostgreSQL
        // (SQLite has one writer, which counts by itself).
        {"", "CREATE SEQUENCE score_seq"},
        // 3: a player's duel matches by when they opened, so that joining a duel counts the
        // matches of the last hour and of the instance, not the player's whole history.
        {"CREATE INDEX duel_matches_by_player_opened ON duel_matches(player_id, opened_at)", ""},
    };
    return list;
}

// The schema is written once, in SQLite's words; PostgreSQL gets 64-bit integers, identity
// keys and BYTEA for the same columns.
// `text` with every whole word (or words) `from` replaced by `to`.
std::string replaceWords(const std::string& text, const std::string& from, const std::string& to) {
    auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::string out;
    std::size_t i = 0;
    for (std::size_t at; (at = text.find(from, i)) != std::string::npos; i = at + from.size()) {
        const bool whole = (at == 0 || !wordChar(text[at - 1])) &&
                           (at + from.size() == text.size() || !wordChar(text[at + from.size()]));
        out.append(text, i, at - i);
        out += whole ? to : from;
    }
    return out + text.substr(i);
}

std::string forStore(const std::string& sql, Database::Kind kind) {
    if (kind == Database::Kind::Sqlite) return sql;
    std::string out =
        replaceWords(sql, "id INTEGER PRIMARY KEY", "id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    out = replaceWords(out, "INTEGER", "BIGINT");
    return replaceWords(out, "BLOB", "BYTEA");
}

}  // namespace

int Migrations::latestVersion() {
    return static_cast<int>(steps().size());
}

void Migrations::apply(Database& db) {
    for (bool done = false; !done;) {
        done = db.write([&](Database& d) {
            d.lockSchema();
            const int current = d.schemaVersion();
            if (current > latestVersion())
                throw std::runtime_error("database schema version " + std::to_string(current) +
                                         " is newer than this service (" + std::to_string(latestVersion()) +
                                         ")");
            if (current == latestVersion()) return true;
            const Step& step = steps()[static_cast<std::size_t>(current)];
            if (!step.both.empty()) d.exec(forStore(step.both, d.kind()));
            if (!step.postgresOnly.empty() && d.kind() == Database::Kind::Postgres) d.exec(step.postgresOnly);
            d.setSchemaVersion(current + 1);
            return false;
        });
    }
}

}  // namespace tourney
