// The start-up scene's values and the tournament link's bookkeeping.

#include "FrontendFixture.h"
#include "TourneyProbe.h"

#include "game/common/GameLog.h"
#include "game/frontend/LoadTheLevel.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/openFirstScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/TimeReplayPlayer.h"
#include "tournament/connector/UserDataContainer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace fronttest {

using namespace game;
using engine::GameObject;

TEST_F(FrontendTest, StartupWritesTheValuesOfEveryStartAndOpensTheGarageAfterFiveSeconds) {
    set(PrefKeys::kCar, 5);
    set(PrefKeys::kSkin, 2);
    set(PrefKeys::kLastLevel, 12);
    set(PrefKeys::kRate, 3);
    // The values are written while the component is being added, as the checks follow without a
    // frame in between. The settings stored above differ from the expected ones, so a reset that
    // did not happen would show; the rate counts up from 3 to 4.
    GameObject::Create("First")->AddComponent<openFirstScene>();
    EXPECT_EQ(get(PrefKeys::carSkin(0, 0)), 2);
    EXPECT_EQ(get(PrefKeys::kCar), 0);
    EXPECT_EQ(get(PrefKeys::kSkin), 0);
    EXPECT_EQ(get(PrefKeys::kLastLevel), 0);
    EXPECT_EQ(get(PrefKeys::kFirstOpen), 1);
    EXPECT_EQ(get(PrefKeys::kRate), 4);
    // With the one frame that sceneAfterFrame() adds, 4.92 s have passed at the first check and
    // 5.12 s at the second, which encloses the five seconds.
    eng->stepSeconds(4.9, 0.02);
    EXPECT_EQ(sceneAfterFrame(), "Test");
    eng->stepSeconds(0.2, 0.02);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "garage");
}

TEST_F(FrontendTest, IntroductionChoicesAndTheTestDrive) {
    auto* first = GameObject::Create("First")->AddComponent<openFirstScene>();
    first->controlSelectTutorial(2);
    first->cameraSelectTutorial(1);
    first->copilotSelectTutorial(2);
    first->brakeAssistSelectTutorial(1);
    EXPECT_EQ(get(PrefKeys::kControlsSettings), 2);
    EXPECT_EQ(get(PrefKeys::kCameraSettings), 1);
    EXPECT_EQ(get(PrefKeys::kCopilotSettings), 2);
    EXPECT_EQ(get(PrefKeys::kAutoBrakeSettings), 1);
    first->testCarSelectTutorial(1);
    EXPECT_EQ(get(PrefKeys::kCar), 15);
    EXPECT_EQ(get(PrefKeys::kSkin), 4);
    EXPECT_EQ(get(PrefKeys::kQualtySettings), 1);
    EXPECT_EQ(get(PrefKeys::kSensitivitySettings), 1);
    // Level 8 counted from 0 is id 9, the first of season 2, which is why the test drive ends in
    // "Sezon_2_RallyMap".
    EXPECT_EQ(get(PrefKeys::kSelectedLevel), 8);
    eng->stepSeconds(0.5, 0.02);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Sezon_2_RallyMap");
}

class TourneyTest : public FrontendTest {
protected:
    // The base class comes first because it makes the engine and the empty store. The probe must
    // stand before the manager is added, since the manager starts the client at once and the probe
    // records that.
    void SetUp() override {
        FrontendTest::SetUp();
        probe = std::make_unique<gametest::TourneyProbe>();
        tm = GameObject::Create("TourneyManager")->AddComponent<TourneyManager>();
    }
    void TearDown() override {
        // The probe goes before the engine, the reverse of the order in which they were set up.
        probe.reset();
        FrontendTest::TearDown();
        // Both switches apply to the whole process, and the manager turns the game's own lines
        // off. They are turned on again so that later tests do not run silenced.
        engine::Log::setEnabled(true);
        GameLog::setEnabled(true);
    }
    /// The balance of "key_gems" the client was handed (-1: none).
    static long long handedCoins() {
        // The lookup gives a pointer, null as long as no balance has been handed over.
        const std::int64_t* b =
            Tolvyn::Tourney::Connector::UserDataContainer::Instance().userMoney.find("key_gems");
        return b ? *b : -1;
    }
    std::unique_ptr<gametest::TourneyProbe> probe;
    TourneyManager* tm = nullptr;
};

