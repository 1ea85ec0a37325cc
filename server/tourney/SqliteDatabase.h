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
// keeps a second one out), in WAL mode:
//   - reads run on a small pool of reading connections, beside the writes and each other;
//   - writes are run by a writer thread of their own on the writing connection: it takes
//     everything queued meanwhile into one transaction (group commit), each piece inside its
//     own savepoint, wakes each caller alone once its piece is committed, and goes straight
//     on with what was queued during the commit.
// A checkpointing connection copies the log into the database off the request path, as the
// log grows; once the log has grown past Options::walRestartBytes the writer, between two
// transactions, copies what is left and has the next transaction start the log over from its
// beginning, so the log stays bounded under any load.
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
    struct WriteTask {
        const std::function<void()>* work = nullptr;
        std::exception_ptr failure;
        // An int: waited on at its own address, so a wake reaches only its own caller.
        std::atomic<int> done{0};
        // Callers of the same transaction this one wakes once it is woken, so that waking a
        // whole transaction's callers is shared out instead of holding up the writer.
        WriteTask* wakes[2] = {nullptr, nullptr};
        WriteTask* next = nullptr;  // in the queue: the one queued before
        void finish();
    };
    void writerLoop();
    void wakeWriter();
    void runBatch(std::vector<WriteTask*>& batch);
    // Runs each piece of the transaction, with a savepoint each or without; false (without
    // savepoints) when a piece failed after it changed the database: then the transaction
    // must be undone.
    bool runPieces(std::vector<WriteTask*>& batch, bool savepoints, bool& storeFailed);
    void restartLogWhenLong();
    void checkpointLoop();
    void lockFile();
    std::unique_ptr<SqliteConnection> leaseReader();
    void giveBackReader(std::unique_ptr<SqliteConnection> c);
    static int onCommit(void* self, sqlite3* db, const char* name, int frames);

    Options options_;
    int lockFd_ = -1;
    std::unique_ptr<SqliteConnection> main_;  // the writer's
    sqlite3* checkpointDb_ = nullptr;
    std::int64_t lastSeq_ = -1;  // by the writer only
    std::int64_t pageSize_ = 4096;
    std::atomic<std::int64_t> logFrames_{0};  // frames in the log after the last commit

    std::mutex readersMutex_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<SqliteConnection>> idleReaders_;
    std::size_t readersOpen_ = 0;
    std::size_t readerCapacity_ = 4;

    // Writes waiting for the writer, the newest first, linked through WriteTask::next.
    std::atomic<WriteTask*> pending_{nullptr};
    std::atomic<int> writesInFlight_{0};  // queued, being run, or being woken
    const int watchWhileAheadFewerThan_;  // see runWrite
    std::atomic<bool> writerAsleep_{false};
    std::atomic<int> writerWakes_{0};  // the writer sleeps on it; bumped to wake it
    std::atomic<bool> writerStopping_{false};
    std::thread writer_;

    std::mutex checkpointRunning_;            // held by whoever copies the log into the database
    std::atomic<bool> restartWanted_{false};  // the writer waits to restart the log: no new rounds
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool checkpointStopping_ = false;
    std::thread checkpointer_;
};

}  // namespace tourney
