// The tournament service in-process, measured side by side in one run:
//   - /healthcheck and score submissions per second from 8 and 64 kept-alive clients, with
//     the 99th percentile latency of each (p99_ms, averaged over the client threads), on the
//     SQLite store and, where the PostgreSQL server binaries are installed, on a PostgreSQL
//     database of a throw-away cluster;
//   - the time a new client waits for a sign-in and a reply while 5,000 idle connections are
//     held open, and the memory those connections cost;
//   - the size the SQLite write-ahead log reached during the submissions (wal_mib);
//   - score submissions from 8 clients far down a leaderboard of 50,000 players, with every
//     rank counted inside the write (the writer's former way) and with the default limit;
//   - the ceiling of the SQLite store: a submission's statements run straight on the file,
//     without HTTP or the service's code, as many per transaction as the writer gathers.

#include "PostgresCluster.h"
#include "tourney/Config.h"
#include "tourney/Server.h"
#include "tourney/SqliteWalBuffer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
// addPlayers writes this id as a literal in its SQL, so the two must change together or the
// filled-in players land under another game.
constexpr const char* kGame = "bench-game";
constexpr const char* kSecret = "bench-secret-0123456789abcdef";

// One in-process server with a temporary directory and a database of its own. The constructor
// returns with the server started, so several instances can live side by side in one run.
struct Service {
    std::string dir;
    std::string db;
    std::FILE* log = nullptr;
    std::unique_ptr<tourney::Server> server;

