#include "tourney/PostgresDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tourney {
namespace {

constexpr Oid kByteaOid = 17;

// A failure of PostgreSQL that a second try of the same transaction can get past.
class RetryableFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string sqlState(const PGresult* r) {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
}

// Turns "?1" placeholders into "$1" (outside quoted texts).
std::string toPostgres(const std::string& sql) {
    std::string out;
    out.reserve(sql.size());
    bool quoted = false;
    for (char c : sql) {
        if (c == '\'') quoted = !quoted;
        out.push_back(!quoted && c == '?' ? '$' : c);
    }
    return out;
}

}  // namespace

class PostgresDatabase::PgConnection final : public Database::Connection {
public:
    explicit PgConnection(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            throw StoreUnavailable("database: cannot connect to " + maskedUri(uri) + ": " + trim(msg));
        }
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~PgConnection() override {
        clearStatements();
        PQfinish(conn_);
    }
    bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }
    bool inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

    void exec(const std::string& sql) override {
        PGresult* r = PQexec(conn_, sql.c_str());
        check(r, "exec");
        changes_ = affected(r);
        PQclear(r);
    }
    int changes() const override { return changes_; }
    void setChanges(int n) { changes_ = n; }
    PGconn* handle() const { return conn_; }

    static int affected(PGresult* r) {
        const char* n = PQcmdTuples(r);
        return n && *n ? std::atoi(n) : 0;
    }
    static std::string trim(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }

    // Throws (and frees `r`) unless it is a success.
    void check(PGresult* r, const char* what) {
        const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const std::string state = sqlState(r);
        const std::string msg = std::string("database: ") + what + ": " +
                                trim(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
        PQclear(r);
        if (state == "40001" || state == "40P01") throw RetryableFailure(msg);
        // Connection failures (08), lack of resources such as a full disk (53), an operator's
        // shutdown (57P) and a read-only server (25006) say the store cannot take writes now.
        if (!healthy() || state.rfind("08", 0) == 0 || state.rfind("53", 0) == 0 ||
            state.rfind("57P", 0) == 0 || state == "25006")
            throw StoreUnavailable(msg);
        throw std::runtime_error(msg);
    }

protected:
    std::unique_ptr<Statement> prepare(const std::string& sql) override;

private:
    PGconn* conn_;
    int changes_ = 0;
    int nextName_ = 0;
};

namespace {

class PgStatement final : public Database::Statement {
public:
    PgStatement(PostgresDatabase::Connection& owner, PGconn* conn, std::string name, int params)
        : owner_(owner),
          conn_(conn),
          name_(std::move(name)),
          values_(static_cast<std::size_t>(params)),
          isNull_(static_cast<std::size_t>(params), true),
          binary_(static_cast<std::size_t>(params), 0) {}
    ~PgStatement() override { PQclear(result_); }

    void bind(int index, const Database::Value& v) override {
        auto& slot = at(index);
        binary_[static_cast<std::size_t>(index - 1)] = 0;
        isNull_[static_cast<std::size_t>(index - 1)] = std::holds_alternative<std::nullptr_t>(v);
        if (std::holds_alternative<std::int64_t>(v))
            slot = std::to_string(std::get<std::int64_t>(v));
        else if (std::holds_alternative<std::string>(v))
            slot = std::get<std::string>(v);
    }
    void bindBlob(int index, const std::string& bytes) override {
        at(index) = bytes;
        binary_[static_cast<std::size_t>(index - 1)] = 1;
        isNull_[static_cast<std::size_t>(index - 1)] = false;
    }
    bool next() override {
        if (!result_) execute();
        return ++row_ < PQntuples(result_);
    }
    std::int64_t integer(int col) const override {
        return std::strtoll(PQgetvalue(result_, row_, col), nullptr, 10);
    }
    std::string text(int col) const override {
        const char* v = PQgetvalue(result_, row_, col);
        if (PQftype(result_, col) != kByteaOid)
            return std::string(v, static_cast<std::size_t>(PQgetlength(result_, row_, col)));
        std::size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
        std::string out(reinterpret_cast<const char*>(raw), n);
        PQfreemem(raw);
        return out;
    }
    bool isNull(int col) const override { return PQgetisnull(result_, row_, col) != 0; }
    void reset() override {
        PQclear(result_);
        result_ = nullptr;
        row_ = -1;
        std::fill(isNull_.begin(), isNull_.end(), true);
    }

private:
    std::string& at(int index) {
        if (index < 1 || static_cast<std::size_t>(index) > values_.size())
            throw std::runtime_error("database: bind index " + std::to_string(index) + " out of range");
        return values_[static_cast<std::size_t>(index - 1)];
    }
    void execute() {
        std::vector<const char*> ptrs(values_.size());
        std::vector<int> lengths(values_.size());
        for (std::size_t i = 0; i < values_.size(); ++i) {
            ptrs[i] = isNull_[i] ? nullptr : values_[i].c_str();
            lengths[i] = static_cast<int>(values_[i].size());
        }
        PGresult* r = PQexecPrepared(conn_, name_.c_str(), static_cast<int>(values_.size()), ptrs.data(),
                                     lengths.data(), binary_.data(), 0);
        static_cast<PostgresDatabase::PgConnection&>(owner_).check(r, "step");
        result_ = r;
        row_ = -1;
        static_cast<PostgresDatabase::PgConnection&>(owner_).setChanges(
            PostgresDatabase::PgConnection::affected(r));
    }

