// tourney-cli end to end against the recording server: output, exit codes, settings sources.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "RecordingServer.h"
#include "TestSupport.h"

namespace {

// Runs the tourney-cli binary as a child process against a recording server inside the test
// process, and judges it by exit code, captured output and the requests that arrived. A test first
// sets its replies through onAuth and onOperation, then calls cli(), which points the binary at
// the server and returns when it has ended. respond() hands /v1/authenticate to onAuth and other
// paths to onOperation, so login and operation can be made to fail separately. The default login
// reply carries recognisable tokens, which tests look for in headers and in printed text.
const char* kSession =
    R"({"player_id":"p1","token":"tk-secret","refresh_token":"rt-secret","userName":"Ria"})";

using CliResult = testsupport::ProcessRun;

class TourneyCliTest : public ::testing::Test {
protected:
    // The callback looks up the handlers at each request, so a test can replace them after
    // construction. They are declared after the server, so no request may arrive before the
    // fixture is fully built.
    testnet::RecordingServer server{[this](const testnet::RecordedRequest& r) { return respond(r); }};
    // The process id keeps test processes running at the same time out of each other's directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tourney-cli-test-" + std::to_string(::getpid()));
    std::function<testnet::Reply(const testnet::RecordedRequest&)> onOperation =
        [](const testnet::RecordedRequest&) {
            return testnet::Reply{200, "{}", "application/json", {}, {}};
        };
    std::function<testnet::Reply(const testnet::RecordedRequest&)> onAuth =
        [](const testnet::RecordedRequest&) {
            return testnet::Reply{200, kSession, "application/json", {}, {}};
        };

    TourneyCliTest() { std::filesystem::create_directories(dir); }
    ~TourneyCliTest() override {
        // The error_code form does not throw on a file system error; an exception leaving a
        // destructor would end the whole test process.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    testnet::Reply respond(const testnet::RecordedRequest& r) {
        return r.path == "/v1/authenticate" ? onAuth(r) : onOperation(r);
    }

    // env stands in front of the program name as a shell assignment and holds for that run alone.
    // The server flags come before args, so args can begin with further global flags and end with
    // the command.
    CliResult cli(const std::string& args, const std::string& env = {}) {
        return testsupport::runCommand(
            env + " " + std::string(TOURNEY_CLI) + " --scheme http --host " + server.hostPort() + " " + args,
            dir);
    }
};

}  // namespace

TEST_F(TourneyCliTest, HelpListsCommandsAndExitCodes) {
    auto r = cli("--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* word : {"authenticate", "list [LEVEL]", "submit-duel MATCHID",
                             "update-profile NAME GROUP INDEX", "TOURNEY_APP_SECRET", "exit codes"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(TourneyCliTest, OperationPrintsTheRecordWithWireKeys) {
    onOperation = [](const testnet::RecordedRequest&) {
        return testnet::Reply{
            200, R"({"leaderboard_id":"lb1","attempt_done":"1","extra":5})", "application/json", {}, {}};
    };
    auto r = cli("--game-id g --app-secret s --user-id u play T1 adv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["leaderboard_id"], "lb1");
    EXPECT_EQ(j["attempt_done"], "1");
    // The reply had no leaderboard, yet an array is printed, and the unknown key extra is gone:
    // the output is the record written anew, not the reply text passed on.
    EXPECT_TRUE(j["leaderboard"].is_array());
    EXPECT_FALSE(j.contains("extra"));
    auto reqs = server.requests();
    // Request 0 is the login and request 1 the play call, which carries the token from the login
    // reply.
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].target, "/v1/playtournament/T1");
    EXPECT_EQ(reqs[1].body, R"({"buy_type":"adv"})");
    EXPECT_EQ(reqs[1].header("Authorization"), "Bearer tk-secret");
}

TEST_F(TourneyCliTest, ServiceErrorExits2) {
    onOperation = [](const testnet::RecordedRequest&) {
        return testnet::Reply{
            409, R"({"error":"already joined","errorcode":31})", "application/json", {}, {}};
    };
    auto r = cli("--game-id g --app-secret s join T1");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("error 31: already joined"), std::string::npos) << r.err;
}

