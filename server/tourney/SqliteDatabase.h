#pragma once

#include "tourney/Database.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

namespace tourney {

// The store on one SQLite file, for one service process (a lock file beside the database
// keeps a second one out). One connection in WAL mode: reads run under its lock; writes are
// grouped: one caller at a time leads and runs everything queued meanwhile in one transaction
// (group commit), each piece inside its own savepoint, and wakes each caller once its piece
// is committed.
// A second connection checkpoints the log off the request path; once the log has grown past
// Options::walRestartBytes the writer restarts it, so the log stays bounded under any load.
class SqliteDatabase final : public Database {
public:
    SqliteDatabase(const std::string& path, const Options& options);
    ~SqliteDatabase() override;

    Kind kind() const override { return Kind::Sqlite; }
    std::int64_t nextScoreSeq() override;
    int schemaVersion() override;
    void setSchemaVersion(int v) override;

    // Size in bytes of the write-ahead log file now (0 when there is none).
    std::int64_t walBytes() const;

protected:
    void runRead(const std::function<void()>& work) override;
    void runWrite(const std::function<void()>& work) override;

private:
    class SqliteConnection;
    enum : int { kQueued = 0, kDone = 1, kLead = 2 };
    struct WriteTask {
        const std::function<void()>* work = nullptr;
        std::exception_ptr failure;
        // An int: waited on at its own address, so a wake reaches only its own caller.
        std::atomic<int> state{kQueued};
    };
    void leadWrites();
    void runBatch(std::vector<WriteTask*>& batch);
    void checkpointLoop();
    void lockFile();
    static int onCommit(void* self, sqlite3* db, const char* name, int frames);

    Options options_;
    int lockFd_ = -1;
    std::unique_ptr<SqliteConnection> main_;
    sqlite3* checkpointDb_ = nullptr;
    std::int64_t lastSeq_ = -1;  // by the leading writer only
    std::int64_t pageSize_ = 4096;

    std::mutex mutex_;  // the main connection
    std::mutex queueMutex_;
    std::vector<WriteTask*> queue_;
    bool writing_ = false;  // a caller leads the writes (under queueMutex_)

    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool checkpointStopping_ = false;
    std::thread checkpointer_;
};

}  // namespace tourney