    PostgresDatabase::Connection& owner_;
    PGconn* conn_;
    std::string name_;
    std::vector<std::string> values_;
    std::vector<bool> isNull_;
    std::vector<int> binary_;
    PGresult* result_ = nullptr;
    int row_ = -1;
};

int countParams(const std::string& sql) {
    int most = 0;
    for (std::size_t i = 0; i < sql.size(); ++i)
        if (sql[i] == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))
            most = std::max(most, std::atoi(sql.c_str() + i + 1));
    return most;
}

}  // namespace

std::unique_ptr<Database::Statement> PostgresDatabase::PgConnection::prepare(const std::string& sql) {
    const std::string name = "s" + std::to_string(++nextName_);
    PGresult* r = PQprepare(conn_, name.c_str(), toPostgres(sql).c_str(), 0, nullptr);
    check(r, "prepare");
    PQclear(r);
    return std::make_unique<PgStatement>(*this, conn_, name, countParams(sql));
}

std::string PostgresDatabase::maskedUri(const std::string& uri) {
    // postgresql://user:password@host/db -> postgresql://user:***@host/db
    const auto scheme = uri.find("://");
    if (scheme == std::string::npos) return uri;
    std::string out = uri;
    const auto at = out.find('@', scheme + 3);
    if (at != std::string::npos) {
        const auto colon = out.find(':', scheme + 3);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    const auto pw = out.find("password=");
    if (pw != std::string::npos) {
        const auto end = out.find('&', pw);
        out.replace(pw + 9, (end == std::string::npos ? out.size() : end) - pw - 9, "***");
    }
    return out;
}

PostgresDatabase::PostgresDatabase(const std::string& uri, const Options& options)
    : Database(maskedUri(uri)),
      uri_(uri),
      capacity_(static_cast<std::size_t>(std::max(1, options.connections))) {
    // Fail at start, with the reason, when the database cannot be reached or written.
    auto c = std::make_unique<PgConnection>(uri_);
    c->exec("BEGIN");
    try {
        c->exec("CREATE TEMPORARY TABLE tourney_write_check (x INTEGER)");
        c->exec("ROLLBACK");
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + " (" + location() + ")");
    }
    if (PQparameterStatus(c->handle(), "default_transaction_read_only") &&
        std::strcmp(PQparameterStatus(c->handle(), "default_transaction_read_only"), "on") == 0)
        throw std::runtime_error("database: " + location() + " is read-only");
    open_ = 1;
    idle_.push_back(std::move(c));
}

PostgresDatabase::~PostgresDatabase() = default;

std::unique_ptr<PostgresDatabase::PgConnection> PostgresDatabase::lease() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            if (c->healthy()) return c;
            --open_;  // dropped: a new one is opened below
            continue;
        }
        if (open_ < capacity_) {
            ++open_;
            lock.unlock();
            try {
                return std::make_unique<PgConnection>(uri_);
            } catch (...) {
                lock.lock();
                --open_;
                available_.notify_one();
                throw;
            }
        }
        available_.wait(lock);
    }
}

void PostgresDatabase::giveBack(std::unique_ptr<PgConnection> c) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (c && c->healthy() && !c->inTransaction())
        idle_.push_back(std::move(c));
    else
        --open_;
    available_.notify_one();
}

void PostgresDatabase::runRead(const std::function<void()>& work) {
    auto c = lease();
    try {
        Bind bind(*this, *c, false);
        work();
    } catch (...) {
        if (c->healthy() && c->inTransaction()) PQclear(PQexec(c->handle(), "ROLLBACK"));
        giveBack(std::move(c));
        throw;
    }
    giveBack(std::move(c));
}

void PostgresDatabase::runWrite(const std::function<void()>& work) {
    constexpr int kTries = 20;
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<PgConnection> c;
        try {
            c = lease();
        } catch (const StoreUnavailable& e) {
            noteWriteFailure(e.what());
            throw;
        }
        try {
            Bind bind(*this, *c, true);
            c->exec("BEGIN");
            work();
            c->exec("COMMIT");
            giveBack(std::move(c));
            noteWriteSuccess();
            return;
        } catch (const RetryableFailure&) {
            if (c->healthy() && c->inTransaction()) PQclear(PQexec(c->handle(), "ROLLBACK"));
            giveBack(std::move(c));
            if (attempt == kTries) throw std::runtime_error("database: a write kept conflicting with others");
            std::this_thread::sleep_for(std::chrono::microseconds(100 * attempt));
        } catch (const StoreUnavailable& e) {
            if (c->healthy() && c->inTransaction()) PQclear(PQexec(c->handle(), "ROLLBACK"));
            giveBack(std::move(c));
            noteWriteFailure(e.what());
            throw;
        } catch (...) {
            if (c->healthy() && c->inTransaction()) PQclear(PQexec(c->handle(), "ROLLBACK"));
            giveBack(std::move(c));
            throw;
        }
    }
}

std::int64_t PostgresDatabase::nextScoreSeq() {
    auto q = query("SELECT nextval('score_seq')");
    q.next();
    return q.integer(0);
}

int PostgresDatabase::schemaVersion() {
    exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
    auto q = query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    return q.next() ? static_cast<int>(q.integer(0)) : 0;
}

void PostgresDatabase::setSchemaVersion(int v) {
    exec("DELETE FROM schema_version");
    query("INSERT INTO schema_version (version) VALUES (?1)").bind(1, v).run();
}

void PostgresDatabase::lockSchema() {
    // Instances starting together migrate one after the other.
    exec("SELECT pg_advisory_xact_lock(727001)");
}

}  // namespace tourney