TEST_F(TourneyTest, OneInstanceSurvivesSceneLoads) {
    EXPECT_EQ(TourneyManager::Instance.get(), tm);
    EXPECT_TRUE(probe->logged("InitializeArenaSdk Hit >>>>")) << "the client is started";
    EXPECT_NE(Tolvyn::Tourney::Connector::CommunicationController::Instance()._client, nullptr);
    EXPECT_EQ(Tolvyn::Tourney::Connector::ArenaSDKEvent::Instance().OnPlay.size(), 1u);
    GameObject::Create("Second")->AddComponent<TourneyManager>();
    // The second manager removes itself, but this takes effect at the end of the frame, so
    // counting before this step would find two.
    eng->step(1, 0.02);  // the newcomer is gone at the end of the frame
    EXPECT_EQ(eng->FindObjectsOfType<TourneyManager>(true).size(), 1u);
    EXPECT_EQ(Tolvyn::Tourney::Connector::ArenaSDKEvent::Instance().OnPlay.size(), 1u) << "subscribed once";
    eng->loadScene("garage");
    // loadScene() carries out the load during the following frames, unlike loadSceneNow(), so
    // frames have to pass before the manager's survival means anything.
    eng->step(2, 0.02);
    EXPECT_EQ(TourneyManager::Instance.get(), tm);
    EXPECT_EQ(eng->FindObjectsOfType<TourneyManager>(true).size(), 1u);
}

TEST_F(TourneyTest, TheLinkSilencesOnlyTheGamesOwnInformationalLines) {
    // Lines as the game's log file and standard error receive them.
    const auto file = std::filesystem::temp_directory_path() / ("rally-log-" + std::to_string(::getpid()));
    std::filesystem::remove(file);
    engine::Log::setFile(file.string());
    std::vector<std::string> lines;
    // The sink refers to the local list, so the old sink has to be back in place before this
    // function ends.
    auto old = engine::Log::setSink([&](engine::LogType, const std::string& m) { lines.push_back(m); });

    tm->OnWatchAdRequired();  // the game's own informational line
    GameLog::Info("Submitting Score");
    engine::Log::Info("engine line");
    engine::Log::Warning("a warning");
    engine::Log::Error("an error");
    // An exception is logged as its context and its message, here "Update: boom", and counts as an
    // error that the link must let through.
    engine::Log::Exception(std::runtime_error("boom"), "Update");
    // Switching the engine log off keeps warnings and errors too.
    engine::Log::setEnabled(false);
    engine::Log::Info("quiet engine line");
    engine::Log::Error("still an error");

    engine::Log::setSink(std::move(old));
    // The log lets go of the file before it is read back and deleted below.
    engine::Log::setFile("");
    const std::vector<std::string> expected = {"engine line", "a warning", "an error", "Update: boom",
                                               "still an error"};
    EXPECT_EQ(lines, expected);
    std::ifstream in(file);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is searched for each line instead of being compared as a whole, so anything written
    // around the messages does not matter.
    for (const std::string& l : expected) EXPECT_NE(log.find(l), std::string::npos) << l;
    EXPECT_EQ(log.find("Watch ad"), std::string::npos);
    EXPECT_EQ(log.find("Submitting"), std::string::npos);
    std::filesystem::remove(file);
}

// With no balance stored, opening the screens writes 250 and hands the same amount to the client.
// The second opening finds 40 and passes it on unchanged, which shows that the gift is not
// repeated when the balance is low.
TEST_F(TourneyTest, OpeningTheScreensGivesAFreshInstall250Coins) {
    tm->OpenUI();
    EXPECT_EQ(get(PrefKeys::kMyCoins), 250);
    ASSERT_EQ(probe->opened.size(), 1u);
    EXPECT_EQ(probe->opened[0].panel, Tolvyn::Tourney::Connector::Panels::TourneyPanel);
    EXPECT_EQ(handedCoins(), 250);
    EXPECT_EQ(sceneAfterFrame(), "garage");
    set(PrefKeys::kMyCoins, 40);
    tm->OpenUI();
    EXPECT_EQ(handedCoins(), 40);
}

