/*
 * Checks the service as an operator meets it: through exit codes, printed output, files on disk
 * and HTTP replies. Most tests start the built binary as a child process with its output sent to a
 * file, poll it until it answers, send requests, stop it and only then read that file. The tests
 * of a busy address and of TLS use Server objects in this process instead. Files are kept under
 * the fixture's dir_, so a test can start the binary again on the database of an earlier start.
 */
#include "ServiceFixture.h"
#include "TestSupport.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tourney::test {
namespace {

// Binds to port 0, which makes the kernel choose an unused port, and reads the choice back with
// getsockname. The socket is closed before returning so that the service can bind the port itself.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

using testsupport::slurp;

// Adds process control to the fixture. Each pid from spawn has to be reaped once, by exitCode,
// stopWithSigterm or a direct waitpid.
class AppTest : public ServiceFixture {
protected:
    // Runs the service binary (behind `prefix`, a program that runs it, when given).
    pid_t spawn(const std::vector<std::string>& args, const std::string& out,
                const std::vector<std::string>& prefix = {}) {
        // The child never leaves the branch below: execv replaces it, or _Exit ends it. Only the
        // parent returns.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only the child's stdout is redirected. The dup2 below points stderr at the same
            // file, so messages of both streams can be searched in one place.
            std::FILE* f = std::freopen(out.c_str(), "w", stdout);
            (void)f;
            ::dup2(::fileno(stdout), 2);
            // With a prefix, its program becomes argv[0] and the service binary is just one of its
            // arguments. execv does not search PATH, so a prefix has to start with a full path.
            std::vector<std::string> copy = prefix;
            copy.push_back(TOURNEY_SERVER_BINARY);
            copy.insert(copy.end(), args.begin(), args.end());
            std::vector<char*> argv;
            // These pointers refer to the strings inside copy, which must not change or go away
            // before execv.
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            // Reached only if execv failed. _Exit skips exit handlers and stream flushing, which
            // would otherwise run on the child's copy of the test program's state.
            std::_Exit(127);
        }
        return pid;
    }
    // Blocks until the child ends by itself; -1 means that a signal ended it.
    static int exitCode(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A config file with the test game (and `extra` laid over it).
    std::string configFile(const json& extra = json::object()) {
        // The games key is set after extra is copied, so it replaces any games in extra.
        json c = extra;
        c["games"] = json::array({json{{"id", kGameId}, {"app_secret", kSecret}}});
        const std::string path = dir_ + "/config.json";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a child opens it.
        std::ofstream(path) << c.dump();
        return path;
    }
    // Tries up to 500 times with 10 ms pauses, about five seconds of waiting. The request carries
    // no token, so 401 is the answer of a working service; any other status ends the wait with
    // false.
    static bool waitUntilServing(int port) {
        httplib::Client c("127.0.0.1", port);
        for (int i = 0; i < 500; ++i) {
            if (auto r = c.Get("/healthcheck")) return r->status == 401;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits about ten seconds (1000 pauses of 10 ms) for the child to end. After that it is killed
    // and reaped, and -2 tells a hang apart from -1, an end by a signal.
    static int stopWithSigterm(pid_t pid) {
        ::kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has
            // been reaped.
            if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -2;
    }
};

// Three starts share one database path: the first creates the secret, the second has to find it
// again without printing it, and the third fails on its listen address.
TEST_F(AppTest, FirstStartCreatesAPrivateSecretAndSigtermStopsCleanly) {
    const int port = freePort();
    const std::string db = dir_ + "/app.db";
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    pid_t pid =
        spawn({"--db", db, "--listen", listen, "--fake-now", "2030-01-01T10:00:00Z"}, dir_ + "/out1.txt");
    ASSERT_TRUE(waitUntilServing(port));
    const std::string secretFile = db + ".games.json";
    struct stat st {};
    ASSERT_EQ(::stat(secretFile.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const json games = json::parse(slurp(secretFile));
    const std::string secret = games["games"][0]["app_secret"];
    EXPECT_EQ(games["games"][0]["id"], "local");
    {
        // The client lives only in this block, so its connection is closed before SIGTERM is sent.
        httplib::Client c("127.0.0.1", port);
        const json body = {{"gameid", "local"},   {"gameuserid", "dev"}, {"username", "A"},
                           {"appsecret", secret}, {"logindata", "{}"},   {"test_user", "false"}};
        auto r = c.Post("/v1/authenticate", body.dump(), "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200);
        const std::string token = json::parse(r->body)["token"];
        auto list = c.Get("/v1/gettournamentdetails", {{"Authorization", "Bearer " + token}});
        ASSERT_TRUE(list);
        const json listed = json::parse(list->body);
        for (const auto& item : listed["tourneylist"])
            if (item["detail"]["name"] == "Daily Rally Sprint") {
                // --fake-now puts the service at 10:00 on 2030-01-01, so the daily tournament
                // began at midnight of that day.
                EXPECT_EQ(item["detail"]["start_time"], "2030-01-01T00:00:00Z");
            }
    }
    EXPECT_EQ(stopWithSigterm(pid), 0);
    // Read after the process has ended, when its buffered output has been written out.
    const std::string out1 = slurp(dir_ + "/out1.txt");
    EXPECT_NE(out1.find(secret), std::string::npos) << "the new secret is printed once";
    EXPECT_NE(out1.find("POST /v1/authenticate 200"), std::string::npos) << out1;
    // Request lines may be logged, but the reply that carries the session token may not.
    EXPECT_EQ(out1.find(R"("token")"), std::string::npos);

    pid = spawn({"--db", db, "--listen", listen}, dir_ + "/out2.txt");
    ASSERT_TRUE(waitUntilServing(port));
    EXPECT_EQ(stopWithSigterm(pid), 0);
    EXPECT_EQ(slurp(dir_ + "/out2.txt").find(secret), std::string::npos) << "and never again";

    // This start ends by itself, so it is reaped without a signal. Its status 2 differs from the 1
    // given for database failures.
    pid = spawn({"--db", db, "--listen", "nonsense"}, dir_ + "/out3.txt");
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(AppTest, AnAddressInUseIsReported) {
    startService(config());
    ServerOptions o;
    // A database of its own leaves the address as the only thing the two services compete for.
    o.dbPath = dir_ + "/second.db";
    o.config = config();
    o.log = nullptr;
    Server second(std::move(o));
    EXPECT_THROW(second.start("127.0.0.1", port_), std::runtime_error);
    EXPECT_FALSE(second.running());
}

TEST_F(AppTest, ServesHttpsWithACertificateAndKey) {
    const std::string cert = dir_ + "/cert.pem", key = dir_ + "/key.pem";
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " +
                            key + " -out " + cert + " > /dev/null 2>&1";
    // A non-zero result also covers a missing openssl program, so the test is skipped instead of
    // failing.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl is not available to make a certificate";
    ServerOptions o;
    o.dbPath = dbPath_;
    o.config = config();
    o.log = nullptr;
    o.tlsCert = cert;
    o.tlsKey = key;
    o.keepAliveSeconds = 1;
    {
        // The block destroys this server before the next one is given the same database path.
        Server tls(std::move(o));
        tls.start("127.0.0.1", 0);
        httplib::SSLClient c("127.0.0.1", tls.port());
        // The certificate is self-signed, so verification by the client would fail.
        c.enable_server_certificate_verification(false);
        auto r = c.Get("/healthcheck");
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 401);
        EXPECT_EQ(json::parse(r->body)["errorcode"], 401);
        tls.stop();
    }
    // The key exists and only the certificate is missing. The constructor has to accept that; the
    // error belongs to start().
    ServerOptions bad;
    bad.dbPath = dbPath_;
    bad.config = config();
    bad.tlsCert = dir_ + "/missing.pem";
    bad.tlsKey = key;
    Server broken(std::move(bad));
    EXPECT_THROW(broken.start("127.0.0.1", 0), std::runtime_error);
}

TEST_F(AppTest, StartFailuresOfTheDatabaseNameItAndExitWith1) {
    if (onPostgres()) GTEST_SKIP() << "about a SQLite file";
    const std::string cfg = configFile();
    // The file is in use by another service.
    startService(config());
    // Port 0 rules out an address clash, so exit code 1 comes from the database that the fixture's
    // service holds open.
    pid_t pid = spawn({"--db", dbPath_, "--config", cfg, "--listen", "127.0.0.1:0"}, dir_ + "/busy.txt");
    EXPECT_EQ(exitCode(pid), 1);
    const std::string busy = slurp(dir_ + "/busy.txt");
    EXPECT_NE(busy.find("in use by another service"), std::string::npos) << busy;
    EXPECT_NE(busy.find(dbPath_), std::string::npos) << busy;
    stopService();

    // The file cannot be written (a user who does not own it, when the tests run as root).
    ::chmod(dir_.c_str(), 0755);
    ::chmod(dbPath_.c_str(), 0444);
    // Permission bits do not hold back root, so as root the binary is run as nobody through the
    // prefix.
    std::vector<std::string> prefix;
    if (::geteuid() == 0) {
        if (::access("/usr/sbin/runuser", X_OK) != 0) GTEST_SKIP() << "runuser is needed to drop root";
        // spawn appends the service binary after "--", where runuser expects its command. The
        // other user must be able to read the config, and the -wal and -shm files are made
        // read-only like the database.
        prefix = {"/usr/sbin/runuser", "-u", "nobody", "--"};
        ::chmod(cfg.c_str(), 0644);
        ::chmod((dbPath_ + "-wal").c_str(), 0444);
        ::chmod((dbPath_ + "-shm").c_str(), 0444);
    }
    const std::string ro = dir_ + "/ro.txt";
    pid = spawn({"--db", dbPath_, "--config", cfg, "--listen", "127.0.0.1:0"}, ro, prefix);
    EXPECT_EQ(exitCode(pid), 1);
    const std::string text = slurp(ro);
    EXPECT_NE(text.find(dbPath_), std::string::npos) << text;
    // The failure has to come before the service announces that it is listening.
    EXPECT_EQ(text.find("listening"), std::string::npos) << text;
}

// A disk that fills up (here: a file size limit) makes writes fail: the service says so with
// 503 and Retry-After, its health check reports it, and the log keeps SQLite's own message.
TEST_F(AppTest, WhenWritesFailTheServiceAnswers503AndSaysWhy) {
    if (onPostgres()) GTEST_SKIP() << "about a SQLite file";
    if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is needed to limit file sizes";
    // The entry limit of 1000000 lies far above the 50000 rounds below, so file size is what stops
    // the loop.
    const std::string cfg =
        configFile(json{{"tournaments", json::array({json{{"key", "load"},
                                                          {"name", "Load"},
                                                          {"max_players", 1000},
                                                          {"max_entry_count", 1000000},
                                                          {"operator", 2},
                                                          {"metadata", {{"Race", "DriftOne"}}}}})}});
    const int port = freePort();
    const std::string log = dir_ + "/full.txt";
    // prlimit sets the limit and then becomes the service through exec, so pid is the service's
    // own and SIGTERM reaches it. Crossing the limit raises SIGXFSZ, which ends a process by
    // default; the replies checked below need a service that survives it.
    const pid_t pid =
        spawn({"--db", dbPath_, "--config", cfg, "--listen", "127.0.0.1:" + std::to_string(port)}, log,
              {"/usr/bin/prlimit", "--fsize=3000000", "--"});
    ASSERT_TRUE(waitUntilServing(port)) << slurp(log);
    Player p(port, "device-a");
    ASSERT_EQ(p.authenticate().status, 200);
    const std::string id = idOf(p.list().body, "Load");
    const std::string lb = p.join(id).body["lb_id"];
    Reply failed;
    // Goes on until the first 503. Other refusals are kept in failed but do not end the loop, so
    // the assertion below can show the last one.
    for (int i = 0; i < 50000 && failed.status != 503; ++i) {
        Reply r = p.play(id);
        if (r.status == 200) r = p.submit(lb, 5);
        if (r.status != 200) failed = r;
    }
    ASSERT_EQ(failed.status, 503) << failed.body.dump();
    EXPECT_EQ(failed.body["errorcode"], 503);
    httplib::Client c("127.0.0.1", port);
    // The token is needed here: without one the health check answers 401 and would hide the state
    // of the database.
    auto health = c.Get("/healthcheck", {{"Authorization", "Bearer " + p.token()}});
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503) << health->body;
    EXPECT_FALSE(health->get_header_value("Retry-After").empty());
    EXPECT_EQ(stopWithSigterm(pid), 0);
    const std::string text = slurp(log);
    // SQLite words this as "disk I/O error" or "database or disk is full", depending on which
    // write failed.
    EXPECT_TRUE(text.find("disk") != std::string::npos || text.find("full") != std::string::npos) << text;
    if (std::getenv("TOURNEY_TEST_LOG")) std::printf("%s\n", text.c_str());
}

}  // namespace
}  // namespace tourney::test
