// A prefs write (memory cache + write-through to the SQLite file) against the bare prepared
// UPSERT it is built on, on the same kind of file (WAL, synchronous=NORMAL), and a prefs read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"

namespace {

// Owns a fresh directory, so a benchmark starts without an existing database. Declare it before
// opening the store, because its destructor deletes the files.
struct TempFile {
    std::filesystem::path dir;
    TempFile() {
        std::string templ = (std::filesystem::temp_directory_path() / "rally-prefs-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the buffer it is given, so templ holds the real
        // directory name once the call succeeds.
        if (mkdtemp(templ.data())) dir = templ;
    }
    ~TempFile() {
        std::error_code ec;
        // Also takes the -wal and -shm files SQLite may keep beside the database. The error_code
        // overload reports failure in ec instead of throwing from a destructor.
        std::filesystem::remove_all(dir, ec);
    }
    std::string path() const { return (dir / "prefs.sqlite").string(); }
};

// The game's keys: a few dozen, written over and over.
std::vector<std::string> keys() {
    std::vector<std::string> k;
    // Gives 8 * 5 = 40 distinct keys, car0skin0 to car7skin4.
    for (int car = 0; car < 8; ++car)
        for (int skin = 0; skin < 5; ++skin)
            k.push_back("car" + std::to_string(car) + "skin" + std::to_string(skin));
    return k;
}

void BM_BareSqliteUpsert(benchmark::State& state) {
    TempFile tmp;
    sqlite3* db = nullptr;
    sqlite3_open_v2(tmp.path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // In WAL mode NORMAL syncs at checkpoints rather than on every commit, so a typical upsert
    // here does not wait for the disk.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* up = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &up, nullptr);
    const auto k = keys();
    int i = 0;
    for (auto _ : state) {
        // The keys cycle: passes 0 to 39 insert rows, then pass 40 returns to car0skin0 and takes
        // the DO UPDATE branch with value 40.
        const std::string& key = k[static_cast<size_t>(i) % k.size()];
        // SQLITE_STATIC makes SQLite use the caller's bytes without copying them; k stays
        // unchanged until the loop ends, so the pointer remains valid.
        sqlite3_bind_text(up, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(up, 2, i);
        if (sqlite3_step(up) != SQLITE_DONE) state.SkipWithError("upsert failed");
        // A stepped statement must be reset before it can be bound again.
        sqlite3_reset(up);
        ++i;
    }
    // Finalize comes first: sqlite3_close returns SQLITE_BUSY while a prepared statement is still
    // open.
    sqlite3_finalize(up);
    sqlite3_close(db);
}

void BM_PrefsSetInt(benchmark::State& state) {
    TempFile tmp;
    if (!engine::PlayerPrefs::UseFile(tmp.path())) state.SkipWithError("no store");
    const auto k = keys();
    int i = 0;
    for (auto _ : state) {
        engine::PlayerPrefs::SetInt(k[static_cast<size_t>(i) % k.size()], i);
        ++i;
    }
    // Checked once after the loop, so that looking for refused writes adds nothing to the measured
    // time.
    if (engine::PlayerPrefs::unsavedCount() != 0) state.SkipWithError("writes refused");
    // The prefs are static state shared by the benchmarks, so they leave the file before tmp
    // deletes its directory.
    engine::PlayerPrefs::UseMemory();
}

// The part of a write that is not SQLite: the in-memory cache alone.
void BM_PrefsSetIntMemoryOnly(benchmark::State& state) {
    engine::PlayerPrefs::UseMemory();
    const auto k = keys();
    int i = 0;
    for (auto _ : state) {
        engine::PlayerPrefs::SetInt(k[static_cast<size_t>(i) % k.size()], i);
        ++i;
    }
}

void BM_PrefsGetInt(benchmark::State& state) {
    TempFile tmp;
    engine::PlayerPrefs::UseFile(tmp.path());
    const auto k = keys();
    // Stores every key before timing starts, so the reads look up existing entries.
    for (size_t j = 0; j < k.size(); ++j) engine::PlayerPrefs::SetInt(k[j], static_cast<int>(j));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::PlayerPrefs::GetInt(k[i % k.size()]));
        ++i;
    }
    engine::PlayerPrefs::UseMemory();
}

void BM_PrefsGetString(benchmark::State& state) {
    engine::PlayerPrefs::UseMemory();
    engine::PlayerPrefs::SetString("RewardTimerClass0",
                                   R"({"targetTime":"2026-12-23T08:00:00","totalSeconds":86400})");
    for (auto _ : state) benchmark::DoNotOptimize(engine::PlayerPrefs::GetString("RewardTimerClass0"));
}

// Disk and checkpoint noise is large on a shared machine: compare the medians of many
// repetitions, run with --benchmark_enable_random_interleaving=true.
BENCHMARK(BM_BareSqliteUpsert)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_PrefsSetInt)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_PrefsSetIntMemoryOnly);
BENCHMARK(BM_PrefsGetInt);
BENCHMARK(BM_PrefsGetString);

}  // namespace

BENCHMARK_MAIN();
