// The game with the tournament service it starts itself, driven as a player would: the garage's
// tournament button, the lobby, the matchmaking screen, a scripted drive that ends on a crash, and
// the result screens. A duel's second player meets the first player's recorded run and submits a
// recording of his own; a friendly run; the lobby after the session token was dropped; no network.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "EmbeddedService.h"
#include "game/content/GameContent.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/RallyProgress.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/carSelectButton.h"
#include "platform/core/Application.h"
#include "platform/core/DeviceServices.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SystemInfo.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/TimeReplayPlayer.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/TournamentRoot.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/TourneyPanel.h"
#include "tournament/screens/UIPanelController.h"
#include "tournament/screens/UpdatePlayerDetails.h"
#include "tourney/Config.h"

namespace {

using namespace Tolvyn::Tourney;
using Connector::Panels;
using UI::UIPanelController;

// Length of one simulated frame in seconds. play() divides by it, so play(0.5) runs 10 frames and
// play(14) runs 280.
constexpr double kDt = 0.05;

// Gives each test its own temporary directory, its own service and its own engine. Preferences,
// device identity and the drift flag are process-wide, so SetUp sets what the tests rely on, and
// TearDown resets the device services and the flag.
class GameTournamentTest : public ::testing::Test {
protected:
    std::string dir;
    std::unique_ptr<EmbeddedService> service;
    // Declared after the service, so even without TearDown the engine is destroyed first, while
    // the service still exists.
    std::unique_ptr<engine::Engine> eng;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/rally-game-tourney-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Comes before the SetInt calls below, so that the values they write land in the store the
        // tests use.
        engine::PlayerPrefs::UseMemory();
        engine::SystemInfo::SetDeviceUniqueIdentifier("player-a");
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        service = EmbeddedService::Start(dir, tourney::Config::defaultAssetsDir());
        eng = std::make_unique<engine::Engine>();
        RegisterGameContent(*eng);
        engine::PlayerPrefs::SetInt("car0skin0", 2);
        engine::PlayerPrefs::SetInt("first open", 1);
        // The tournament root takes its settings from the running service, so the service has to
        // be started before this line, and the garage scene is loaded only afterwards.
        UI::CreateTournamentRoot(service->clientSettings({}));
        eng->loadSceneNow("garage");
        settle();
    }
    void TearDown() override {
        // The engine goes before the service, so that nothing in the game is still running when
        // its server disappears.
        eng.reset();
        service.reset();
        engine::ResetDeviceServices();
        // The flag is static and outlives the engine. Left set by a drift run, it could send
        // finishTheRun() in the next test down the wrong branch.
        game::DriftRaceController::isDriftMode = false;
        // The overload with an error code reports a failed deletion instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// Lets the requests in flight finish (game time stands still meanwhile).
    void settle() {
        engine::HttpClient& http = engine::HttpClient::Default();
        // The limit is wall-clock time, because game time does not advance here. A request without
        // an answer then fails the test after 20 seconds instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (http.inFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            // Each round waits briefly for the network, then runs one frame of zero length so the
            // engine can react. The count is read again afterwards, so a request started by a
            // reply is waited for as well.
            http.waitForActivity(20);
            eng->step(1, 0.0);
        }
        ASSERT_EQ(http.inFlight(), 0u) << "the service did not answer";
    }
    /// Game time, with every request answered between frames.
    void play(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame. A quotient such as 279.9999
        // would otherwise be cut to 279 frames instead of 280.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) {
            eng->step(1, kDt);
            // Settling after each frame ties replies to game time: however slow the service is, an
            // answer arrives before the next frame starts.
            settle();
        }
    }
    UIPanelController& ui() { return UIPanelController::Instance(); }
    int coins() const { return engine::PlayerPrefs::GetInt("MyCoins"); }
    std::string scene() const { return engine::SceneManager::GetActiveScene().name; }

    /// The garage's tournament button; the lobby loads.
    /// A player without a name enters one first, as the lobby asks.
    void openTournaments() {
        // Needs the garage scene to be loaded, since the button is reached through the instance
        // that lives there.
        ASSERT_TRUE(game::carSelectButton::instance);
        ASSERT_TRUE(game::carSelectButton::instance->OpenTolvyn->Press());
        play(0.1);
        ASSERT_TRUE(ui().TourneylistLoaded) << "no lobby";
        if (engine::GameObject* entry = ui().TourneylistLoaded->ChangeName.get()) {
            auto* details = entry->GetComponent<UI::UpdatePlayerDetails>();
            ASSERT_NE(details, nullptr);
            // The name is derived from the device identifier, so the first player becomes "Racer
            // player-a" and the second gets a different name.
            details->nameInput->setText("Racer " + engine::SystemInfo::deviceUniqueIdentifier());
            ASSERT_TRUE(details->updateButton->Press());
            play(0.2);
            ASSERT_FALSE(ui().TourneylistLoaded->ChangeName) << "the name entry stays";
        }
    }
    UI::TourneyItem* row(const std::string& name) {
        // Looks only through the cards shown at the moment, so callers open the duel or friendly
        // list first. The first exact match wins; without one the test is marked as failed and
        // null is returned.
        for (UI::TourneyItem* r : ui().TourneylistLoaded->ShownCards())
            if (r && r->TourneyName->text() == name) return r;
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }
    /// The scripted car drifts from 8 s after the map loaded and crashes at 14 s: a tournament
    /// drift run ends on the crash.
    void driveAndCrash() {
        auto* car = eng->FindObjectOfType<engine::vehicle::TimelineDriver>(true);
        ASSERT_NE(car, nullptr) << "no timeline driver in " << scene();
        engine::vehicle::CarState still, drift;
        still.at = 0;
        still.speed = 0;
        drift.at = 8;
        drift.speed = 60;
        drift.drifting = true;
        // The car stands still from 0 s and drifts at speed 60 from 8 s, so the 14 seconds played
        // next cover the wait and leave some six seconds for a drift score to build up.
        car->setTimeline({still, drift});
        play(14);
        auto* race = eng->FindObjectOfType<game::DriftRaceController>(true);
        ASSERT_NE(race, nullptr);
        // A score of zero would mean that the timeline had no effect, and the checks on the result
        // screen would then prove nothing about a real run.
        ASSERT_GT(race->driftScore, 0.0f) << "the car drifts before the crash";
        // The crash is delivered by calling the handler with an empty collision, so it does not
        // depend on the car hitting anything on the map.
        race->OnCollisionEnter(engine::Collision{});
        EXPECT_TRUE(race->tourneyGameOver);
        // This extra second gives the game frames to react to the crash and settles its requests;
        // callers look at the result screen straight afterwards.
        play(1);
    }
    /// Ends the run as the level ends it: a drift run on a crash, a rally run at the finish line.
    void finishTheRun() {
        if (game::DriftRaceController::isDriftMode) {
            driveAndCrash();
            return;
        }
        auto* car = eng->FindObjectOfType<engine::vehicle::TimelineDriver>(true);
        ASSERT_NE(car, nullptr) << "no timeline driver in " << scene();
        // A single entry at time 0 is enough here: the car drives at speed 100 from the start,
        // with no standing phase.
        engine::vehicle::CarState go;
        go.at = 0;
        go.speed = 100;
        car->setTimeline({go});
        play(14);
        engine::GameObject* finish = engine::GameObject::Find("FinishCollider");
        ASSERT_NE(finish, nullptr);
        auto* zone = finish->GetComponent<engine::Collider>();
        auto* race = eng->FindObjectOfType<game::RallyProgress>(true);
        ASSERT_TRUE(zone && race);
        // The level's own finish collider is handed to the trigger handler, so the run ends
        // wherever the car has got to after 14 seconds.
        race->OnTriggerEnter(*zone);
        play(1);
    }
    /// Signs the next player in: another device, a fresh session.
    void nextPlayer(const std::string& device) {
        // The identifier is changed before StartSession, so that the sign-in is made for the new
        // device. The old session is dropped in between, so the check at the end cannot be met by
        // the previous player's session.
        engine::SystemInfo::SetDeviceUniqueIdentifier(device);
        Tolvyn::Common::TolvynController::Instance().CurrentSession.reset();
        auto t = Tolvyn::Common::TolvynController::Instance().StartSession("", std::nullopt, false);
        settle();
        ASSERT_TRUE(Tolvyn::Common::TolvynController::ChechkForSession());
    }
};

