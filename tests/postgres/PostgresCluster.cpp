/*
 * Starts, shares and removes the temporary PostgreSQL server that the tests connect to. A state
 * file carries the server's folder and port from the process that started it to the test programs,
 * and a ".skip" file beside it carries the reason when it could not start. A test program asking
 * for the cluster adopts the one in the state file if its socket exists, gives up if a skip reason
 * is recorded, and otherwise starts its own, which is stopped when the program exits. Tests then
 * create separate databases on whichever cluster they got.
 */
#include "PostgresCluster.h"

#include <libpq-fe.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <vector>

namespace tourney::test {

namespace fs = std::filesystem;

#ifndef TOURNEY_TEST_PG_STATE_FILE
#define TOURNEY_TEST_PG_STATE_FILE ""
#endif

namespace {

// The newest installed server's binaries.
std::string binDir() {
    // With an error code, a missing folder gives an empty loop instead of an exception, and the
    // empty result tells start() that no server is installed.
    std::error_code ec;
    std::string best;
    int bestVersion = 0;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        // Versions are compared as numbers, so 16 beats 9, which a text comparison would get
        // wrong. A name that does not begin with a number becomes 0 and is passed over.
        const int v = std::atoi(e.path().filename().c_str());
        if (v > bestVersion && fs::exists(e.path() / "bin/initdb", ec) &&
            fs::exists(e.path() / "bin/pg_ctl", ec)) {
            bestVersion = v;
            best = (e.path() / "bin").string();
        }
    }
    return best;
}

// Runs a program (as `user` when given) and waits; its exit code.
int run(const std::vector<std::string>& argv, const std::string& user, const std::string& logFile) {
    std::vector<std::string> full;
    // The "--" ends runuser's own options, so that flags such as -D reach the program being run.
    if (!user.empty()) full = {"/usr/sbin/runuser", "-u", user, "--"};
    full.insert(full.end(), argv.begin(), argv.end());
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (!logFile.empty()) {
            if (FILE* f = std::fopen(logFile.c_str(), "a")) {
                ::dup2(::fileno(f), 1);
                ::dup2(::fileno(f), 2);
            }
        }
        // execv() wants a list of pointers closed by a null one. The pointers lead into the
        // strings of `full`, which must stay unchanged until the call. There is no PATH search, so
        // the program needs its full path.
        std::vector<char*> args;
        for (auto& a : full) args.push_back(a.data());
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program that could not be executed gives 127; a failed fork or an end by signal gives -1.
    // Callers only test for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Chooses the account for the server programs. An empty result means the current user, "postgres"
// means switching to that account, and "!" means neither is possible, with the reason in `why`.
std::string serverUser(std::string& why) {
    if (::geteuid() != 0) return "";
    if (!::getpwnam("postgres")) {
        why = "running as root and there is no \"postgres\" user to run the PostgreSQL server";
        return "!";
    }
    if (::access("/usr/sbin/runuser", X_OK) != 0) {
        why = "running as root and /usr/sbin/runuser is missing";
        return "!";
    }
    return "postgres";
}

std::string uriFor(const std::string& dir, int port, const std::string& db) {
    return "postgresql:///" + db + "?host=" + dir + "&port=" + std::to_string(port) + "&user=postgres";
}

}  // namespace

bool testStoreIsPostgres() {
    const char* s = std::getenv("TOURNEY_TEST_STORE");
    return s && std::string(s) == "postgresql";
}

// Sets `dir` and `port` for a running server, or returns false with the reason in `why`. After a
// failed initdb or pg_ctl the folder stays, because the reason points to a log inside it.
bool PostgresCluster::start(std::string& dir, int& port, std::string& why) {
    const std::string bin = binDir();
    if (bin.empty()) {
        why = "the PostgreSQL server binaries (initdb, pg_ctl under /usr/lib/postgresql) are not installed";
        return false;
    }
    const std::string user = serverUser(why);
    if (user == "!") return false;
    // mkdtemp() writes the final name over the X characters, so this has to be a writable array.
    char tmpl[] = "/tmp/tourney-pg-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        why = "cannot make a folder for the cluster";
        return false;
    }
    dir = tmpl;
    ::chmod(dir.c_str(), 0755);
    // The folder was made by root here, and the server's account must be able to create its data
    // and socket in it.
    if (!user.empty()) {
        const passwd* pw = ::getpwnam(user.c_str());
        if (::chown(dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            why = "cannot give the cluster folder to the postgres user";
            return false;
        }
    }
    const std::string log = dir + "/log";
    if (run({bin + "/initdb", "-D", dir + "/data", "-A", "trust", "-U", "postgres", "--no-sync", "-E",
             "UTF8"},
            user, dir + "/initdb.log") != 0) {
        why = "initdb failed (see " + dir + "/initdb.log)";
        return false;
    }
    std::random_device rd;
    // Gives 20000 to 39999. For a Unix socket the number is part of the file name, .s.PGSQL.PORT,
    // which shared() looks for.
    port = 20000 + static_cast<int>(rd() % 20000);
    // A Unix socket only (no TCP port to collide with); durability is not needed here.
    const std::string opts = "-k " + dir + " -p " + std::to_string(port) +
                             " -c listen_addresses= -c fsync=off -c full_page_writes=off"
                             " -c max_connections=300 -c shared_buffers=64MB";
    // With -w pg_ctl returns once the server is ready, or fails after 60 seconds, so callers can
    // connect as soon as start() succeeds.
    if (run({bin + "/pg_ctl", "-D", dir + "/data", "-o", opts, "-l", log, "-w", "-t", "60", "start"}, user,
            "") != 0) {
        why = "pg_ctl start failed (see " + log + ")";
        return false;
    }
    return true;
}

void PostgresCluster::stop(const std::string& dir) {
    std::string why;
    const std::string bin = binDir();
    if (!bin.empty()) {
        const std::string user = serverUser(why);
        // Immediate mode skips the orderly shutdown, which costs nothing as the data is deleted
        // next. Waiting for the end keeps the server from using files while they are removed.
        run({bin + "/pg_ctl", "-D", dir + "/data", "-m", "immediate", "-w", "stop"}, user == "!" ? "" : user,
            "");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Stops a cluster this process started itself, at exit.
struct ClusterOwner {
    std::unique_ptr<PostgresCluster> cluster;
    ~ClusterOwner() {
        // A cluster adopted from the state file is not owned and keeps running, since other test
        // programs of the run may still need it.
        if (cluster && cluster->owned_) PostgresCluster::stop(cluster->dir_);
    }
};

// The lock is held throughout, so threads asking together cannot start two clusters. Success and
// failure are both remembered, which spares later tests another slow attempt.
PostgresCluster* PostgresCluster::shared(std::string& why) {
    static std::mutex mutex;
    static ClusterOwner owner;
    static std::string failure;
    std::lock_guard<std::mutex> lock(mutex);
    if (owner.cluster) return owner.cluster.get();
    if (!failure.empty()) {
        why = failure;
        return nullptr;
    }
    const char* env = std::getenv("TOURNEY_TEST_PG_STATE");
    // A variable that is set but empty counts as unset, and the path built into the program is
    // used.
    const std::string state = env && *env ? env : TOURNEY_TEST_PG_STATE_FILE;
    if (!state.empty()) {
        std::ifstream in(state);
        std::string dir;
        int port = 0;
        // The fixture's cluster, when its socket is there (a stale file of a killed run is not).
        std::error_code ec;
        if (in >> dir >> port && fs::exists(dir + "/.s.PGSQL." + std::to_string(port), ec)) {
            owner.cluster.reset(new PostgresCluster(dir, port, false));
            return owner.cluster.get();
        }
        std::string reason;
        std::ifstream skip(state + ".skip");
        if (std::getline(skip, reason) && !reason.empty()) {
            failure = why = reason;
            return nullptr;
        }
    }
    std::string dir;
    int port = 0;
    // The reason goes straight into the static `failure`, so the next call returns it without
    // trying again.
    if (!start(dir, port, failure)) {
        why = failure;
        return nullptr;
    }
    owner.cluster.reset(new PostgresCluster(dir, port, true));
    return owner.cluster.get();
}

std::string PostgresCluster::createDatabase() {
    // Process ids come round again within one run (and the cluster keeps every database), so the
    // name also carries a random part.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // An example is t812_1_40417: process id, counter, random part. Starting with a letter and
    // using only lower-case letters, digits and underscores, the name needs no quoting in the SQL
    // below.
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++next_) + "_" +
                             std::to_string(random() % 1000000000ULL);
    // CREATE DATABASE has to be sent over a connection to an existing database, here the
    // "postgres" one that initdb makes.
    PGconn* c = PQconnectdb(uriFor(dir_, port_, "postgres").c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish() frees it.
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot reach the test cluster: " + msg);
    }
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string msg = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("cannot create a test database: " + msg);
    return uriFor(dir_, port_, name);
}

int PostgresCluster::startToFile(const std::string& stateFile) {
    std::string dir, why;
    int port = 0;
    std::error_code ec;
    // A reason left by an earlier run would otherwise make shared() give up although this start
    // succeeds.
    fs::remove(stateFile + ".skip", ec);
    if (!start(dir, port, why)) {
        // Not an error: the PostgreSQL runs of the suites skip, printing this reason.
        std::ofstream(stateFile + ".skip") << why << "\n";
        std::printf("PostgreSQL tests will be skipped: %s\n", why.c_str());
        return 0;
    }
    // Written only once the server is up. The readers split the line at white space, so the
    // folder's path must not contain any.
    std::ofstream(stateFile) << dir << " " << port << "\n";
    std::printf("PostgreSQL test cluster in %s (port %d)\n", dir.c_str(), port);
    return 0;
}

int PostgresCluster::stopFromFile(const std::string& stateFile) {
    std::ifstream in(stateFile);
    std::string dir;
    int port = 0;
    if (in >> dir >> port) {
        // The server's log outlives the cluster, beside the state file, for a failed run to read.
        std::error_code copied;
        // Has to come before stop(), which deletes the folder with the log. A failed copy is
        // ignored so that the server is still stopped.
        fs::copy_file(dir + "/log", stateFile + ".log", fs::copy_options::overwrite_existing, copied);
        stop(dir);
    }
    std::error_code ec;
    fs::remove(stateFile, ec);
    fs::remove(stateFile + ".skip", ec);
    return 0;
}

}  // namespace tourney::test