TEST_F(TourneyCliTest, NoSessionExits4) {
    // The command is built by hand because cli() would add the address of the running server; here
    // nothing listens on the port.
    auto refused = std::string(TOURNEY_CLI) +
                   " --scheme http --host 127.0.0.1:" + std::to_string(testnet::closedPort()) +
                   " --game-id g --app-secret s list >/dev/null 2>&1 </dev/null";
    // std::system returns a wait status, so the exit code has to be taken out with WEXITSTATUS.
    int rc = std::system(refused.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 4) << "authentication could not happen";

    // An error reply to the login counts as having no session, exit code 4, and not as a service
    // error, exit code 2.
    onAuth = [](const testnet::RecordedRequest&) {
        return testnet::Reply{403, R"({"error":"bad secret"})", "application/json", {}, {}};
    };
    auto denied = cli("--game-id g --app-secret wrong list");
    EXPECT_EQ(denied.exitCode, 4);
    EXPECT_NE(denied.err.find("no session"), std::string::npos);

    auto unset = cli("list");
    EXPECT_EQ(unset.exitCode, 4) << "no credentials";
}

TEST_F(TourneyCliTest, TimeOutOfTheOperationExits3) {
    onOperation = [](const testnet::RecordedRequest&) {
        testnet::Reply reply;
        // The reply takes 5 s against a limit of 1 s. Login still answers at once, so the failure
        // belongs to the operation and gives 3 instead of 4.
        reply.delay = std::chrono::milliseconds(5000);
        return reply;
    };
    auto r = cli("--game-id g --app-secret s --timeout 1 currencies");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("transport error: time-out"), std::string::npos) << r.err;
}

TEST_F(TourneyCliTest, SettingsFromConfigEnvironmentAndFlagsAndSecretsStayMasked) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program reads it.
    std::ofstream(dir / "game.json")
        << R"({"tournament":{"gameID":"cfg-game","AppSecret":"cfg-secret","userID":"cfg-user"}})";
    auto r =
        cli("--config " + (dir / "game.json").string() + " authenticate", "TOURNEY_APP_SECRET=env-secret");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto body = nlohmann::json::parse(server.requests().at(0).body);
    EXPECT_EQ(body["gameid"], "cfg-game");
    EXPECT_EQ(body["appsecret"], "env-secret") << "the environment overrides the file";
    EXPECT_EQ(body["gameuserid"], "cfg-user");
    EXPECT_EQ(r.out.find("tk-secret"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"player_id\":\"p1\""), std::string::npos) << r.out;

    // Without this, at(0) below would still be the login of the first run.
    server.clear();
    auto f = cli(
        "--config " + (dir / "game.json").string() + " --app-secret flag-secret --log-level All authenticate",
        "TOURNEY_APP_SECRET=env-secret");
    ASSERT_EQ(f.exitCode, 0) << f.err;
    EXPECT_EQ(nlohmann::json::parse(server.requests().at(0).body)["appsecret"], "flag-secret");
    EXPECT_EQ(f.err.find("flag-secret"), std::string::npos) << "debug lines mask the secret";
    // Shows that debug lines were written at all; otherwise the masking check above would also
    // pass on empty output.
    EXPECT_NE(f.err.find("=======>"), std::string::npos);

    // An unknown level, an unknown command and a score that is no number are usage errors, with a
    // code of their own.
    EXPECT_EQ(cli("--log-level Loud list").exitCode, 1);
    EXPECT_EQ(cli("--game-id g --app-secret s frobnicate").exitCode, 1);
    EXPECT_EQ(cli("--game-id g --app-secret s submit LB notanumber").exitCode, 1);
}