// Plays the same duel twice against one service, first as player-a and then as player-b. The
// recording taken from the first result screen is the yardstick for the opponent's run in the
// second half.
TEST_F(GameTournamentTest, ADuelsSecondPlayerMeetsTheFirstPlayersRecordedRun) {
    openTournaments();
    EXPECT_EQ(coins(), 250);
    ui().TourneylistLoaded->OpenDuelBtnClick();
    ASSERT_TRUE(row("Drift Duel")->PlayJoinBtn->Press());
    ASSERT_TRUE(ui().MatchMakingLoaded);
    play(11);  // the search and the reveal
    EXPECT_EQ(scene(), "Sezon_2_DriftMap");
    EXPECT_EQ(coins(), 200) << "the duel's entry fee";
    auto* tm = game::TourneyManager::Instance.get();
    ASSERT_TRUE(tm && tm->isTounery);
    EXPECT_EQ(tm->matchType, game::EMatchType::Duel);
    driveAndCrash();
    ASSERT_TRUE(ui().DuelResultLoaded) << "the duel result screen";
    // Kept beyond the life of this result screen, because the second half compares the opponent's
    // run with it entry by entry.
    auto firstRun = ui().DuelResultLoaded->scoreData->replayData;
    ASSERT_TRUE(firstRun) << "the duel's score travels with the recording";
    ASSERT_FALSE(firstRun->intervalData.empty());
    play(8);  // the reference run's delay, then the result
    const std::string banner = ui().DuelResultLoaded->banner;
    EXPECT_TRUE(banner == "YOU WIN" || banner == "YOU LOOSE" || banner == "DRAW") << banner;
    const int afterFirst = coins();
    // The fee of 50 took the balance from 250 to 200. A loss leaves it there, while a win or a
    // draw adds 90 and gives 290. The test accepts each of the three outcomes.
    EXPECT_EQ(afterFirst, banner == "YOU LOOSE" ? 200 : 290);

    // Back to the garage; the next player.
    ui().DuelResultLoaded->BackButtonClick();
    // Two steps lead back: the result screen returns to the lobby, and the lobby returns to the
    // garage, where openTournaments() can start again.
    ui().TourneylistLoaded->OnBackBtnClick();
    play(0.5);
    ASSERT_EQ(scene(), "garage");
    nextPlayer("player-b");
    openTournaments();
    ui().TourneylistLoaded->OpenDuelBtnClick();
    ASSERT_TRUE(row("Drift Duel")->PlayJoinBtn->Press());
    play(11);
    ASSERT_EQ(scene(), "Sezon_2_DriftMap");
    // tm still holds the pointer taken in the first half, so the test relies on the manager
    // surviving the scene changes in between.
    ASSERT_TRUE(tm->clientMatch.replayData);
    auto opponent = Connector::TimeReplayPlayer::Instance().GetOpponentReplayData();
    ASSERT_TRUE(opponent) << "the opponent's run is handed to the replay player";
    // The sizes have to match before the loop, because it indexes both recordings with the same k.
    ASSERT_EQ(opponent->intervalData.size(), firstRun->intervalData.size());
    for (size_t k = 0; k < firstRun->intervalData.size(); ++k) {
        EXPECT_EQ(opponent->intervalData[k].i, firstRun->intervalData[k].i);
        EXPECT_EQ(opponent->intervalData[k].d, firstRun->intervalData[k].d);
    }
    EXPECT_EQ(opponent->gameData.at("game_type"), "timedrace");
    play(2);  // the second player drives two seconds longer before the crash
    driveAndCrash();
    ASSERT_TRUE(ui().DuelResultLoaded);
    auto secondRun = ui().DuelResultLoaded->scoreData->replayData;
    ASSERT_TRUE(secondRun);
    // The longer drive has to show in the last entry. Equal values would suggest that the first
    // player's recording was handed back.
    EXPECT_NE(secondRun->intervalData.back().i, firstRun->intervalData.back().i) << "a recording of his own";
    play(8);
    // Only the presence of a banner is checked, since who wins depends on the two scores.
    EXPECT_FALSE(ui().DuelResultLoaded->banner.empty());
}

