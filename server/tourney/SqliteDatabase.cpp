#include "tourney/SqliteDatabase.h"

#include "tourney/SqliteWalBuffer.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>

namespace tourney {
namespace {

// How long the writer looks for more writes, after a transaction, before it sleeps.
constexpr std::chrono::microseconds kLookForWritesFor{200};

// How long a caller with few writes ahead of it watches for its write to be done before it
// sleeps: about two small transactions.
constexpr std::chrono::microseconds kWatchForDoneFor{100};

// A hint to the core that this thread is waiting in a loop.
inline void relaxCore() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Callers watch for their write only while fewer writes than this are ahead of them (at most
// three), and only where cores are left over beside the writer, the checkpointer and the
// request being served (none on three cores or fewer): with more writes queued the wait is
// long, and watching would take cores from the writer and from the other requests.
int watchWhileAheadFewerThan() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    return std::clamp(cores - 3, 0, 3);
}

// Failures that say the store cannot take writes now, as opposed to a fault of one request.
bool storeCondition(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_PROTOCOL:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return false;
    }
}

[[noreturn]] void fail(sqlite3* db, int rc, const std::string& what) {
    const std::string msg = "database: " + what + ": " + (db ? sqlite3_errmsg(db) : "no connection");
    if (storeCondition(rc)) throw StoreUnavailable(msg);
    throw std::runtime_error(msg);
}

// Waits out a lock held by the checkpointer in steps of 100 µs (SQLite's own handler sleeps
// in steps of milliseconds), for at most 5 s.
int shortBusyWait(void*, int count) {
    if (count >= 50000) return 0;
    ::usleep(100);
    return 1;
}

// SQLite keeps memory statistics under one mutex for the whole process, taken by every
// allocation of every connection: with many threads reading at once they queue on it. The
// statistics are not used, so they are switched off before SQLite starts (a process that
// started SQLite elsewhere first keeps them; nothing else changes).
void configureSqliteOnce() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

class SqliteDatabase::SqliteConnection final : public Database::Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        configureSqliteOnce();
        const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       walBufferVfsName());
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw std::runtime_error("database: cannot open " + path + ": " + msg);
        }
    }
    ~SqliteConnection() override {
        clearStatements();
        sqlite3_close(db_);
    }
    sqlite3* handle() const { return db_; }
    // Statements run so far that may change the database beyond the rows the connection's
    // change count shows (schema, pragmas, anything run through exec()).
    std::uint64_t otherWrites() const { return otherWrites_; }

    void exec(const std::string& sql) override {
        ++otherWrites_;
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = "database: " + std::string(err ? err : sqlite3_errstr(rc));
            sqlite3_free(err);
            if (storeCondition(rc)) throw StoreUnavailable(msg);
            throw std::runtime_error(msg);
        }
    }
    int changes() const override { return sqlite3_changes(db_); }

protected:
    std::unique_ptr<Statement> prepare(const std::string& sql) override;

private:
    sqlite3* db_ = nullptr;
    std::uint64_t otherWrites_ = 0;
};

