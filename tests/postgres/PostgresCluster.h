#pragma once
// A throw-away PostgreSQL cluster for tests: initdb and pg_ctl in a temporary folder, listening
// on a Unix socket only, run as the "postgres" user when the tests run as root (initdb refuses
// root). One cluster serves a whole ctest run: the fixture test "postgres.start" starts it and
// writes where it is to a state file in the build folder (or $TOURNEY_TEST_PG_STATE),
// "postgres.stop" ends it. A test
// program run on its own starts a cluster of its own and stops it at exit.

#include <string>

namespace tourney::test {

class PostgresCluster {
public:
    // The cluster of this test run, started when needed; nullptr when PostgreSQL cannot run
    // here, with the reason in `why`.
    static PostgresCluster* shared(std::string& why);

    // A new, empty database on the cluster: its postgresql:// address.
    std::string createDatabase();

    // Start and stop a cluster whose location is kept in `stateFile` (the ctest fixture).
    static int startToFile(const std::string& stateFile);
    static int stopFromFile(const std::string& stateFile);

    const std::string& socketDir() const { return dir_; }
    int port() const { return port_; }

private:
    PostgresCluster(std::string dir, int port, bool owned)
        : dir_(std::move(dir)), port_(port), owned_(owned) {}
    static bool start(std::string& dir, int& port, std::string& why);
    static void stop(const std::string& dir);

    std::string dir_;
    int port_;
    bool owned_;
    int next_ = 0;
    friend struct ClusterOwner;
};

// Whether this test run's store is PostgreSQL (TOURNEY_TEST_STORE=postgresql).
bool testStoreIsPostgres();

}  // namespace tourney::test
