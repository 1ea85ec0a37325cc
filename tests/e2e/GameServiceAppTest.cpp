// rallydrift as a process: with no service configured it runs the reference service itself, in
// its data directory, with credentials made on the first start and kept (mode 0600); a settings
// file whose tournament section has a host names the service instead; --print-state says which.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

using testsupport::slurp;

class GameServiceAppTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("rallydrift-service-test-" + std::to_string(::getpid()));
    fs::path data = dir / "data";

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs the game headless for a few seconds of frames; its state, or a failure.
    nlohmann::json game(const std::string& extra = {}) {
        const testsupport::ProcessRun r = testsupport::runCommand(
            std::string("env -u DISPLAY -u TOURNEY_APP_SECRET ") + RALLYDRIFT +
                " --headless --frames 120 --print-state --data-dir " + data.string() + " " + extra,
            dir);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        stderrText = r.err;
        return nlohmann::json::parse(r.out);
    }
    std::string stderrText;
};

TEST_F(GameServiceAppTest, AFreshMachinePlaysAgainstTheServiceInsideTheGame) {
    const nlohmann::json first = game();
    const auto& t = first["tournament"];
    EXPECT_EQ(t["service"], "embedded");
    EXPECT_EQ(t["scheme"], "http");
    const std::string host = t["host"];
    EXPECT_EQ(host.rfind("127.0.0.1:", 0), 0u) << host;
    EXPECT_EQ(t["address"], "http://" + host);
    const std::string gameId = t["gameID"];
    EXPECT_EQ(gameId.rfind("rallydrift-", 0), 0u) << gameId;
    EXPECT_EQ(t["database"], (data / "tourney.sqlite").string());

    // Its database and credentials beside it, readable by the user alone.
    ASSERT_TRUE(fs::exists(data / "tourney.sqlite"));
    const fs::path secrets = data / "tourney.sqlite.games.json";
    struct stat st {};
    ASSERT_EQ(::stat(secrets.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const auto games = nlohmann::json::parse(slurp(secrets));
    const std::string secret = games["games"][0]["app_secret"];
    EXPECT_EQ(games["games"][0]["id"], gameId);
    EXPECT_GE(secret.size(), 32u);
    EXPECT_EQ(first.dump().find(secret), std::string::npos) << "never the secret";
    EXPECT_EQ(slurp(data / "rallydrift.log").find(secret), std::string::npos);
    EXPECT_EQ(stderrText.find(secret), std::string::npos);
    EXPECT_TRUE(fs::exists(data / "tourney-requests.log")) << "the service keeps its request log there";

    // The next start keeps the credentials and the database.
    const nlohmann::json second = game();
    EXPECT_EQ(second["tournament"]["gameID"], gameId);
    EXPECT_EQ(nlohmann::json::parse(slurp(secrets))["games"][0]["app_secret"], secret);
}

TEST_F(GameServiceAppTest, AConfiguredServiceReplacesTheOneInsideTheGame) {
    const fs::path config = dir / "settings.json";
    std::ofstream(config)
        << R"({"tournament": {"scheme": "http", "host": "127.0.0.1:9911", "gameID": "rally-test"}})";
    const nlohmann::json state = game("--config " + config.string());
    EXPECT_EQ(state["tournament"]["service"], "configured");
    EXPECT_EQ(state["tournament"]["host"], "127.0.0.1:9911");
    EXPECT_EQ(state["tournament"]["gameID"], "rally-test");
    EXPECT_FALSE(fs::exists(data / "tourney.sqlite")) << "no service of its own";
}

TEST_F(GameServiceAppTest, ASectionWithoutAHostKeepsTheServiceInsideTheGame) {
    // A player who only sets the client's log level or name must not lose the tournaments.
    const fs::path config = dir / "settings.json";
    std::ofstream(config) << R"({"tournament": {"LogLevel": "None", "userName": "Ria"}})";
    const nlohmann::json state = game("--config " + config.string());
    EXPECT_EQ(state["tournament"]["service"], "embedded");
    EXPECT_EQ(state["tournament"]["scheme"], "http");
    EXPECT_EQ(state["tournament"]["config"], config.string());
    EXPECT_TRUE(fs::exists(data / "tourney.sqlite"));
}

}  // namespace
