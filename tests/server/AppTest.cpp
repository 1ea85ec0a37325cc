#include "ServiceFixture.h"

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

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AppTest : public ServiceFixture {
protected:
    pid_t spawn(const std::vector<std::string>& args, const std::string& out) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::FILE* f = std::freopen(out.c_str(), "w", stdout);
            (void)f;
            ::dup2(::fileno(stdout), 2);
            std::vector<char*> argv;
            std::string bin = TOURNEY_SERVER_BINARY;
            argv.push_back(bin.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(bin.c_str(), argv.data());
            std::_Exit(127);
        }
        return pid;
    }
    static bool waitUntilServing(int port) {
        httplib::Client c("127.0.0.1", port);
        for (int i = 0; i < 500; ++i) {
            if (auto r = c.Get("/healthcheck")) return r->status == 401;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    static int stopWithSigterm(pid_t pid) {
        ::kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -2;
    }
};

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
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const json games = json::parse(slurp(secretFile));
    const std::string secret = games["games"][0]["app_secret"];
    EXPECT_EQ(games["games"][0]["id"], "local");
    {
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
                EXPECT_EQ(item["detail"]["start_time"], "2030-01-01T00:00:00Z");
            }
    }
    EXPECT_EQ(stopWithSigterm(pid), 0);
    const std::string out1 = slurp(dir_ + "/out1.txt");
    EXPECT_NE(out1.find(secret), std::string::npos) << "the new secret is printed once";
    EXPECT_NE(out1.find("POST /v1/authenticate 200"), std::string::npos) << out1;
    EXPECT_EQ(out1.find(R"("token")"), std::string::npos);

    pid = spawn({"--db", db, "--listen", listen}, dir_ + "/out2.txt");
    ASSERT_TRUE(waitUntilServing(port));
    EXPECT_EQ(stopWithSigterm(pid), 0);
    EXPECT_EQ(slurp(dir_ + "/out2.txt").find(secret), std::string::npos) << "and never again";

    pid = spawn({"--db", db, "--listen", "nonsense"}, dir_ + "/out3.txt");
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(AppTest, AnAddressInUseIsReported) {
    startService(config());
    ServerOptions o;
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
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl is not available to make a certificate";
    ServerOptions o;
    o.dbPath = dbPath_;
    o.config = config();
    o.log = nullptr;
    o.tlsCert = cert;
    o.tlsKey = key;
    o.keepAliveSeconds = 1;
    {
        Server tls(std::move(o));
        tls.start("127.0.0.1", 0);
        httplib::SSLClient c("127.0.0.1", tls.port());
        c.enable_server_certificate_verification(false);
        auto r = c.Get("/healthcheck");
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 401);
        EXPECT_EQ(json::parse(r->body)["errorcode"], 401);
        tls.stop();
    }
    ServerOptions bad;
    bad.dbPath = dbPath_;
    bad.config = config();
    bad.tlsCert = dir_ + "/missing.pem";
    bad.tlsKey = key;
    Server broken(std::move(bad));
    EXPECT_THROW(broken.start("127.0.0.1", 0), std::runtime_error);
}

}  // namespace
}  // namespace tourney::test
