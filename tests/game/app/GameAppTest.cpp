// rallydrift and rally-datacheck as processes: unusable data files stop both with the same
// message, the settings file's tournament section is read, and the daily reward timers count
// across restarts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "game/frontend/RewardTimer.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/WallClock.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ProcessRun;
using testsupport::slurp;

void write(const fs::path& p, const std::string& text) {
    testsupport::writeFile(p, text);
}

// Works on copies of the two data files in a directory named after the process id, so edits leave
// the originals alone and test processes running side by side stay apart. The member order
// matters, because assets and data are built from dir. SetUp does not create data.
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
        return testsupport::runCommand(env + " " + command, dir);
    }
    ProcessRun game(const std::string& args, const std::string& env = {}) {
        // The caller's args come last, so the timers test's --frames 320 follows the fixed
        // --frames 2 and has to override it for the garage to be reached.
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
        // Without a match the file would stay sound and the case would prove nothing. The
        // assertion returns from this helper only; the calling test goes on with the failure
        // recorded.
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
        // False where only the start of the message is compared, because the rest is the JSON
        // parser's own wording.
        bool whole = true;
    };
    // The expected messages begin with the full path. The game is given only the assets directory,
    // so it must arrive at the same path text that datacheck gets on its command line.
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
        // Called again by hand to bring back sound copies. Otherwise the broken cars.json of an
        // earlier case would still be there when the levels.json case runs. It also clears the
        // data directory left by the previous start.
        SetUp();
        edit(c.file, c.from, c.to);
        const ProcessRun check = datacheck();
        const ProcessRun started = game("--assets " + assets.string());
        SCOPED_TRACE(c.message);
        // Unusable data files end both programs with 1; the settings test below expects 2 for an
        // unusable settings file.
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_EQ(started.exitCode, 1);
        // Only the first line of the error output counts. Without a line break, find gives npos
        // and substr keeps the whole text.
        const std::string checkLine = check.err.substr(0, check.err.find('\n'));
        const std::string gameLine = started.err.substr(0, started.err.find('\n'));
        // rfind with position 0 tests whether the line starts with the prefix. It has to be fatal,
        // since the substr calls below throw when the line is shorter than the prefix they cut
        // off.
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
    // The unknown key "other" must not stop the game, and the AppSecret value is a marker that the
    // checks below search for in the standard output, the error output and the log.
    write(config, R"({"tournament": {"scheme": "http", "host": "127.0.0.1:9911", "gameID": "rally-test",
                                      "AppSecret": "not-for-the-screen"}, "other": 1})");
    const ProcessRun r = game("--print-state --config " + config.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole standard output has to be one JSON document, because parse throws on extra text
    // around it.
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
    // The data directory still holds a config.json with a usable host, so the exit code also shows
    // that the game does not fall back to it when the file named by --config is refused. The same
    // goes for the missing file below.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find(config.string()), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("\"tournament.host\" must be text"), std::string::npos) << bad.err;
    const ProcessRun missing = game("--config " + (dir / "none.json").string());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.json"), std::string::npos) << missing.err;
}

// ---- the daily reward timers across restarts of the game -------------------------------------

namespace {

/// The stored values a garage run printed.
nlohmann::json prefsOf(const ProcessRun& r) {
    // Needs a run with --print-state. Callers assert the exit code first, since parse throws on
    // output that is not JSON.
    return nlohmann::json::parse(r.out)["prefs"];
}

}  // namespace