TEST_F(TourneyTest, MoneyUpdatesAreNotClamped) {
    struct Case {
        int start, amount;
        bool increase;
        int after;
    };
    // The flag decides between adding and subtracting, and the sum is held to the range of an int:
    // 2147483600 + 100 would be 2147483700, so 2147483647 is stored. Zero is no limit, as 50 - 100
    // gives -50.
    const Case cases[] = {
        {50, 100, false, -50},
        {50, 100, true, 150},
        {0, 1, true, 1},
        {2147483600, 100, true, 2147483647},  // saturates instead of wrapping round
        {-2147483600, 100, false, -2147483647 - 1},
        {100, -30, true, 70},  // a negative amount counts as it says
    };
    for (const auto& c : cases) {
        set(PrefKeys::kMyCoins, c.start);
        tm->UserMoneyUpdate(c.amount, "key_gems", c.increase);
        EXPECT_EQ(get(PrefKeys::kMyCoins), c.after) << c.start << (c.increase ? " + " : " - ") << c.amount;
    }
}

// Reading text as an integer without converting it would turn 500 coins into 0, and the update
// would then store -30 instead of 470. Spaces around the number are ignored, as " 80 " shows.
TEST_F(TourneyTest, ABalanceStoredAsTextIsConvertedNotZeroed) {
    PlayerPrefs::SetString(PrefKeys::kMyCoins, "500");
    tm->UserMoneyUpdate(30, "key_gems", false);
    EXPECT_EQ(get(PrefKeys::kMyCoins), 470);
    PlayerPrefs::SetString(PrefKeys::kMyCoins, " 80 ");
    tm->OpenUI();
    EXPECT_EQ(handedCoins(), 80) << "the balance handed to the client";
    // Text that is no number reads as 0, as an absent key.
    PlayerPrefs::SetString(PrefKeys::kMyCoins, "lots");
    tm->UserMoneyUpdate(5, "key_gems", true);
    EXPECT_EQ(get(PrefKeys::kMyCoins), 5);
}

TEST_F(TourneyTest, MatchesLaunchTheirLevels) {
    struct Case {
        const char* race;
        int selected;
        bool drift;
        const char* scene;
    };
    const Case cases[] = {
        {"RaceOne", 0, false, "Sezon_1_RallyMap"},   {"RaceTwo", 9, false, "Sezon_2_RallyMap"},
        {"RaceDuel", 25, false, "Sezon_4_RallyMap"}, {"DriftDuel", 15, true, "Sezon_2_DriftMap"},
        {"DriftOne", 23, true, "Sezon_3_DriftMap"},  {"DriftTwo", 31, true, "Sezon_4_DriftMap"}};
    for (const auto& c : cases) {
        eng->loadSceneNow("Test");
        // The match is started through the scene's loader. The one from the last pass went with
        // its scene, so each pass needs its own.
        GameObject::Create("Loader")->AddComponent<LoadTheLevel>();
        // The mode starts out as the opposite of what is expected, so the check below passes just
        // when OnPlay() has really set it.
        DriftRaceController::isDriftMode = !c.drift;
        TourneyMatch m;
        m.matchType = EMatchType::Tournament;
        m.metaData["Race"] = c.race;
        tm->OnPlay(m);
        EXPECT_TRUE(tm->isTounery);
        EXPECT_EQ(tm->matchType, EMatchType::Tournament);
        EXPECT_TRUE(gametest::TourneyProbe::recording());
        EXPECT_EQ(Tolvyn::Tourney::Connector::ArenaSDKEvent::Instance().replayRecorder->replayData.gameData,
                  (std::map<std::string, std::string>{{"game_type", "timedrace"}}));
        // Levels count from 0 here as well: "RaceTwo" stores 9, which is id 10 in season 2, and
        // "DriftDuel" stores 15, which is id 16, that season's drift map.
        EXPECT_EQ(get(PrefKeys::kSelectedLevel), c.selected) << c.race;
        EXPECT_EQ(DriftRaceController::isDriftMode, c.drift) << c.race;
        EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::kIsFreeRide));
        EXPECT_EQ(sceneAfterFrame(), c.scene) << c.race;
    }
    // An unknown race starts nothing (the recording is started all the same).
    eng->loadSceneNow("Test");
    TourneyMatch m;
    m.metaData["Race"] = "RaceNine";
    // The recorder left by the matches above is dropped first, so a recording found afterwards
    // must come from this call.
    Tolvyn::Tourney::Connector::ArenaSDKEvent::Instance().replayRecorder.reset();
    tm->OnPlay(m);
    EXPECT_TRUE(gametest::TourneyProbe::recording());
    EXPECT_EQ(sceneAfterFrame(), "Test");
}

