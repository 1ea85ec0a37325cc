// rallydrift and rally-datacheck as processes: unusable data files stop both with the same
// message, and the settings file's tournament section is read.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct ProcessRun {
    int exitCode = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class GameAppTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("rallydrift-app-test-" + std::to_string(::getpid()));
    fs::path assets = dir / "assets";
    fs::path data = dir / "data";

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(assets);
        fs::copy_file(fs::path(RALLY_ASSETS_DIR) / "levels.json", assets / "levels.json");
        fs::copy_file(fs::path(RALLY_ASSETS_DIR) / "cars.json", assets / "cars.json");
    }
    void TearDown() override { fs::remove_all(dir); }

    ProcessRun run(const std::string& command, const std::string& env = {}) {
        const fs::path out = dir / "out", err = dir / "err";
        const std::string cmd =
            env + " " + command + " >" + out.string() + " 2>" + err.string() + " </dev/null";
        const int rc = std::system(cmd.c_str());
        ProcessRun r;
        r.exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    ProcessRun game(const std::string& args, const std::string& env = {}) {
        return run(
            std::string(RALLYDRIFT) + " --headless --frames 2 --data-dir " + data.string() + " " + args, env);
    }
    ProcessRun datacheck() {
        return run(std::string(RALLY_DATACHECK) + " --levels " + (assets / "levels.json").string() +
                   " --cars " + (assets / "cars.json").string());
    }
    /// Replaces the first `from` of a data file.
    void edit(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = slurp(assets / file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        write(assets / file, text.replace(at, from.size(), to));
    }
};

}  // namespace

TEST_F(GameAppTest, UnusableDataFilesStopTheBuildStepAndTheGameWithTheSameMessage) {
    // Sound files: both go on.
    EXPECT_EQ(datacheck().exitCode, 0);
    const ProcessRun good = game("--assets " + assets.string());
    EXPECT_EQ(good.exitCode, 0) << good.err;

    struct Case {
        const char* file;
        std::string from, to;
        std::string message;  // after the program's name; its start for a syntax error
        bool whole = true;
    };
    const std::string cars = (assets / "cars.json").string();
    const std::string levels = (assets / "levels.json").string();
    const Case cases[] = {
        {"cars.json", "[0.776, 0.9, 0.225]", "\"red\"",
         cars + ": car 0, skin 1: \"color\": must be [r, g, b] of numbers 0..1, got \"red\""},
        {"cars.json", "\"length\": 4.52", "\"length\": \"long\"",
         cars + ": car 1: \"length\": must be a number, got \"long\""},
        {"cars.json", "\"cars\": [", "\"cars\": [[", cars + ": not valid JSON: ", false},
        {"levels.json", "\"weather\": \"sunny2\"", "\"weather\": \"rain\"",
         levels + ": level 2: \"weather\": must be one of sunny1, sunny2, foggy1, foggy2, cloudy1, sunset1, "
                  "sunny3, "
                  "got \"rain\""},
    };
    for (const Case& c : cases) {
        SetUp();
        edit(c.file, c.from, c.to);
        const ProcessRun check = datacheck();
        const ProcessRun started = game("--assets " + assets.string());
        SCOPED_TRACE(c.message);
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_EQ(started.exitCode, 1);
        const std::string checkLine = check.err.substr(0, check.err.find('\n'));
        const std::string gameLine = started.err.substr(0, started.err.find('\n'));
        ASSERT_EQ(checkLine.rfind("rally-datacheck: ", 0), 0u) << check.err;
        ASSERT_EQ(gameLine.rfind("rallydrift: ", 0), 0u) << started.err;
        const std::string fromCheck = checkLine.substr(std::string("rally-datacheck: ").size());
        const std::string fromGame = gameLine.substr(std::string("rallydrift: ").size());
        EXPECT_EQ(fromGame, fromCheck) << "one reader, one message";
        if (c.whole)
            EXPECT_EQ(fromGame, c.message);
        else
            EXPECT_EQ(fromGame.rfind(c.message, 0), 0u) << fromGame;
    }
}

TEST_F(GameAppTest, TheSettingsFileSetsTheTournamentService) {
    const fs::path config = dir / "settings.json";
    write(config, R"({"tournament": {"scheme": "http", "host": "127.0.0.1:9911", "gameID": "rally-test",
                                      "AppSecret": "not-for-the-screen"}, "other": 1})");
    const ProcessRun r = game("--print-state --config " + config.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["tournament"]["config"], config.string());
    EXPECT_EQ(state["tournament"]["scheme"], "http");
    EXPECT_EQ(state["tournament"]["host"], "127.0.0.1:9911");
    EXPECT_EQ(state["tournament"]["gameID"], "rally-test");
    EXPECT_EQ(r.out.find("not-for-the-screen"), std::string::npos);
    EXPECT_EQ(r.err.find("not-for-the-screen"), std::string::npos);
    EXPECT_EQ(slurp(data / "rallydrift.log").find("not-for-the-screen"), std::string::npos);

    // Without --config the data directory's config.json is read.
    fs::create_directories(data);
    write(data / "config.json", R"({"tournament": {"host": "tourney.test:8443"}})");
    const ProcessRun byDefault = game("--print-state");
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
    EXPECT_EQ(nlohmann::json::parse(byDefault.out)["tournament"]["host"], "tourney.test:8443");

    // A settings file the client's reader refuses stops the game, naming file and key.
    write(config, R"({"tournament": {"host": 8100}})");
    const ProcessRun bad = game("--config " + config.string());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find(config.string()), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("\"tournament.host\" must be text"), std::string::npos) << bad.err;
    const ProcessRun missing = game("--config " + (dir / "none.json").string());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.json"), std::string::npos) << missing.err;
}