    // Throws when no PostgreSQL cluster can be had; service() turns that into a skipped benchmark.
    // The entries of limits are laid over those of the configuration file.
    explicit Service(bool postgres, const json& limits = json::object()) {
        char tmpl[] = "/tmp/tourney-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        db = dir + "/bench.db";
        if (postgres) {
            std::string why;
            auto* cluster = tourney::test::PostgresCluster::shared(why);
            if (!cluster) throw std::runtime_error(why);
            db = cluster->createDatabase();
        }
        json base = tourney::Config::readFile(std::string(TOURNEY_BENCH_ASSETS_DIR) + "/config.json");
        // The list is replaced, not extended, so the game the clients sign in to is the one
        // configured here.
        base["games"] = json::array({json{{"id", kGame}, {"app_secret", kSecret}}});
        // update() overwrites the named keys and keeps the rest: {"rank_count_in_write": 256}
        // changes that one limit and leaves the others as the file has them.
        base["limits"].update(limits);
        // The player and entry maxima lie far above what the benchmarks use, such as 50,000 filler
        // players or 2,000 plays per client, so a run does not end at a tournament limit.
        base["tournaments"] = json::array({json{
            {"key", "bench"},
            {"name", "Bench"},
            {"max_players", 1000000},
            {"max_entry_count", 1000000000},
            {"operator", 1},
            {"sort_order", 0},
            {"metadata", {{"Race", "DriftOne"}}},
            {"rewards", json::parse(R"([{"start":1,"end":10,"virtual":{"key":"key_gems","value":5}}])")}}});
        tourney::ServerOptions o;
        o.dbPath = db;
        o.config = tourney::Config::fromJson(base);
        log = std::fopen("/dev/null", "w");  // the request log is written, to a sink
        o.log = log;
        o.threads = 32;  // as tourney-server runs
        o.dbConnections = 16;
        o.keepFreedMemory = true;
        o.limits.maxConnectionsPerAddress = 0;
        server = std::make_unique<tourney::Server>(std::move(o));
        // Port 0 lets the system pick a free port, which keeps services that live at the same time
        // from colliding; clients ask port() for the result.
        server->start("127.0.0.1", 0);
    }
    // The server is stopped first because it has been given the log file and works on the database
    // in dir. Removal takes an error_code so that a leftover file cannot throw out of the
    // destructor.
    ~Service() {
        server->stop();
        if (log) std::fclose(log);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Size of the log SQLite keeps beside the database file. A file that does not exist counts as
    // 0 instead of throwing.
    std::int64_t walBytes() const {
        std::error_code ec;
        const auto n = std::filesystem::file_size(db + "-wal", ec);
        return ec ? 0 : static_cast<std::int64_t>(n);
    }
};

// Hands the client threads of a benchmark, and later benchmarks, the same service per store. The
// lock is held through construction, so of 64 threads arriving together one builds it and the
// others wait. Returns null with the reason in why when the store cannot be started.
Service* service(bool postgres, std::string& why) {
    static std::mutex mutex;
    static std::map<bool, std::unique_ptr<Service>> services;
    // A failed start is remembered, so the remaining threads and runs skip at once with the same
    // message instead of trying again.
    static std::map<bool, std::string> failures;
    std::lock_guard<std::mutex> lock(mutex);
    if (failures.count(postgres)) {
        why = failures[postgres];
        return nullptr;
    }
    auto& s = services[postgres];
    // s refers to the map's slot; if the constructor throws, the slot stays null and the failure
    // recorded below answers later calls.
    if (!s) try {
            s = std::make_unique<Service>(postgres);
        } catch (const std::exception& e) {
            failures[postgres] = why = e.what();
            return nullptr;
        }
    return s.get();
}

// One client connection with the headers of its signed-in user. Each benchmark thread makes its
// own, so the connection and headers need no lock.
struct Client {
    httplib::Client http;
    httplib::Headers headers;
    explicit Client(int port) : http("127.0.0.1", port) {
        http.set_keep_alive(true);
        // Without this, small writes could be held back until earlier ones are acknowledged, and
        // that wait would show up in the latencies.
        http.set_tcp_nodelay(true);
        http.set_read_timeout(30);
    }
    // Must succeed before any other request, because it fills the headers those requests send.
    // Returns false when there is no reply or the status is not 200.
    bool authenticate(const std::string& user) {
        const json body = {{"gameid", kGame},      {"gameuserid", user}, {"username", "racer"},
                           {"appsecret", kSecret}, {"logindata", "{}"},  {"test_user", "false"}};
        auto r = http.Post("/v1/authenticate", body.dump(), "application/json");
        if (!r || r->status != 200) return false;
        const std::string token = json::parse(r->body)["token"];
        // The token serves twice, as the bearer token and as the userid header.
        headers = {{"Authorization", "Bearer " + token},
                   {"userid", token},
                   {"version", "1.0"},
                   {"platform", "Android"}};
        return true;
    }
};

// Makes user names unique across threads and across repeated runs of a benchmark function, which
// meet the same shared service and would otherwise sign in as an existing player.
std::atomic<int> userCounter{0};

// Joins the bench tournament and opens `plays` plays (one per submission, before the clock
// starts); returns its leaderboard id.
std::string joinWithPlays(Client& c, std::int64_t plays) {
    // The tournament id is made by the service, so it is read from the listing; the configuration
    // holds just the key.
    auto list = c.http.Get("/v1/gettournamentdetails", c.headers);
    const std::string id = json::parse(list->body)["tourneylist"][0]["detail"]["tourney_id"];
    auto join =
        c.http.Post("/v1/jointournament/" + id, c.headers, R"({"user_level":""})", "application/json");
    for (std::int64_t i = 0; i < plays; ++i)
        c.http.Post("/v1/playtournament/" + id, c.headers, R"({"buy_type":"free"})", "application/json");
    return json::parse(join->body)["lb_id"];
}

// Sorts the caller's vector in place and takes the element at 0.99 of its length: 2,000 samples
// give index 1980, the 1,981st smallest. An empty vector gives 0.
double p99(std::vector<double>& ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99))];
}

// Milliseconds since t0 on the steady clock, which adjustments of the system time do not move.
double ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Sign-in comes before the loop, where timing begins, so the figures hold the requests alone.
void BM_Healthcheck(benchmark::State& state, bool postgres) {
    std::string why;
    Service* s = service(postgres, why);
    if (!s) return state.SkipWithError(why.c_str());
    Client c(s->server->port());
    if (!c.authenticate("health-" + std::to_string(userCounter++)))
        return state.SkipWithError("sign-in failed");
    std::vector<double> times;
    // Room for 65,536 samples up front keeps reallocation out of the loop until a thread passes
    // that number.
    times.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = c.http.Get("/healthcheck", c.headers);
        times.push_back(ms(t0));
        if (!r || r->status != 200) state.SkipWithError("healthcheck failed");
    }
    state.SetItemsProcessed(state.iterations());
    // Counters are summed over the threads; kAvgThreads divides the sum by their number, giving
    // the mean of the threads' percentiles, not the percentile of the pooled samples.
    state.counters["p99_ms"] = benchmark::Counter(p99(times), benchmark::Counter::kAvgThreads);
}