// Creates the friendly tournament through the controller, then enters it by name from the lobby as
// the same player, who is its only participant.
TEST_F(GameTournamentTest, AFriendlyRunIsSubmittedOnItsOwnLeaderboard) {
    auto& comm = Connector::CommunicationController::Instance();
    std::shared_ptr<Data::IAPICreateFriendly> created;
    (void)comm.CreateFriendly(
        "Cup", 2, 3, [&](std::shared_ptr<Data::IAPICreateFriendly> r) { created = r; }, nullptr);
    // The callback fills created while this runs. It also makes sure the tournament exists before
    // the lobby fetches its list.
    settle();
    ASSERT_TRUE(created);
    openTournaments();
    ui().TourneylistLoaded->OpenFriendlyBtnClick();
    ASSERT_TRUE(row("Cup")->PlayJoinBtn->Press());
    play(0.5);
    auto* tm = game::TourneyManager::Instance.get();
    ASSERT_TRUE(tm->isTounery);
    EXPECT_EQ(tm->matchType, game::EMatchType::Friendly);
    // The test does not fix which kind of level the friendly starts, so the helper picks a crash
    // or a finish line by the current mode.
    finishTheRun();
    ASSERT_TRUE(ui().ResultPanelLoaded) << "the score screen";
    ASSERT_TRUE(ui().ResultPanelLoaded->result);
    // With a single participant the run has to come first, on a board of exactly one record.
    EXPECT_EQ(ui().ResultPanelLoaded->result->MyRank(), 1);
    EXPECT_EQ(ui().ResultPanelLoaded->leaderBoardList.size(), 1u);
    EXPECT_EQ(coins(), 250) << "friendly tournaments cost nothing";
}

