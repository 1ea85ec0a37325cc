/*
 * Keeps, for each thread, the store and connection its running read or write uses, so query() and
 * exec() need no connection passed in. Bind sets these values and the accessors compare the store
 * first, so one store never picks up another's connection. The rest picks the backend from the
 * location, caches prepared statements and records write failures.
 */
#include "tourney/Database.h"

#include "tourney/PostgresDatabase.h"
#include "tourney/SqliteDatabase.h"

namespace tourney {

namespace {
// The connection a read or write of some store holds on this thread.
thread_local const Database* boundDb = nullptr;
thread_local Database::Connection* boundConn = nullptr;
thread_local bool boundWrites = false;
}  // namespace

Database::Statement& Database::Connection::statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) it = statements_.emplace(sql, prepare(sql)).first;
    return *it->second;
}

// The address is the key: a reused buffer with new text would get the old text's statement.
Database::Statement& Database::Connection::statement(const char* sql) {
    // Statements written as literals are found by their address, without hashing the text.
    auto it = literalStatements_.find(sql);
    if (it == literalStatements_.end())
        it = literalStatements_.emplace(sql, &statement(std::string(sql))).first;
    return *it->second;
}

void Database::Connection::clearStatements() {
    // These are bare pointers to statements that statements_ owns; entries left behind would
    // dangle.
    literalStatements_.clear();
    statements_.clear();
}

bool Database::isPostgresLocation(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> Database::open(const std::string& location, const Options& options) {
    if (isPostgresLocation(location)) return std::make_unique<PostgresDatabase>(location, options);
    return std::make_unique<SqliteDatabase>(location, options);
}

// The former binding is kept and put back, so nested work on another store leaves the outer one
// usable.
Database::Bind::Bind(const Database& db, Connection& c, bool writes)
    : prevDb_(boundDb), prevConn_(boundConn), prevWrites_(boundWrites) {
    boundDb = &db;
    boundConn = &c;
    boundWrites = writes;
}

Database::Bind::~Bind() {
    boundDb = prevDb_;
    boundConn = prevConn_;
    boundWrites = prevWrites_;
}

Database::Connection* Database::current() const {
    return boundDb == this ? boundConn : nullptr;
}

// False lets write() open a transaction; true makes it join the running one.
bool Database::currentWrites() const {
    if (boundDb != this) return false;
    if (!boundWrites) throw std::logic_error("database: a write cannot start inside a read");
    return true;
}

Database::Connection& Database::connection() const {
    auto* c = current();
    if (!c) throw std::logic_error("database: statements run only inside read() or write()");
    return *c;
}

std::optional<std::string> Database::writeFailure() const {
    if (!failing_.load(std::memory_order_acquire)) return std::nullopt;
    std::lock_guard<std::mutex> lock(failureMutex_);
    return failure_;
}

void Database::noteWriteFailure(const std::string& message) {
    std::lock_guard<std::mutex> lock(failureMutex_);
    failure_ = message;
    failing_.store(true, std::memory_order_release);
}

// Only the flag is cleared; writeFailure() ignores the old text while it is false.
void Database::noteWriteSuccess() {
    if (failing_.load(std::memory_order_acquire)) failing_.store(false, std::memory_order_release);
}

}  // namespace tourney
