#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>

namespace tourney {

// The store cannot take writes now (disk full, read-only file, lost database connection):
// the request may be tried again later. Its text keeps the database's own message.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A store the services read and write: one SQLite file (the embedded default) or a PostgreSQL
// database shared by several service instances. The services see one interface:
//   - read(work) runs `work` on a connection (single statements are atomic);
//   - write(work) runs `work` inside a transaction and returns once it is committed; the
//     exception of a failing piece of work reaches its own caller and its changes are undone.
// Inside `work`, query() prepares (once per connection, then cached) a statement on the
// connection that read() or write() holds for this thread. Values reach SQL only as bound
// parameters, written `?1`, `?2`... in the statement text for both stores.
//
// Rules every write follows so that it stays correct when PostgreSQL runs several writes at
// once (SQLite runs them one after the other): a row that is read and then changed is read
// with forUpdate(), counters are changed with a guarded UPDATE whose changes() are checked,
// and inserts that may meet a concurrent one use ON CONFLICT.
class Database {
public:
    using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;
    enum class Kind { Sqlite, Postgres };

    // One prepared statement of one connection (backend).
    class Statement {
    public:
        virtual ~Statement() = default;
        virtual void bind(int index, const Value& v) = 0;
        virtual void bindBlob(int index, const std::string& bytes) = 0;
        virtual bool next() = 0;
        virtual std::int64_t integer(int col) const = 0;
        virtual std::string text(int col) const = 0;
        virtual bool isNull(int col) const = 0;
        virtual void reset() = 0;
    };

    // A prepared statement in use: bind, step, read columns; reset when it goes out of scope.
    class Query {
    public:
        explicit Query(Statement& s) : s_(&s) {}
        Query(const Query&) = delete;
        Query& operator=(const Query&) = delete;
        ~Query() { s_->reset(); }

        Query& bind(int index, std::int64_t v) {
            s_->bind(index, Value(v));
            return *this;
        }
        Query& bind(int index, int v) { return bind(index, static_cast<std::int64_t>(v)); }
        Query& bind(int index, const std::string& v) {
            s_->bind(index, Value(v));
            return *this;
        }
        Query& bind(int index, const char* v) { return bind(index, std::string(v)); }
        Query& bindBlob(int index, const std::string& bytes) {
            s_->bindBlob(index, bytes);
            return *this;
        }
        Query& bindNull(int index) {
            s_->bind(index, Value(nullptr));
            return *this;
        }
        Query& bind(int index, const Value& v) {
            s_->bind(index, v);
            return *this;
        }

        // Advances to the next row; false when done. Throws on errors.
        bool next() { return s_->next(); }
        // Runs a statement that returns no rows (or whose rows are not needed).
        void run() {
            while (next()) {
            }
        }

        std::int64_t integer(int col) const { return s_->integer(col); }
        std::string text(int col) const { return s_->text(col); }
        bool isNull(int col) const { return s_->isNull(col); }

    private:
        Statement* s_;
    };

    // One connection of a backend, with its statement cache.
    class Connection {
    public:
        virtual ~Connection() = default;
        Statement& statement(const std::string& sql);
        Statement& statement(const char* sql);
        virtual void exec(const std::string& sql) = 0;
        // Rows changed by the last statement that ran on this connection.
        virtual int changes() const = 0;

    protected:
        virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
        void clearStatements();

    private:
        std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
        std::unordered_map<const char*, Statement*> literalStatements_;
    };

    // What a store may be opened with.
    struct Options {
        int connections = 4;                      // PostgreSQL: pooled connections
        std::int64_t walRestartBytes = 16 << 20;  // SQLite: the log is restarted past this size
    };

    // "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is a SQLite file.
    static bool isPostgresLocation(const std::string& location);
    static std::unique_ptr<Database> open(const std::string& location, const Options& options);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database() = default;

    template <class F>
    auto read(F&& work) {
        using R = decltype(work(*this));
        if (current()) return work(*this);
        if constexpr (std::is_void_v<R>) {
            runRead([&] { work(*this); });
        } else {
            std::optional<R> result;
            runRead([&] { result.emplace(work(*this)); });
            return std::move(*result);
        }
    }

    template <class F>
    auto write(F&& work) {
        using R = decltype(work(*this));
        if (currentWrites()) return work(*this);  // a write inside a write joins it
        if constexpr (std::is_void_v<R>) {
            runWrite([&] { work(*this); });
        } else {
            std::optional<R> result;
            runWrite([&] { result.emplace(work(*this)); });
            return std::move(*result);
        }
    }

    Query query(const std::string& sql) { return Query(connection().statement(sql)); }
    Query query(const char* sql) { return Query(connection().statement(sql)); }
    void exec(const std::string& sql) { connection().exec(sql); }
    int changes() { return connection().changes(); }

    virtual Kind kind() const = 0;
    // " FOR UPDATE" where the store runs writes at once (locks the rows read), else "".
    const char* forUpdate() const { return kind() == Kind::Postgres ? " FOR UPDATE" : ""; }
    // Whether other service processes may use the same database at the same time (then no
    // process may keep copies of changing rows).
    bool sharedByInstances() const { return kind() == Kind::Postgres; }
    // The next number of the sequence that orders accepted scores. Call inside a write.
    virtual std::int64_t nextScoreSeq() = 0;
    // Inside a write: the schema version, and setting it. lockSchema() keeps other
    // processes out of migrations until the transaction ends.
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int v) = 0;
    virtual void lockSchema() {}
    // Where the store is, for messages (a password is never shown).
    const std::string& location() const { return location_; }
    const std::string& path() const { return location_; }

    // Writes are failing now (the last write failed for a reason of the store): the message.
    std::optional<std::string> writeFailure() const;

protected:
    explicit Database(std::string location) : location_(std::move(location)) {}

    virtual void runRead(const std::function<void()>& work) = 0;
    virtual void runWrite(const std::function<void()>& work) = 0;

    // Binds a connection to this thread for the duration of a read or a write.
    class Bind {
    public:
        Bind(const Database& db, Connection& c, bool writes);
        ~Bind();
        Bind(const Bind&) = delete;
        Bind& operator=(const Bind&) = delete;

    private:
        const Database* prevDb_;
        Connection* prevConn_;
        bool prevWrites_;
    };
    Connection* current() const;
    bool currentWrites() const;
    Connection& connection() const;

    void noteWriteFailure(const std::string& message);
    void noteWriteSuccess();

private:
    std::string location_;
    std::atomic<bool> failing_{false};
    mutable std::mutex failureMutex_;
    std::string failure_;
};

}  // namespace tourney