void BM_SubmitScore(benchmark::State& state, bool postgres) {
    std::string why;
    Service* s = service(postgres, why);
    if (!s) return state.SkipWithError(why.c_str());
    Client c(s->server->port());
    if (!c.authenticate("racer-" + std::to_string(userCounter++)))
        return state.SkipWithError("sign-in failed");
    // max_iterations is the count per thread fixed at registration, 2,000 on SQLite and 1,000 on
    // PostgreSQL, so each thread opens as many plays as it will submit.
    const std::string lb = joinWithPlays(c, state.max_iterations);
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    std::int64_t score = 1000;
    std::int64_t wal = 0;
    for (auto _ : state) {
        // A braced list is evaluated left to right, so the increment in the first pair is done
        // when the second reads score; both carry the same number, 1001 on the first pass.
        const json body = {{"score", std::to_string(++score)},
                           {"displayscore", std::to_string(score)},
                           {"replay_data", nullptr}};
        const auto t0 = std::chrono::steady_clock::now();
        auto r = c.http.Post("/v1/submitscore/" + lb, c.headers, body.dump(), "application/json");
        times.push_back(ms(t0));
        if (!r || r->status != 200) state.SkipWithError("submit failed");
        // One thread samples the file, outside the latency measurement, when the score is a
        // multiple of 256: over 2,000 iterations the scores run from 1001 to 3000, giving 8
        // samples from 1024 to 2816. The largest is kept.
        if (state.thread_index() == 0 && score % 256 == 0) wal = std::max(wal, s->walBytes());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["p99_ms"] = benchmark::Counter(p99(times), benchmark::Counter::kAvgThreads);
    // Set by one thread because plain counters are added up over the threads.
    if (state.thread_index() == 0 && !postgres)
        state.counters["wal_mib"] = static_cast<double>(wal) / (1 << 20);
}

// Statements of a prepared connection, finalized with it.
struct RawConnection {
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;
    explicit RawConnection(const std::string& path) {
        // Opens without the create flag, so the service must have made the file already.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, tourney::walBufferVfsName());
        // The service has the same file open; a lock it holds is waited for up to 5 seconds before
        // a statement fails as busy.
        sqlite3_busy_timeout(db, 5000);
        // Commits do not wait for a disk sync, changed pages stay in memory until the commit, and
        // this connection never checkpoints by itself, so the loop measures statements and log
        // writes.
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA cache_spill=OFF; PRAGMA wal_autocheckpoint=0",
                     nullptr, nullptr, nullptr);
    }
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    ~RawConnection() {
        for (auto* s : statements) sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // The connection owns the returned statement, so callers must not finalize it. Throws with
    // SQLite's message when the SQL does not compile.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        statements.push_back(s);
        return s;
    }
    void exec(const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
};

// Runs a statement to its first result and resets it at once, so it can be bound again and holds
// no read open. Bindings survive the reset, but column values do not, so a caller that needs
// columns has to call sqlite3_step itself.
int step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
}