namespace {

// Whether a statement changes rows only (INSERT, UPDATE, DELETE, REPLACE), the changes that
// the connection's change count shows.
bool changesRowsOnly(std::string_view sql) {
    while (!sql.empty() && std::isspace(static_cast<unsigned char>(sql.front()))) sql.remove_prefix(1);
    for (const char* word : {"INSERT", "UPDATE", "DELETE", "REPLACE"}) {
        const std::size_t n = std::strlen(word);
        if (sql.size() > n && strncasecmp(sql.data(), word, n) == 0 &&
            !std::isalnum(static_cast<unsigned char>(sql[n])) && sql[n] != '_')
            return true;
    }
    return false;
}

class SqliteStatement final : public Database::Statement {
public:
    // `otherWrites` counts the runs of a statement that may change more than rows.
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::uint64_t* otherWrites)
        : db_(db),
          stmt_(stmt),
          otherWrites_(sqlite3_stmt_readonly(stmt) || changesRowsOnly(sqlite3_sql(stmt)) ? nullptr
                                                                                         : otherWrites) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bind(int index, const Database::Value& v) override {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(v))
            rc = sqlite3_bind_null(stmt_, index);
        else if (std::holds_alternative<std::int64_t>(v))
            rc = sqlite3_bind_int64(stmt_, index, std::get<std::int64_t>(v));
        else {
            const auto& s = std::get<std::string>(v);
            rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail(db_, rc, "bind");
    }
    void bindBlob(int index, const std::string& bytes) override {
        const int rc =
            sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) fail(db_, rc, "bind");
    }
    bool next() override {
        if (otherWrites_) ++*otherWrites_;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db_, sqlite3_extended_errcode(db_), "step");
    }
    std::int64_t integer(int col) const override { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, col));
        const int n = sqlite3_column_bytes(stmt_, col);
        return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
    }
    bool isNull(int col) const override { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    void reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::uint64_t* otherWrites_;
};

}  // namespace

std::unique_ptr<Database::Statement> SqliteDatabase::SqliteConnection::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc, "prepare");
    return std::make_unique<SqliteStatement>(db_, stmt, &otherWrites_);
}

SqliteDatabase::SqliteDatabase(const std::string& path, const Options& options)
    : Database(path), options_(options), watchWhileAheadFewerThan_(watchWhileAheadFewerThan()) {
    lockFile();
    try {
        main_ = std::make_unique<SqliteConnection>(path);
        sqlite3* db = main_->handle();
        if (sqlite3_db_readonly(db, "main") == 1)
            throw std::runtime_error("database: " + path + " is not writable");
        sqlite3_busy_handler(db, shortBusyWait, nullptr);
        {
            Bind bind(*this, *main_, true);
            // A new file gets small pages: a score changes a few short rows spread over the
            // tables and indexes, and every page it touches is written whole to the log (an
            // existing file keeps its page size).
            main_->exec("PRAGMA page_size=1024");
            auto mode = query("PRAGMA journal_mode=WAL");
            if (!mode.next() || mode.text(0) != "wal")
                throw std::runtime_error("database: " + path +
                                         " cannot use a write-ahead log (is its folder "
                                         "writable?)");
        }
        main_->exec("PRAGMA synchronous=NORMAL");
        // Pages of an open transaction stay in memory however many there are: written to the log
        // early and then undone to a savepoint (a failed write in a shared transaction), they
        // leave the log's checksums broken, and recovery after a crash drops every later commit.
        main_->exec("PRAGMA cache_spill=OFF");
        main_->exec("PRAGMA foreign_keys=ON");
        main_->exec("PRAGMA wal_autocheckpoint=0");
        main_->exec("PRAGMA journal_size_limit=" + std::to_string(options_.walRestartBytes));
        {
            Bind bind(*this, *main_, false);
            auto q = query("PRAGMA page_size");
            if (q.next()) pageSize_ = q.integer(0);
        }
        // Taking the write lock once proves the file, its log and their folder take writes.
        try {
            main_->exec("BEGIN IMMEDIATE; COMMIT");
        } catch (const std::exception& e) {
            throw std::runtime_error("database: " + path + " is not writable: " + e.what());
        }
    } catch (...) {
        main_.reset();
        ::close(lockFd_);
        throw;
    }
    readerCapacity_ = static_cast<std::size_t>(std::max(1, options_.connections));
    sqlite3_wal_hook(main_->handle(), &SqliteDatabase::onCommit, this);
    if (sqlite3_open_v2(path.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        walBufferVfsName()) == SQLITE_OK) {
        sqlite3_busy_timeout(checkpointDb_, 5000);
        // A connection takes part in the log only once it has read the database: without this
        // read, checkpoints on it find no log and silently do nothing.
        sqlite3_exec(checkpointDb_, "SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        checkpointer_ = std::thread([this] { checkpointLoop(); });
    } else {
        // Without a second connection the main one checkpoints by itself.
        sqlite3_close(checkpointDb_);
        checkpointDb_ = nullptr;
        main_->exec("PRAGMA wal_autocheckpoint=1000");
    }
    writer_ = std::thread([this] { writerLoop(); });
}

void SqliteDatabase::lockFile() {
    const std::string lockPath = location() + ".lock";
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        throw std::runtime_error("database: cannot create the lock file " + lockPath + ": " +
                                 std::strerror(errno));
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(lockFd_);
        lockFd_ = -1;
        if (err == EWOULDBLOCK)
            throw std::runtime_error("database: " + location() + " is in use by another service (lock file " +
                                     lockPath + ")");
        throw std::runtime_error("database: cannot lock " + lockPath + ": " + std::strerror(err));
    }
}

