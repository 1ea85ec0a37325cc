#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tourney {

// One SQLite connection (WAL, busy time-out, foreign keys) shared by all request threads.
// Every use goes through read() (under the connection's lock) or write() (on the writer
// thread, inside a transaction and a savepoint of its own that is rolled back when the work
// throws), so each read-modify-write is atomic. Statements are prepared once and cached; values
// only ever reach SQL as bound parameters. Checkpoints of the write-ahead log (and their
// fsyncs) run on a background thread with its own connection, never inside a request.
class Database {
public:
    using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;

    // A prepared statement in use: bind, step, read columns; reset when it goes out of scope.
    class Query {
    public:
        Query(sqlite3* db, sqlite3_stmt* stmt);
        Query(const Query&) = delete;
        Query& operator=(const Query&) = delete;
        ~Query();

        Query& bind(int index, std::int64_t v);
        Query& bind(int index, int v) { return bind(index, static_cast<std::int64_t>(v)); }
        Query& bind(int index, const std::string& v);
        Query& bind(int index, const char* v) { return bind(index, std::string(v)); }
        Query& bindBlob(int index, const std::string& bytes);
        Query& bindNull(int index);
        Query& bind(int index, const Value& v);

        // Advances to the next row; false when done. Throws on errors.
        bool next();
        // Runs a statement that returns no rows.
        void run();

        std::int64_t integer(int col) const;
        std::string text(int col) const;
        bool isNull(int col) const;

    private:
        sqlite3* db_;
        sqlite3_stmt* stmt_;
    };

    explicit Database(const std::string& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Runs `work` with the lock held and no transaction (single reads are atomic).
    template <class F>
    auto read(F&& work) {
        if (onWriterThread()) return work(*this);
        std::lock_guard<std::mutex> lock(mutex_);
        return work(*this);
    }

    // Runs `work` inside a transaction and returns once that transaction is committed.
    // Writes are queued to one writer thread, which runs everything queued meanwhile in one
    // transaction (group commit), each piece inside its own savepoint so that a failing one
    // is rolled back alone. The exception of a failing piece reaches its own caller.
    template <class F>
    auto write(F&& work) {
        using R = decltype(work(*this));
        if constexpr (std::is_void_v<R>) {
            runWrite([&](Database& db) { work(db); });
        } else {
            std::optional<R> result;
            runWrite([&](Database& db) { result.emplace(work(db)); });
            return std::move(*result);
        }
    }

    // A cached prepared statement for `sql`, ready for binding.
    Query query(const std::string& sql);
    // The same for SQL in a string literal (cached by its address, so no hashing of the text).
    Query query(const char* sql);
    void exec(const std::string& sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    const std::string& path() const { return path_; }

private:
    struct WriteTask {
        const std::function<void(Database&)>* work;
        std::exception_ptr failure;
        bool done = false;
    };
    void runWrite(const std::function<void(Database&)>& work);
    void writerLoop();
    void runBatch(std::vector<WriteTask*>& batch);
    bool onWriterThread() const;
    void rollbackQuietly();
    void checkpointLoop();

    sqlite3* db_ = nullptr;
    sqlite3* checkpointDb_ = nullptr;
    std::thread checkpointer_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::string path_;
    std::mutex mutex_;
    std::mutex queueMutex_;
    std::condition_variable queueWake_;
    std::condition_variable taskDone_;
    std::vector<WriteTask*> queue_;
    bool writerStopping_ = false;
    std::thread writer_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::unordered_map<const char*, sqlite3_stmt*> literalStatements_;
};

}  // namespace tourney