TEST_F(GameTournamentTest, TheLobbyLoadsAfterTheTokenWasDropped) {
    // The token is cleared after start-up, so opening the lobby has to obtain a new one before
    // cards and balance can appear.
    Tolvyn::Common::TolvynController::Instance().setAuthToken("");
    openTournaments();
    EXPECT_TRUE(Tolvyn::Common::TolvynController::ChechkForSession()) << "authenticated again";
    EXPECT_FALSE(ui().TourneylistLoaded->ShownCards().empty());
    EXPECT_EQ(ui().TourneylistLoaded->CurrencyText->text(), "250");
}

TEST_F(GameTournamentTest, WithoutNetworkTheLobbySaysSoAndNoCoinsMove) {
    // Switched off only after SetUp has settled, so the game starts normally and it is the lobby
    // that meets the missing network.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    openTournaments();
    EXPECT_TRUE(ui().TourneylistLoaded->DialogueUI->activeSelf());
    EXPECT_EQ(ui().TourneylistLoaded->dialogueHeader->text(), "Server Error");
    EXPECT_TRUE(ui().TourneylistLoaded->ShownCards().empty());
    ASSERT_TRUE(ui().TourneylistLoaded->dialogueButton1->Press());  // "Home"
    play(0.2);
    EXPECT_EQ(scene(), "garage");
    EXPECT_TRUE(game::carSelectButton::instance->garagePanel->activeSelf()) << "back to the garage";
    EXPECT_EQ(coins(), 250);
}

}  // namespace