TEST_F(TourneyTest, DuelsSendNoLiveScoresButCarryTheOpponentsRun) {
    TourneyMatch m;
    m.matchType = EMatchType::Duel;
    m.metaData["Race"] = "RaceDuel";
    m.replayData =
        R"({"game_data":{},"time_type":true,"interval_data":[{"i":"0","d":"0"},{"i":"95000","d":null}]})";
    // Besides launching the match, OnPlay() reads the opponent's recording from the match's text
    // and gives it to the replay player.
    tm->OnPlay(m);
    auto opponent = Tolvyn::Tourney::Connector::TimeReplayPlayer::Instance().GetOpponentReplayData();
    ASSERT_TRUE(opponent) << "the opponent's run goes to the replay player";
    ASSERT_EQ(opponent->intervalData.size(), 2u);
    EXPECT_EQ(opponent->intervalData[1].i, "95000");
    gametest::TourneyProbe::startRun(EMatchType::Duel);
    // In a duel the running score is held back, so the list of live scores stays empty; the result
    // goes out once, after the run.
    tm->UpdateLbScore(120, "");
    EXPECT_TRUE(probe->liveScores().empty());
    tm->SubmitScore(120, "02:00.000");
    tm->StopRecording();
    // The score is handed over neither by SubmitScore() nor by StopRecording() in a way the test
    // relies on at once; it allows a quarter of a second of frames before looking for the single
    // submission.
    eng->stepSeconds(0.25, 0.02);
    ASSERT_EQ(probe->handedCount("SubmitDuelScore"), 1);
    const auto& h = probe->handed[0];
    EXPECT_EQ(h.score, 120);
    EXPECT_EQ(h.subScore, 0);
    EXPECT_EQ(h.display, "02:00.000");
    ASSERT_TRUE(h.replay) << "a duel's score travels with the recording";
    EXPECT_FALSE(h.replay->intervalData.empty());

    m.matchType = EMatchType::Friendly;
    tm->OnPlay(m);
    tm->UpdateLbScore(7, "ignored");
    // The same match played as a friendly one does send live scores. The list holds 7 alone, which
    // also confirms that the duel's 120 was dropped and not kept back for later.
    EXPECT_EQ(probe->liveScores(), (std::vector<long long>{7}));
}

TEST_F(TourneyTest, ALoaderEnabledAfterATournamentRunReopensTheScreens) {
    eng->loadSceneNow("garage");
    // The flag stands for a return from a tournament run, and the loader looks at it when it is
    // enabled. It therefore has to be set before the loader is added.
    tm->backfromGamePlay = true;
    GameObject::Create("Loader")->AddComponent<LoadTheLevel>();
    EXPECT_EQ(probe->opened.size(), 1u);
    tm->backfromGamePlay = false;
    GameObject::Create("Loader2")->AddComponent<LoadTheLevel>();
    // The count is still 1 and not 2: with the flag cleared, a further loader opens nothing.
    EXPECT_EQ(probe->opened.size(), 1u);
}

}  // namespace fronttest