SqliteDatabase::~SqliteDatabase() {
    writerStopping_.store(true);
    wakeWriter();
    if (writer_.joinable()) writer_.join();
    if (checkpointer_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(checkpointMutex_);
            checkpointStopping_ = true;
        }
        checkpointWake_.notify_all();
        checkpointer_.join();
    }
    if (checkpointDb_) sqlite3_close(checkpointDb_);
    idleReaders_.clear();
    main_.reset();
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::int64_t SqliteDatabase::walBytes() const {
    struct stat st {};
    if (::stat((location() + "-wal").c_str(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

void SqliteDatabase::checkpointLoop() {
    pthread_setname_np(pthread_self(), "tourney-ckpt");
    bool behind = false;
    int lastCopied = 0;
    std::unique_lock<std::mutex> lock(checkpointMutex_);
    while (!checkpointStopping_) {
        // While writes go on, rounds follow each other closely, so that little is left to
        // copy when the writer restarts the log; an idle log is looked at ten times a second.
        checkpointWake_.wait_for(lock, std::chrono::milliseconds(behind ? 5 : 100));
        if (checkpointStopping_) break;
        lock.unlock();
        // Copying the log into the database (and its fsyncs) happens here, beside the writer.
        // No round while the writer waits to restart the log: it goes first.
        if (restartWanted_.load(std::memory_order_relaxed)) {
            behind = true;
        } else {
            int logged = 0, copied = 0;
            {
                std::lock_guard<std::mutex> running(checkpointRunning_);
                sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged,
                                          &copied);
            }
            // A round that copied frames may well find more; one that copied none waits longer.
            behind = copied > 0 && copied != lastCopied;
            lastCopied = copied;
        }
        lock.lock();
    }
}

int SqliteDatabase::onCommit(void* self, sqlite3*, const char*, int frames) {
    static_cast<SqliteDatabase*>(self)->logFrames_.store(frames, std::memory_order_relaxed);
    return SQLITE_OK;
}

void SqliteDatabase::restartLogWhenLong() {
    // Between two transactions of the writer: past the limit, the frames the checkpointer has
    // not copied yet are copied, and the next transaction writes the log from its start again
    // (over the same file, which keeps its size). A checkpoint round already running is not
    // waited for: this is tried again after the next transaction. Past twice the limit (a round
    // slowed down by a busy disk while writes kept coming) the writer does wait for it, so the log
    // stays bounded however slow the copying gets.
    const std::int64_t logBytes = logFrames_.load(std::memory_order_relaxed) * pageSize_;
    if (checkpointDb_ == nullptr || logBytes <= options_.walRestartBytes) return;
    // The checkpointer starts no new round meanwhile, so the writer gets its turn after the
    // round that is running now at the latest.
    restartWanted_.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> running(checkpointRunning_, std::defer_lock);
    if (logBytes > 2 * options_.walRestartBytes)
        running.lock();
    else if (!running.try_lock())
        return;
    int logged = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(main_->handle(), nullptr, SQLITE_CHECKPOINT_RESTART, &logged, &copied) ==
        SQLITE_OK) {
        logFrames_.store(0, std::memory_order_relaxed);
        restartWanted_.store(false, std::memory_order_relaxed);
    }
}

std::int64_t SqliteDatabase::nextScoreSeq() {
    // Writes run one batch at a time, and no other process uses the file: a counter suffices.
    if (lastSeq_ < 0) {
        auto q = query("SELECT COALESCE(MAX(score_seq), 0) FROM attempts");
        q.next();
        lastSeq_ = q.integer(0);
    }
    return ++lastSeq_;
}

int SqliteDatabase::schemaVersion() {
    auto q = query("PRAGMA user_version");
    return q.next() ? static_cast<int>(q.integer(0)) : 0;
}

void SqliteDatabase::setSchemaVersion(int v) {
    exec("PRAGMA user_version = " + std::to_string(v));
}

std::unique_ptr<SqliteDatabase::SqliteConnection> SqliteDatabase::leaseReader() {
    std::unique_lock<std::mutex> lock(readersMutex_);
    for (;;) {
        if (!idleReaders_.empty()) {
            auto c = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return c;
        }
        if (readersOpen_ < readerCapacity_) {
            ++readersOpen_;
            lock.unlock();
            try {
                auto c = std::make_unique<SqliteConnection>(location());
                sqlite3_busy_handler(c->handle(), shortBusyWait, nullptr);
                c->exec("PRAGMA query_only=1");
                return c;
            } catch (...) {
                lock.lock();
                --readersOpen_;
                readerFree_.notify_one();
                throw;
            }
        }
        readerFree_.wait(lock);
    }
}

void SqliteDatabase::giveBackReader(std::unique_ptr<SqliteConnection> c) {
    {
        std::lock_guard<std::mutex> lock(readersMutex_);
        idleReaders_.push_back(std::move(c));
    }
    readerFree_.notify_one();
}

void SqliteDatabase::runRead(const std::function<void()>& work) {
    // A connection of its own: in WAL mode a read sees the last commit and runs beside the
    // writer and the other reads.
    auto c = leaseReader();
    try {
        Bind bind(*this, *c, false);
        work();
    } catch (...) {
        giveBackReader(std::move(c));
        throw;
    }
    giveBackReader(std::move(c));
}

void SqliteDatabase::runWrite(const std::function<void()>& work) {
    // The caller waits for its own piece only; the writer thread runs everything queued.
    WriteTask task;
    task.work = &work;
    const int ahead = writesInFlight_.fetch_add(1, std::memory_order_relaxed);
    WriteTask* head = pending_.load(std::memory_order_relaxed);
    do task.next = head;
    while (!pending_.compare_exchange_weak(head, &task));
    if (writerAsleep_.load()) wakeWriter();
    // With a short queue the write is done within tens of microseconds, less than it takes to
    // wake a sleeping thread and have it scheduled again: the caller watches for it first.
    if (ahead < watchWhileAheadFewerThan_) {
        const auto until = std::chrono::steady_clock::now() + kWatchForDoneFor;
        while (!task.done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            for (int i = 0; i < 16; ++i) relaxCore();
    }
    task.done.wait(0, std::memory_order_acquire);
    writesInFlight_.fetch_sub(1, std::memory_order_relaxed);
    for (auto* next : task.wakes)
        if (next) next->finish();
    if (task.failure) std::rethrow_exception(task.failure);
}

void SqliteDatabase::wakeWriter() {
    writerWakes_.fetch_add(1);
    writerWakes_.notify_one();
}

void SqliteDatabase::WriteTask::finish() {
    done.store(1, std::memory_order_release);
    done.notify_one();
}

void SqliteDatabase::writerLoop() {
    pthread_setname_np(pthread_self(), "tourney-writer");
    constexpr std::size_t kMaxBatch = 256;
    std::vector<WriteTask*> taken;  // queued, not run yet, the oldest last
    std::vector<WriteTask*> batch;
    batch.reserve(kMaxBatch);
    for (;;) {
        if (taken.empty()) {
            // The callers just woken send their next writes within moments: the writer looks
            // for them a little while, giving way to other threads, before it sleeps, so that
            // a write arriving then does not wait for the writer to be woken and scheduled.
            const auto until = std::chrono::steady_clock::now() + kLookForWritesFor;
            while (!pending_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
                sched_yield();
            for (;;) {
                const int wakes = writerWakes_.load();
                writerAsleep_.store(true);
                // Taken whole: callers queue without a lock, newest first.
                for (WriteTask* t = pending_.exchange(nullptr); t; t = t->next) taken.push_back(t);
                if (!taken.empty() || writerStopping_.load()) break;
                writerWakes_.wait(wakes);
            }
            writerAsleep_.store(false);
            if (taken.empty()) return;
        }
        batch.clear();
        while (!taken.empty() && batch.size() < kMaxBatch) {
            batch.push_back(taken.back());
            taken.pop_back();
        }
        runBatch(batch);
        // Each caller waits on its own task: only the finished ones are woken, the first two
        // by the writer, and each woken one wakes two more.
        for (std::size_t i = 0; i < batch.size(); ++i)
            for (std::size_t k = 0; k < 2; ++k)
                if (const std::size_t child = 2 * i + 2 + k; child < batch.size())
                    batch[i]->wakes[k] = batch[child];
        for (std::size_t i = 0; i < std::min<std::size_t>(2, batch.size()); ++i) batch[i]->finish();
        restartLogWhenLong();
    }
}

void SqliteDatabase::runBatch(std::vector<WriteTask*>& batch) {
    Bind bind(*this, *main_, true);
    auto failAll = [&](const std::exception_ptr& e) {
        for (auto* t : batch) t->failure = e;
    };
    auto storeFailure = [&](const std::exception& e) {
        noteWriteFailure(e.what());
        failAll(std::make_exception_ptr(StoreUnavailable(e.what())));
    };
    try {
        query("BEGIN IMMEDIATE").run();
    } catch (const std::exception& e) {
        storeFailure(e);
        return;
    }
    bool storeFailed = false;
    try {
        // Most pieces that fail do so before they change anything, so pieces run without a
        // savepoint each (a savepoint keeps a copy of every page its piece touches). Only when
        // a piece fails after a change is the transaction undone and run again, this time with
        // a savepoint for each piece, so that the failing one is undone alone.
        if (!runPieces(batch, false, storeFailed)) {
            query("ROLLBACK").run();
            for (auto* t : batch) t->failure = nullptr;
            storeFailed = false;
            query("BEGIN IMMEDIATE").run();
            runPieces(batch, true, storeFailed);
        }
        query("COMMIT").run();
        if (!storeFailed) noteWriteSuccess();
    } catch (const std::exception& e) {
        if (!sqlite3_get_autocommit(main_->handle()))
            sqlite3_exec(main_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        storeFailure(e);
    }
}

bool SqliteDatabase::runPieces(std::vector<WriteTask*>& batch, bool savepoints, bool& storeFailed) {
    sqlite3* db = main_->handle();
    for (auto* t : batch) {
        if (savepoints) query("SAVEPOINT write_step").run();
        const std::int64_t changesBefore = sqlite3_total_changes64(db);
        const std::uint64_t otherWritesBefore = main_->otherWrites();
        try {
            (*t->work)();
        } catch (const StoreUnavailable& e) {
            noteWriteFailure(e.what());
            storeFailed = true;
            t->failure = std::current_exception();
        } catch (...) {
            t->failure = std::current_exception();
        }
        if (t->failure) {
            // Some failures (a full disk) make SQLite undo the whole transaction by itself.
            if (sqlite3_get_autocommit(db))
                throw StoreUnavailable(std::string("database: the transaction was undone: ") +
                                       sqlite3_errmsg(db));
            const bool changed =
                sqlite3_total_changes64(db) != changesBefore || main_->otherWrites() != otherWritesBefore;
            if (savepoints)
                query("ROLLBACK TO write_step").run();
            else if (changed)
                return false;
        }
        if (savepoints) query("RELEASE write_step").run();
    }
    return true;
}

}  // namespace tourney
