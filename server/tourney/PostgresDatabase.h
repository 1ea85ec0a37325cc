#pragma once

#include "tourney/Database.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace tourney {

// The store on a PostgreSQL database that several service instances share. Each read or
// write takes a connection of a small pool; a write is one transaction (READ COMMITTED, with
// the row locks the services take through forUpdate()), tried again when the database reports
// a serialization failure or a deadlock. Nothing about changing rows is kept in the process.
class PostgresDatabase final : public Database {
public:
    PostgresDatabase(const std::string& uri, const Options& options);
    ~PostgresDatabase() override;

    Kind kind() const override { return Kind::Postgres; }
    std::int64_t nextScoreSeq() override;
    int schemaVersion() override;
    void setSchemaVersion(int v) override;
    void lockSchema() override;

    // The address without its password, for messages.
    static std::string maskedUri(const std::string& uri);

    class PgConnection;

protected:
    void runRead(const std::function<void()>& work) override;
    void runWrite(const std::function<void()>& work) override;

private:
    std::unique_ptr<PgConnection> lease();
    void giveBack(std::unique_ptr<PgConnection> c);

    std::string uri_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    std::size_t open_ = 0;
};

}  // namespace tourney
