#pragma once
// The preference store in one SQLite file: WAL journal, synchronous=NORMAL, one table of
// (key, value) where the value keeps its SQLite type (INTEGER, REAL or TEXT). Every change is
// one autocommitted prepared statement, so a change is committed when put() returns true and
// survives the process being killed (a power cut may lose the last few commits).
//
// Open() checks the file (integrity check and table layout). A file that SQLite cannot read
// as a preference store is renamed to "<path>.corrupt-<UTC time>" (its -wal file likewise),
// the fact is written to the engine log, and a fresh store is created at the path.

#include <memory>
#include <string>

#include "platform/core/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePrefsStore final : public PrefsStore {
public:
    enum class OpenStatus {
        Opened,     // the file was read (or created empty)
        Recovered,  // the old file was unreadable, moved aside; a fresh store was created
        Failed      // no store: the reason is in `message` (already logged)
    };
    struct OpenResult {
        std::unique_ptr<SqlitePrefsStore> store;
        OpenStatus status = OpenStatus::Failed;
        std::string message;  // why the old file was moved aside, or why opening failed
        std::string movedTo;  // where the unreadable file went (Recovered only)
    };

    /// Opens or creates the store at `path`, creating missing parent folders.
    static OpenResult Open(const std::string& path);

    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    std::string describe() const override { return path_; }
    PrefMap loadAll() override;
    bool put(const std::string& key, const PrefValue& value) override;
    bool erase(const std::string& key) override;
    bool eraseAll() override;
    std::string lastError() const override { return lastError_; }

    const std::string& path() const { return path_; }

private:
    SqlitePrefsStore() = default;
    bool step(sqlite3_stmt* stmt);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    PrefMap loaded_;
    std::string lastError_;

    friend struct SqlitePrefsOpener;
};

}  // namespace engine
