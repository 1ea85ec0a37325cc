/*
 * Opens a SQLite file of preferences, checks it, reads every row into memory and then writes each
 * change straight to the file. Open() drives SqlitePrefsOpener::attempt() and, when the file turns
 * out to be damaged, renames it through moveAside() and makes a second attempt on the freed path.
 * A successful attempt leaves the rows in loaded_ and three prepared statements, which put(),
 * erase() and eraseAll() run through step(). Calls on one store must not overlap, because the
 * connection is opened without SQLite's mutex and the statements are shared.
 */
#include "platform/core/SqlitePrefsStore.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Why an attempt to open the file failed, and whether moving the file aside can help.
struct Failure {
    int code = SQLITE_OK;  // primary result code
    std::string what;
};

// Takes a primary result code, since an extended one would miss these cases. False means that the
// file stays where it is and Open() gives up; true lets Open() rename it.
bool fileDamaged(int code) {
    switch (code) {
        case SQLITE_BUSY:  // another process holds the file: it is not ours to move
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:  // a full disk does not make the file unreadable
            return false;
        default:
            return true;
    }
}

// One-second resolution, so two files moved aside within the same second get equal stamps;
// moveAside() tells them apart with a counter.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool pathExists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames the file (and its -wal companion) to a free "<path>.corrupt-<stamp>[-n]" name and
// drops the -shm index, which SQLite rebuilds. Returns the new name, or empty with `err` set.
std::string moveAside(const std::string& path, std::string& err) {
    const std::string base = path + ".corrupt-" + utcStamp();
    std::string target = base;
    // Both names must be free, because a rename replaces an existing target and would destroy an
    // earlier copy. The first clash gives the suffix -2, the next -3.
    for (int n = 2; pathExists(target) || pathExists(target + "-wal"); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        err = "could not rename it to " + target + ": " + ec.message();
        return {};
    }
    if (pathExists(path + "-wal")) {
        // The -wal may hold commits not yet copied into the main file; under the matching new name
        // SQLite can still find them for the moved file.
        fs::rename(path + "-wal", target + "-wal", ec);
        if (ec) {
            // The journal of the damaged file must not be replayed into the fresh one.
            fs::remove(path + "-wal", ec);
        }
    }
    fs::remove(path + "-shm", ec);
    return target;
}

}  // namespace

struct SqlitePrefsOpener {
    // One attempt: open, check integrity and the table layout, set the journal, create the table, read
    // every value, prepare the statements. On failure the store is left closed.
    static bool attempt(SqlitePrefsStore& s, Failure& f) {
        // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and
        // 517 & 0xff gives 5, SQLITE_BUSY. Clearing loaded_ keeps rows of a failed read out of the
        // next attempt.
        auto fail = [&](int rc, const std::string& what) {
            f.code = rc & 0xff;
            f.what = what;
            s.loaded_.clear();
            return false;
        };
        auto dbError = [&](const char* stage) {
            const int rc = sqlite3_extended_errcode(s.db_);
            return fail(rc, std::string(stage) + ": " + sqlite3_errmsg(s.db_));
        };

        // SQLite opens lazily, so a file of garbage can pass this call and be found out only by
        // the first statement that reads it.
        int rc = sqlite3_open_v2(s.path_.c_str(), &s.db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = s.db_ ? sqlite3_errmsg(s.db_) : sqlite3_errstr(rc);
            return fail(rc, "open: " + msg);
        }
        sqlite3_extended_result_codes(s.db_, 1);
        sqlite3_busy_timeout(s.db_, 2000);

        {
            sqlite3_stmt* check = nullptr;
            if (sqlite3_prepare_v2(s.db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
                return dbError("integrity check");
            std::string verdict;
            // A sound file yields the single row "ok"; a damaged one yields rows describing the
            // problems, joined here with semicolons.
            while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
                if (!verdict.empty()) verdict += "; ";
                verdict += t ? t : "?";
            }
            sqlite3_finalize(check);
            if (rc != SQLITE_DONE) return dbError("integrity check");
            if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + verdict);
        }

        {
            // A foreign table that happens to be called prefs fails with "no such column".
            sqlite3_stmt* probe = nullptr;
            if (sqlite3_prepare_v2(
                    s.db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", -1,
                    &probe, nullptr) != SQLITE_OK)
                return dbError("read");
            rc = sqlite3_step(probe);
            const bool hasTable = rc == SQLITE_ROW && sqlite3_column_int(probe, 0) > 0;
            sqlite3_finalize(probe);
            if (rc != SQLITE_ROW) return dbError("read");
            if (hasTable) {
                // Preparing is enough to resolve the column names, so the statement is never
                // stepped. A new file has no table yet and skips this test.
                if (sqlite3_prepare_v2(s.db_, "SELECT key, value FROM prefs LIMIT 0", -1, &probe, nullptr) !=
                    SQLITE_OK)
                    return dbError("table layout");
                sqlite3_finalize(probe);
            }
        }

        // Only a file that passed the checks is changed (WAL mode rewrites its header).
        if (sqlite3_exec(s.db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
            return dbError("journal");
        if (sqlite3_exec(s.db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
            return dbError("synchronous");
        // The value column has no declared type, so SQLite converts nothing: the text 12 stays
        // TEXT and the integer 12 stays INTEGER, which the read below relies on.
        if (sqlite3_exec(s.db_,
                         "CREATE TABLE IF NOT EXISTS prefs("
                         "key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            return dbError("create table");

        {
            sqlite3_stmt* all = nullptr;
            if (sqlite3_prepare_v2(s.db_, "SELECT key, value FROM prefs", -1, &all, nullptr) != SQLITE_OK)
                return dbError("read");
            while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
                const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
                std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)));
                switch (sqlite3_column_type(all, 1)) {
                    case SQLITE_INTEGER: {
                        const sqlite3_int64 v = sqlite3_column_int64(all, 1);
                        // 2147483647 still fits an int; 2147483648 does not and is kept as the
                        // text "2147483648" instead of wrapping.
                        if (v < INT_MIN || v > INT_MAX) {
                            Log::Warning("PlayerPrefs: value of '" + key + "' in " + s.path_ +
                                         " is out of the integer range; read as text");
                            s.loaded_[key] = std::to_string(v);
                        } else {
                            s.loaded_[key] = static_cast<int>(v);
                        }
                        break;
                    }
                    case SQLITE_FLOAT:
                        s.loaded_[key] = static_cast<float>(sqlite3_column_double(all, 1));
                        break;
                    default: {  // TEXT, or a BLOB written by another program: kept as bytes
                        const auto* t = static_cast<const char*>(sqlite3_column_blob(all, 1));
                        s.loaded_[key] =
                            std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(all, 1)));
                        break;
                    }
                }
            }
            sqlite3_finalize(all);
            // A scan that stops early fails the whole attempt; otherwise the missing keys would
            // look as if they had never been stored.
            if (rc != SQLITE_DONE) return dbError("read");
        }

        // Prepared last, because preparing needs the table to exist.
        if (sqlite3_prepare_v3(s.db_,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               -1, SQLITE_PREPARE_PERSISTENT, &s.upsert_, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(s.db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                               &s.delete_, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(s.db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &s.deleteAll_,
                               nullptr) != SQLITE_OK)
            return dbError("prepare");
        return true;
    }

    static void close(SqlitePrefsStore& s) {
        sqlite3_finalize(s.upsert_);
        sqlite3_finalize(s.delete_);
        sqlite3_finalize(s.deleteAll_);
        // Nulled so that close() may run again: finalizing a null statement does nothing, and
        // Open() and the destructor can both close the same store.
        s.upsert_ = s.delete_ = s.deleteAll_ = nullptr;
        if (s.db_) sqlite3_close_v2(s.db_);
        s.db_ = nullptr;
    }
};

SqlitePrefsStore::OpenResult SqlitePrefsStore::Open(const std::string& path) {
    OpenResult r;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);  // a failure shows up as the open failing below
    }