// Adds `count` players to the bench tournament in one transaction, named `prefix` and a number:
// player i has the score `firstScore + i` (no score when firstScore is 0) and `plays` open plays.
void addPlayers(RawConnection& c, const std::string& prefix, int count, std::int64_t firstScore,
                std::int64_t plays) {
    // The write lock is taken here rather than at the first insert, and a single commit covers
    // even 50,000 players.
    c.exec("BEGIN IMMEDIATE");
    auto* player = c.prepare(
        "INSERT INTO players (game_id, game_user_id, name, created_at, updated_at) "
        "VALUES ('bench-game', ?1, 'racer', 0, 0)");
    // The SELECT finds the tournament, so nothing is inserted unless it exists already.
    // entry_count becomes 1 with a score and 0 without, from the IS NOT NULL test.
    auto* entry = c.prepare(
        "INSERT INTO entries (tournament_id, player_id, joined_at, score, score_seq, entry_count) "
        "SELECT id, ?1, 0, ?2, 0, ?2 IS NOT NULL FROM tournaments WHERE template_key = 'bench'");
    auto* attempt = c.prepare(
        "INSERT INTO attempts (tournament_id, player_id, kind, opened_at) "
        "SELECT id, ?1, 'free', 0 FROM tournaments WHERE template_key = 'bench'");
    for (int i = 0; i < count; ++i) {
        const std::string user = prefix + std::to_string(i);
        sqlite3_bind_text(player, 1, user.c_str(), -1, SQLITE_TRANSIENT);
        step(player);
        // Read before the entry insert, which would replace the last row id with its own.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(c.db);
        sqlite3_bind_int64(entry, 1, id);
        if (firstScore != 0)
            sqlite3_bind_int64(entry, 2, firstScore + i);
        else
            sqlite3_bind_null(entry, 2);
        step(entry);
        sqlite3_bind_int64(attempt, 1, id);
        // The player id stays bound across the resets in step(), so repeating the statement opens
        // one more play each time.
        for (std::int64_t k = 0; k < plays; ++k) step(attempt);
    }
    // These inserts bypass the service, so the stored player count, which the rank query reads, is
    // raised here in the same transaction.
    c.exec("UPDATE tournaments SET player_count = player_count + " + std::to_string(count) +
           " WHERE template_key = 'bench'; COMMIT");
}

