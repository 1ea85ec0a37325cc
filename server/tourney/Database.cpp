#include "tourney/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace tourney {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error("database: " + what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

}  // namespace

Database::Query::Query(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

Database::Query::~Query() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Database::Query& Database::Query::bind(int index, std::int64_t v) {
    if (sqlite3_bind_int64(stmt_, index, v) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

Database::Query& Database::Query::bind(int index, const std::string& v) {
    if (sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Database::Query& Database::Query::bindBlob(int index, const std::string& bytes) {
    if (sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Database::Query& Database::Query::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

Database::Query& Database::Query::bind(int index, const Value& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) return bindNull(index);
    if (std::holds_alternative<std::int64_t>(v)) return bind(index, std::get<std::int64_t>(v));
    return bind(index, std::get<std::string>(v));
}

bool Database::Query::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

void Database::Query::run() {
    while (next()) {
    }
}

std::int64_t Database::Query::integer(int col) const {
    return sqlite3_column_int64(stmt_, col);
}

std::string Database::Query::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

bool Database::Query::isNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

Database::Database(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("database: cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
    exec("PRAGMA wal_autocheckpoint=0");
    writer_ = std::thread([this] { writerLoop(); });
    if (sqlite3_open_v2(path.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(checkpointDb_, 5000);
        checkpointer_ = std::thread([this] { checkpointLoop(); });
    } else {
        // Without a second connection the main one checkpoints by itself.
        sqlite3_close(checkpointDb_);
        checkpointDb_ = nullptr;
        exec("PRAGMA wal_autocheckpoint=1000");
    }
}

void Database::checkpointLoop() {
    std::unique_lock<std::mutex> lock(checkpointMutex_);
    while (!stopping_) {
        checkpointWake_.wait_for(lock, std::chrono::milliseconds(250));
        if (stopping_) break;
        lock.unlock();
        sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

Database::~Database() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        writerStopping_ = true;
    }
    queueWake_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (checkpointer_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(checkpointMutex_);
            stopping_ = true;
        }
        checkpointWake_.notify_all();
        checkpointer_.join();
    }
    if (checkpointDb_) sqlite3_close(checkpointDb_);
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    if (db_) sqlite3_close(db_);
}

Database::Query Database::query(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK)
            fail(db_, "prepare");
        it = statements_.emplace(sql, stmt).first;
    }
    return Query(db_, it->second);
}

Database::Query Database::query(const char* sql) {
    auto it = literalStatements_.find(sql);
    if (it == literalStatements_.end()) {
        Query q = query(std::string(sql));
        it = literalStatements_.emplace(sql, statements_.at(sql)).first;
        (void)q;
    }
    return Query(db_, it->second);
}

void Database::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error("database: " + msg);
    }
}

std::int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const {
    return sqlite3_changes(db_);
}

namespace {
thread_local const Database* writerOf = nullptr;
}  // namespace

bool Database::onWriterThread() const {
    return writerOf == this;
}

void Database::runWrite(const std::function<void(Database&)>& work) {
    if (onWriterThread()) {  // a write inside a write joins it
        work(*this);
        return;
    }
    WriteTask task{&work, nullptr, false};
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        queue_.push_back(&task);
        queueWake_.notify_all();
        taskDone_.wait(lock, [&] { return task.done; });
    }
    if (task.failure) std::rethrow_exception(task.failure);
}

void Database::writerLoop() {
    writerOf = this;
    constexpr std::size_t kMaxBatch = 64;
    std::vector<WriteTask*> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueWake_.wait(lock, [&] { return writerStopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping with nothing left to do
            const std::size_t n = std::min(kMaxBatch, queue_.size());
            batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        }
        runBatch(batch);
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            for (auto* t : batch) t->done = true;
        }
        taskDone_.notify_all();
    }
}

void Database::runBatch(std::vector<WriteTask*>& batch) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto failAll = [&](const std::exception_ptr& e) {
        for (auto* t : batch)
            if (!t->failure) t->failure = e;
    };
    try {
        query("BEGIN IMMEDIATE").run();
    } catch (...) {
        failAll(std::current_exception());
        return;
    }
    try {
        for (auto* t : batch) {
            query("SAVEPOINT write_step").run();
            try {
                (*t->work)(*this);
            } catch (...) {
                t->failure = std::current_exception();
                query("ROLLBACK TO write_step").run();
            }
            query("RELEASE write_step").run();
        }
        query("COMMIT").run();
    } catch (...) {
        rollbackQuietly();
        const auto e =
            std::make_exception_ptr(std::runtime_error("database: the transaction could not be committed"));
        for (auto* t : batch) t->failure = e;
    }
}

void Database::rollbackQuietly() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace tourney