    std::unique_ptr<SqlitePrefsStore> s(new SqlitePrefsStore());
    s->path_ = path;
    // Asked before the attempt, because SQLITE_OPEN_CREATE may itself create the file.
    const bool existed = pathExists(path);
    Failure first;
    if (SqlitePrefsOpener::attempt(*s, first)) {
        r.store = std::move(s);
        r.status = OpenStatus::Opened;
        return r;
    }
    // A failed attempt can leave the connection open; it must be gone before the file is renamed.
    SqlitePrefsOpener::close(*s);

    // With no earlier file there is nothing to rescue, and a busy or locked file or a full disk
    // calls for no rename.
    if (!existed || !fileDamaged(first.code)) {
        r.message = "PlayerPrefs: could not open the store " + path + " (" + first.what +
                    "); stored values will not be kept";
        Log::Error(r.message);
        return r;
    }

    std::string moveErr;
    const std::string aside = moveAside(path, moveErr);
    if (aside.empty()) {
        r.message = "PlayerPrefs: the store " + path + " is unreadable (" + first.what + ") and " + moveErr +
                    "; stored values will not be kept";
        Log::Error(r.message);
        return r;
    }

    Failure second;
    if (!SqlitePrefsOpener::attempt(*s, second)) {
        SqlitePrefsOpener::close(*s);
        r.message = "PlayerPrefs: the store " + path + " was unreadable (" + first.what + "), moved it to " +
                    aside + ", but a fresh store could not be created (" + second.what +
                    "); stored values will not be kept";
        Log::Error(r.message);
        return r;
    }
    r.message = "PlayerPrefs: the store " + path + " was unreadable (" + first.what + "); moved it to " +
                aside + " and started a fresh store";
    Log::Error(r.message);
    r.movedTo = aside;
    r.store = std::move(s);
    r.status = OpenStatus::Recovered;
    return r;
}

SqlitePrefsStore::~SqlitePrefsStore() {
    SqlitePrefsOpener::close(*this);
}

// Moves out the rows read by Open(), so it serves one call; the file is not read again.
PrefMap SqlitePrefsStore::loadAll() {
    return std::move(loaded_);
}

bool SqlitePrefsStore::step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    const bool ok = rc == SQLITE_DONE;
    // Read before the reset and before another call on the connection can replace the message. A
    // later success does not clear lastError_.
    if (!ok) lastError_ = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);  // every parameter is bound again before the next step
    return ok;
}

bool SqlitePrefsStore::put(const std::string& key, const PrefValue& value) {
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying; that holds because the
    // statement is stepped before put() returns.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert_, 2, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        // Widening a float to double is exact, so narrowing it again on load gives back the same
        // float.
        sqlite3_bind_double(upsert_, 2, static_cast<double>(*f));
    } else {
        const std::string& t = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    }
    return step(upsert_);
}

// Deleting a key that is not stored also ends in SQLITE_DONE, so it returns true.
bool SqlitePrefsStore::erase(const std::string& key) {
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return step(delete_);
}

bool SqlitePrefsStore::eraseAll() {
    return step(deleteAll_);
}

}  // namespace engine