TEST_F(GameAppTest, DailyTimersCountInWallClockTimeAcrossRestarts) {
    // The start-up scene opens the garage after 5 s (300 frames).
    const std::string toGarage = "--print-state --frames 320";
    const fs::path store = data / engine::PlayerPrefs::kFileName;
    auto localNow = [] { return engine::WallClock::nowLocalMillis(); };
    // Turns the stored local time text into milliseconds. A value that cannot be read becomes -1,
    // which lies below the lower bounds used here and so fails the check.
    auto endOf = [](const nlohmann::json& prefs, const std::string& car) {
        const auto t = game::RewardTimer::ParseLocalTime(prefs.value("targetTime" + car, std::string()));
        return t ? *t : std::int64_t{-1};
    };
    // Writes stored values while the game is closed, as a clock change or a damaged value leaves them.
    auto storeWhileClosed = [&](const std::vector<std::pair<std::string, std::string>>& values) {
        // Opens the game's own store file from the test process. Save has to come before the
        // return to memory, which detaches this process from the file before the game starts
        // again.
        ASSERT_TRUE(engine::PlayerPrefs::UseFile(store.string()));
        for (const auto& [k, v] : values) engine::PlayerPrefs::SetString(k, v);
        ASSERT_TRUE(engine::PlayerPrefs::Save());
        engine::PlayerPrefs::UseMemory();
    };

    // First start: each timed car stores the end of its wait.
    const std::int64_t before = localNow();
    const ProcessRun first = game(toGarage);
    const std::int64_t after = localNow();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto p1 = prefsOf(first);
    for (const auto& [car, wait] :
         {std::pair<std::string, std::int64_t>{"4", 86400}, {"9", 172800}, {"13", 259200}}) {
        SCOPED_TRACE(car);
        EXPECT_GE(endOf(p1, car), before + wait * 1000);
        EXPECT_LE(endOf(p1, car), after + wait * 1000);
        EXPECT_TRUE(p1.contains("RewardTimerClass" + car));
        EXPECT_EQ(p1["notification set" + car], 1);
    }
    const std::string end4 = p1["targetTime4"];

    // A restart resumes the same wait.
    const ProcessRun second = game(toGarage);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Compared as text: a wait started anew would be counted from this later start instead of
    // keeping the stored end.
    EXPECT_EQ(prefsOf(second)["targetTime4"], end4);
    EXPECT_FALSE(prefsOf(second).contains("car4skin0"));

    // While the game was closed: car 4's wait passed (the clock moved on), car 9's end was
    // damaged, car 13's lies a month ahead (the clock was set back).
    storeWhileClosed(
        {{"targetTime4", game::RewardTimer::FormatLocalTime(localNow() - 60 * 1000)},
         {"targetTime9", "not a time"},
         {"targetTime13", game::RewardTimer::FormatLocalTime(localNow() + 30LL * 86400 * 1000)}});
    // Cars 9 and 13 are expected to begin their full wait again during the third run, so the
    // bounds need new clock readings. Car 13's stored end, 30 days ahead, cannot come from its
    // 3-day wait.
    const std::int64_t before3 = localNow();
    const ProcessRun third = game(toGarage);
    const std::int64_t after3 = localNow();
    ASSERT_EQ(third.exitCode, 0) << third.err;
    const auto p3 = prefsOf(third);
    // Car 4's end lay one minute in the past, so this start opens its skins 0 to 4.
    for (int m = 0; m < 5; ++m) EXPECT_EQ(p3["car4skin" + std::to_string(m)], 1) << m;
    EXPECT_EQ(p3["have a new car"], 1);
    for (const auto& [car, wait] : {std::pair<std::string, std::int64_t>{"9", 172800}, {"13", 259200}}) {
        SCOPED_TRACE(car);
        EXPECT_GE(endOf(p3, car), before3 + wait * 1000);
        EXPECT_LE(endOf(p3, car), after3 + wait * 1000);
        // A damaged or far-off end must not open the car; it only restarts the wait.
        EXPECT_FALSE(p3.contains("car" + car + "skin0"));
    }
    const std::string log = slurp(data / "rallydrift.log");
    EXPECT_NE(log.find("daily timer 9: the stored end of the wait cannot be read"), std::string::npos) << log;
    EXPECT_NE(log.find("daily timer 13: the stored end of the wait is"), std::string::npos) << log;

    // The brought-back ends hold across the next restart; car 4 stays open.
    const ProcessRun fourth = game(toGarage);
    ASSERT_EQ(fourth.exitCode, 0) << fourth.err;
    const auto p4 = prefsOf(fourth);
    // Equal ends show that the third run wrote the new ends to the store and did not just hold
    // them in memory.
    EXPECT_EQ(p4["targetTime9"], p3["targetTime9"]);
    EXPECT_EQ(p4["targetTime13"], p3["targetTime13"]);
    EXPECT_EQ(p4["car4skin0"], 1);
}