// Submissions far down a leaderboard of 50,000 players; range(0) is the ranks counted in the
// write (1,000,000: all of them).
void BM_SubmitFarDownALargeLeaderboard(benchmark::State& state) {
    // Each limit gets its own filled service, kept for later runs. The mutex makes the other
    // threads wait while the first one inserts the players.
    static std::mutex mutex;
    static std::map<std::int64_t, std::unique_ptr<Service>> services;
    Service* s = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto& made = services[state.range(0)];
        if (!made) {
            made = std::make_unique<Service>(false, json{{"rank_count_in_write", state.range(0)}});
            Client warm(made->server->port());  // the bench tournament exists once listed
            if (warm.authenticate("warm")) warm.http.Get("/v1/gettournamentdetails", warm.headers);
            RawConnection filler(made->db);  // all ahead of any score the clients send
            // The scores run from 1,000,000,000 to 1,000,049,999, while a client sends 1001 to
            // 1300. The fillers never submit, so they get no open plays.
            addPlayers(filler, "filler-", 50000, 1'000'000'000, 0);
        }
        s = made.get();
    }
    Client c(s->server->port());
    if (!c.authenticate("far-" + std::to_string(userCounter++))) return state.SkipWithError("sign-in failed");
    const std::string lb = joinWithPlays(c, state.max_iterations);
    std::vector<double> times;
    std::int64_t score = 1000;
    for (auto _ : state) {
        const json body = {{"score", std::to_string(++score)}, {"displayscore", std::to_string(score)}};
        const auto t0 = std::chrono::steady_clock::now();
        auto r = c.http.Post("/v1/submitscore/" + lb, c.headers, body.dump(), "application/json");
        times.push_back(ms(t0));
        if (!r || r->status != 200) state.SkipWithError("submit failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["p99_ms"] = benchmark::Counter(p99(times), benchmark::Counter::kAvgThreads);
}

// What the SQLite store can do at best: the statements of a score submission (the entry read,
// the attempt and entry updates, the rank and player count) run in a loop on one connection
// of the service's file, `range(0)` submissions per transaction (about what the writer gathers
// from 64 clients, and all 64), from 64 players in turn; range(1) = 1 runs the two updates
// only. SQLite writes a file from one connection at a time, so this bounds the submissions
// per second of one service whatever its HTTP side does.
void BM_StoreCeiling(benchmark::State& state) {
    constexpr int kPlayers = 64;
    const auto perTransaction = static_cast<int>(state.range(0));
    const bool updatesOnly = state.range(1) == 1;
    // A private service, not the shared one: the file starts fresh and no client writes to it
    // during the loop.
    Service s(false);
    {
        Client warm(s.server->port());  // the bench tournament exists once listed
        if (warm.authenticate("warm")) warm.http.Get("/v1/gettournamentdetails", warm.headers);
    }
    RawConnection c(s.db);
    // Each submission uses up one open play. 128,000 iterations over 64 players take 2,000 each
    // and 2,001 are opened; the extra one covers a count that does not divide evenly.
    addPlayers(c, "ceiling-", kPlayers, 0, state.max_iterations / kPlayers + 1);
    std::int64_t tournament = 0, firstPlayer = 0, seq = 0;
    {
        // The warm-up user signed in without joining, so the lowest player id among the entries is
        // the first player added above. COALESCE starts the sequence at 0 when no attempt has been
        // scored.
        auto* q = c.prepare(
            "SELECT t.id, MIN(e.player_id), (SELECT COALESCE(MAX(score_seq), 0) FROM attempts) FROM "
            "tournaments t "
            "JOIN entries e ON e.tournament_id = t.id WHERE t.template_key = 'bench'");
        sqlite3_step(q);
        tournament = sqlite3_column_int64(q, 0);
        firstPlayer = sqlite3_column_int64(q, 1);
        seq = sqlite3_column_int64(q, 2);
        sqlite3_reset(q);
    }
    auto* begin = c.prepare("BEGIN IMMEDIATE");
    auto* commit = c.prepare("COMMIT");
    auto* entry = c.prepare(
        "SELECT free_used, adv_used, score, display_score, score_seq, entry_count, claimed_at FROM entries "
        "WHERE tournament_id = ?1 AND player_id = ?2");
    // Picks the player's oldest attempt without a score_seq; setting score_seq closes it, so the
    // next submission moves on to the next one.
    auto* attempt = c.prepare(
        "UPDATE attempts SET score_seq = ?1, score = ?2, display_score = ?3, scored_at = ?4 WHERE id = "
        "(SELECT id "
        "FROM attempts WHERE tournament_id = ?5 AND player_id = ?6 AND score_seq IS NULL ORDER BY id LIMIT "
        "1)");
    auto* update = c.prepare(
        "UPDATE entries SET score = ?1, display_score = ?2, score_seq = ?3, entry_count = ?4 WHERE "
        "tournament_id = "
        "?5 AND player_id = ?6");
    // Counts the entries with a higher score, or the same score reached earlier, and stops at ?4
    // rows so that the cost stays bounded on a long leaderboard.
    auto* rank = c.prepare(
        "SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM entries WHERE tournament_id = ?1 AND score IS NOT NULL "
        "AND "
        "(score > ?2 OR (score = ?2 AND score_seq < ?3)) LIMIT ?4) AS ahead), (SELECT player_count FROM "
        "tournaments WHERE id = ?1)");
    std::int64_t n = 0;
    bool failed = false;
    for (auto _ : state) {
        if (n % perTransaction == 0) step(begin);
        // Players take turns and the score rises by one per round. For n = 130 this is the third
        // player with score 1002 and entry count 3, and two entries are ahead, those that reached
        // 1002 earlier in the round.
        const std::int64_t player = firstPlayer + n % kPlayers;
        const std::int64_t score = 1000 + n / kPlayers;
        const std::string display = std::to_string(score);
        ++seq;
        if (!updatesOnly) {
            sqlite3_bind_int64(entry, 1, tournament);
            sqlite3_bind_int64(entry, 2, player);
            failed |= step(entry) != SQLITE_ROW;
        }
        sqlite3_bind_int64(attempt, 1, seq);
        sqlite3_bind_int64(attempt, 2, score);
        // SQLite has to copy the text, because the binding outlives display, which ends with the
        // iteration.
        sqlite3_bind_text(attempt, 3, display.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(attempt, 4, 0);
        sqlite3_bind_int64(attempt, 5, tournament);
        sqlite3_bind_int64(attempt, 6, player);
        // An update that matches no row also ends in SQLITE_DONE, so the change count is what
        // reveals a player without an open play.
        failed |= step(attempt) != SQLITE_DONE || sqlite3_changes(c.db) != 1;
        sqlite3_bind_int64(update, 1, score);
        sqlite3_bind_text(update, 2, display.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 3, seq);
        sqlite3_bind_int64(update, 4, n / kPlayers + 1);
        sqlite3_bind_int64(update, 5, tournament);
        sqlite3_bind_int64(update, 6, player);
        failed |= step(update) != SQLITE_DONE;
        if (!updatesOnly) {
            sqlite3_bind_int64(rank, 1, tournament);
            sqlite3_bind_int64(rank, 2, score);
            sqlite3_bind_int64(rank, 3, seq);
            sqlite3_bind_int64(rank, 4, 257);
            failed |= step(rank) != SQLITE_ROW;
        }
        if (++n % perTransaction == 0) failed |= step(commit) != SQLITE_DONE;
    }
    // Closes a transaction the loop left partly filled: 128,000 submissions in groups of 15 leave
    // 5 over, while groups of 64 come out even.
    if (n % perTransaction != 0) step(commit);
    // Failures are gathered in one flag and reported here, which keeps the loop free of error
    // branches.
    if (failed) state.SkipWithError("a statement failed");
    state.SetItemsProcessed(state.iterations());
}

// The second field of statm is the resident set in pages; 25,600 pages of 4,096 bytes make 100
// MiB. The server runs in this process, so its memory is included.
double residentMiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// A new client signs in and asks once while `range(0)` idle connections are held open.
void BM_NewClientBesideIdleSockets(benchmark::State& state) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit to the hard one, as far as a process may go without privileges.
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    const auto idle = static_cast<int>(state.range(0));
    // Both ends of a connection live in this process, so each takes two descriptors: 5,000 idle
    // ones need 10,000, plus 200 for everything else.
    if (static_cast<long>(files.rlim_cur) < 2 * idle + 200)
        return state.SkipWithError("too few file descriptors");
    std::string why;
    Service* s = service(false, why);
    if (!s) return state.SkipWithError(why.c_str());
    const double before = residentMiB();
    std::vector<int> fds;
    for (int i = 0; i < idle; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(s->server->port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            fds.push_back(fd);
        else
            ::close(fd);
    }
    while (s->server->connections() < static_cast<int>(fds.size())) ::usleep(1000);
    // Taken once the server reports at least as many connections as were opened, since connect()
    // can succeed before the server has accepted.
    const double held = residentMiB() - before;
    std::vector<double> times;
    for (auto _ : state) {
        // The clock starts before the client exists, so connecting, signing in and the first reply
        // all count.
        const auto t0 = std::chrono::steady_clock::now();
        Client c(s->server->port());
        if (!c.authenticate("fresh-" + std::to_string(userCounter++))) state.SkipWithError("sign-in failed");
        auto r = c.http.Get("/healthcheck", c.headers);
        if (!r || r->status != 200) state.SkipWithError("healthcheck failed");
        times.push_back(ms(t0));
    }
    state.counters["idle_sockets"] = static_cast<double>(fds.size());
    state.counters["p99_ms"] = p99(times);
    // MiB to KiB per connection that was really opened: growth of 100 MiB over 5,000 sockets gives
    // 20.48.
    state.counters["kib_per_idle_socket"] = fds.empty() ? 0 : held * 1024 / static_cast<double>(fds.size());
    for (int fd : fds) ::close(fd);
}

// The single iteration exists because a benchmark must run its loop; the reported value is read
// after it.
void BM_ResidentMemory(benchmark::State& state) {
    std::string why;
    if (!service(false, why)) return state.SkipWithError(why.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(residentMiB());
    state.counters["rss_mib"] = residentMiB();
}

BENCHMARK_CAPTURE(BM_Healthcheck, sqlite, false)->Threads(8)->Threads(64)->UseRealTime()->MinTime(2.0);
// Submissions use a fixed iteration count instead of a minimum time, because the plays must be
// opened before the clock starts. Real time is used since the clients mostly wait for the server's
// threads.
BENCHMARK_CAPTURE(BM_SubmitScore, sqlite, false)->Threads(8)->Threads(64)->UseRealTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_Healthcheck, postgresql, true)->Threads(8)->Threads(64)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SubmitScore, postgresql, true)->Threads(8)->Threads(64)->UseRealTime()->Iterations(1000);
BENCHMARK(BM_SubmitFarDownALargeLeaderboard)
    ->Arg(1000000)
    ->Arg(256)
    ->Threads(8)
    ->UseRealTime()
    ->Iterations(300);
BENCHMARK(BM_StoreCeiling)
    ->ArgNames({"per_transaction", "updates_only"})
    ->Args({15, 0})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Iterations(128000)
    ->UseRealTime();
BENCHMARK(BM_NewClientBesideIdleSockets)->Arg(5000)->Iterations(200)->UseRealTime();
// Benchmarks run in the order they are registered, so staying last makes this report the process
// after the others have done their work.
BENCHMARK(BM_ResidentMemory)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
