// The facade: the session checks, opening and reopening the screens with the pending action,
// the play click and the timed hand-over of a score, duel test mode, recording, the events and
// the forwarding operations.

#include <thread>

#include "ConnectorFixture.h"
#include "RecordingServer.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "tournament/client/CommonRecords.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/RealtimeLeaderboard.h"
#include "tournament/connector/UserDataContainer.h"

using namespace connectortest;
using Tolvyn::Common::TolvynController;

namespace {

// Calls the facade as a game would and checks what comes out in three places: the log lines, the
// recorded calls to the screens and the events gathered by the fixture. Most tests put credentials
// and a session on the controller, open a run with FireOnPlayClick, submit a score and then step
// the engine in frames of 1/60 s until the delayed hand-over is due. The facade, the controller
// and the user data are singletons, so each step of a test starts from the state the previous step
// left, and the order of the calls matters.
constexpr double kDt = 1.0 / 60.0;

// Builds a session by hand, without a sign-in request. The token is derived from the id, so "p-1"
// gets "tk-p-1".
std::shared_ptr<Tolvyn::Common::ApiSession> sessionFor(const std::string& playerId) {
    auto s = std::make_shared<Tolvyn::Common::ApiSession>();
    s->fields.MyID = playerId;
    s->fields.Token = "tk-" + playerId;
    return s;
}

// Does not sign in by itself: each test calls credentials() or signedIn() when it needs them, so
// the tests about missing set-up can start with neither.
class FacadeTest : public ConnectorFixture {
protected:
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    TolvynController& controller = TolvynController::Instance();
    // Matches in the order OnPlay raised them. They are kept as copies, and their replay pointers
    // can still be compared with the one a test passed in.
    std::vector<Match> played;
    // Each entry is the reported amount, its key and the flag that came with it. A finished advert
    // also arrives here, under the key "adwatched".
    std::vector<std::tuple<int, std::string, bool>> money;

    // Subscribes before a test body runs, so the first play click or balance change of a test is
    // already caught.
    FacadeTest() {
        facade.OnPlay.Subscribe([this](const Match& m) { played.push_back(m); });
        facade.UserMoneyUpdate.Subscribe(
            [this](int a, const std::string& k, bool inc) { money.emplace_back(a, k, inc); });
    }
    /// Credentials set, pointing at a port where nothing listens.
    void credentials() {
        // Plain http to a closed local port makes a request fail instead of reaching a real
        // service, so what these tests see comes from the facade and not from an answer.
        controller._productionScheme = "http";
        controller._productionServerIP = "127.0.0.1:" + std::to_string(testnet::closedPort());
        controller.SetupSDKVariable("game-1", "secret-1", "");
    }
    // Puts the session straight on the controller. With both parts present CheckRequiredDetail
    // returns true and logs nothing.
    void signedIn() {
        credentials();
        controller.CurrentSession = sessionFor("p-1");
    }
    // The leaderboard id follows from the match id: "t1" gives "lb-t1". There is no replay, and
    // the list of records is present but empty, where duelMatch passes no list at all.
    Match tournamentMatch(const std::string& id = "t1") {
        return Match(id, "lb-" + id, {{"Race", "DriftOne"}}, 1, 0, 1, nullptr, std::vector<leaderBoardData>{},
                     "", "Ana", "", "");
    }
    // Takes the replay by value and moves it into the match. A null replay makes a duel without an
    // opponent's recording.
    Match duelMatch(ReplayWire replay) {
        return Match("d1", "m1", {{"Race", "RaceDuel"}}, 2, 1, 1, std::move(replay), std::nullopt, "", "Ana",
                     "", "Rival");
    }
};

// The two requirements weigh differently. Missing credentials make the check return false and stop
// the call, while a missing session only logs a line and lets the call go on. The name passed in
// appears in the message, so each caller can be told apart in the log.
TEST_F(FacadeTest, RequiredDetailsDependOnSessionAndCredentials) {
    EXPECT_FALSE(facade.CheckRequiredDetail("OpenArenaUI"));
    EXPECT_TRUE(logged("You are trying to call OpenArenaUI without being Set up SDK Variables "));
    facade.OpenArenaUI(nullptr, "", Panels::TourneyPanel);
    EXPECT_EQ(screens.count("ShowPanel"), 0) << "without credentials nothing opens";

    credentials();
    logs.clear();
    EXPECT_TRUE(facade.CheckRequiredDetail("SubmitScore"));
    EXPECT_TRUE(logged("You are trying to call SubmitScore without Starting the session "));
    // With credentials but no session the screens still open.
    facade.OpenArenaUI(nullptr, "", Panels::TourneyPanel);
    // The refused call above recorded no ShowPanel, so a count of one belongs to this opening
    // alone.
    EXPECT_EQ(screens.count("ShowPanel"), 1);
    EXPECT_TRUE(logged("You are trying to call OpenArenaUI without Starting the session "));

    controller.CurrentSession = sessionFor("p-1");
    // Cleared so that the empty log below speaks for this one check and not for the messages of
    // the earlier calls.
    logs.clear();
    EXPECT_TRUE(facade.CheckRequiredDetail("SubmitScore"));
    EXPECT_TRUE(logs.empty());
}

// The refused call has to come first: once the component below exists it supplies the credentials,
// and the missing case could no longer be shown.
TEST_F(FacadeTest, InitialisationNeedsCredentialsAndStartsTheSession) {
    facade.InitializeArenaSdk(std::nullopt, std::nullopt, false);
    EXPECT_TRUE(logged("InitializeArenaSdk Hit >>>>"));
    EXPECT_TRUE(logged("You have not set either GameID or AppSecret code."));
    // The client is still null, so the refusal came before any communication was set up.
    EXPECT_EQ(CommunicationController::Instance()._client, nullptr);

    // Gives the same answer to every request. The player id "p-9" occurs nowhere else in the
    // set-up, so reading it back from the controller proves that the answer was parsed and stored.
    testnet::RecordingServer service([](const testnet::RecordedRequest&) {
        testnet::Reply r;
        r.body = R"({"player_id":"p-9","token":"tk-9","userName":"Ria"})";
        return r;
    });
    // The set-up component carries the credentials and the service address; the screens are
    // built under its object.
    engine.beginBuild();
    engine::GameObject* root = engine::GameObject::Create("TolvynRoot");
    auto* params = root->AddComponent<Tolvyn::Common::TolvynSDKParams>();
    params->gameID = "game-1";
    params->AppSecret = "secret-1";
    params->serviceScheme = "http";
    params->serviceHost = service.hostPort();
    engine.endBuild();

    facade.InitializeArenaSdk(std::nullopt, std::nullopt, false);
    EXPECT_NE(CommunicationController::Instance()._client, nullptr);
    EXPECT_EQ(screens.parent, root);
    EXPECT_TRUE(logged("Arena SDK Version 2.2.7 is intialized successfully."));
    // The session arrives some frames after the call returns, so the engine has to be stepped.
    // ASSERT ends the test here if it does not come, before the request list is read.
    ASSERT_TRUE(stepUntil([] { return TolvynController::ChechkForSession(); }));
    EXPECT_EQ(controller.getMyuserId(), "p-9");
    // The first request has to be the sign-in. at(0) throws on an empty list instead of reading
    // past its end.
    const auto req = service.requests().at(0);
    EXPECT_EQ(req.target, "/v1/authenticate");
    EXPECT_EQ(req.header("Authorization"), "Bearer connector-device")
        << "no user id: the device's identifier";
}

// The balances passed in are merged by key: "key_gems" is added and "key_stars", set beforehand,
// keeps its 3. A null pointer, as in the later calls, hands over no balances.
TEST_F(FacadeTest, OpenArenaUIHandsBalancesAndReturnsToTheRememberedScreen) {
    signedIn();
    UserDataContainer::Instance().userMoney.set("key_stars", 3);
    const CurrencyMap coins{{"key_gems", 250}};
    facade.OpenArenaUI(&coins, "7", Panels::TourneyPanel);
    const ScreenCall* c = screens.last("ShowPanel");
    // Ends the test before the pointer is used if no panel was shown.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->panel, Panels::TourneyPanel);
    EXPECT_EQ(c->prev, Panels::None);
    EXPECT_TRUE(c->meta.empty());
    // True for an ordinary opening. Reopening after an advert or a purchase passes false, as the
    // next test checks.
    EXPECT_TRUE(c->checkUnclaimed);
    EXPECT_EQ(controller.UserLevel, "7");
    EXPECT_EQ(*UserDataContainer::Instance().userMoney.find("key_gems"), 250);
    EXPECT_EQ(*UserDataContainer::Instance().userMoney.find("key_stars"), 3) << "other balances are kept";

    // An advert asked from the duel list: the next opening returns there, the one after to the lobby.
    facade.FireOnWatchAD("d4", Panels::DuelPanel, ActionRequiredFromUser::AD_PLAY_DUEL);
    facade.OpenArenaUI(nullptr, "", Panels::TourneyPanel);
    // TourneyPanel was asked for, but the remembered DuelPanel wins over the argument. Using it
    // also clears it together with the id "d4", which is why the following call gets the panel it
    // names.
    EXPECT_EQ(screens.last("ShowPanel")->panel, Panels::DuelPanel);
    EXPECT_TRUE(screens.last("ShowPanel")->meta.empty()) << "reopened without the action";
    EXPECT_TRUE(facade.tourneyID.empty());
    facade.OpenArenaUI(nullptr, "", Panels::TourneyPanel);
    EXPECT_EQ(screens.last("ShowPanel")->panel, Panels::TourneyPanel);
}

// Each row leaves a request pending, through FireOnWatchAD or FireOnStoreClick, and then resolves
// it with PlayAfterWatchAd or PlayAfterPurchase. An advert hands its action on only when it was
// watched, while a purchase does so even when it failed. Both ways of resolving clear the pending
// id and panel, so the rows do not affect each other.
TEST_F(FacadeTest, ReopeningAfterAnAdvertOrAPurchaseHandsThePendingAction) {
    signedIn();
    struct Case {
        const char* name;
        bool advert;  // else a purchase
        bool result;
        // None means going back to the remembered screen. In the row that names a panel, ShowPanel
        // is called with None as its target and still carries the action.
        Panels select;
        Panels remembered;  // set by the pending request
        Panels expectedTarget;
        PanelMetadata expectedMeta;
    };
    const Case cases[] = {
        {"advert failed, reopen remembered",
         true,
         false,
         Panels::None,
         Panels::DuelPanel,
         Panels::DuelPanel,
         {}},
        {"advert watched",
         true,
         true,
         Panels::None,
         Panels::TourneyPanel,
         Panels::TourneyPanel,
         {{"action", "AD_PLAY_TOURNEY"}, {"tourneyid", "t7"}}},
        {"advert watched, screens stay closed",
         true,
         true,
         Panels::TourneyPanel,
         Panels::TourneyPanel,
         Panels::None,
         {{"action", "AD_PLAY_TOURNEY"}, {"tourneyid", "t7"}}},
        {"purchase failed still hands the action",
         false,
         false,
         Panels::None,
         Panels::FriendlyPanel,
         Panels::FriendlyPanel,
         {{"action", "PURCHASE_JOIN_TOURNEY"}, {"tourneyid", "t7"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture keeps collecting across the rows, so the list is emptied to make the count
        // of one below apply to this row.
        money.clear();
        if (c.advert)
            facade.FireOnWatchAD("t7", c.remembered, ActionRequiredFromUser::AD_PLAY_TOURNEY);
        else
            facade.FireOnStoreClick(40, "key_gems", "t7", c.remembered);
        // Checked while the request is pending: the empty values further down then show that the
        // state was cleared, not that it was never set.
        EXPECT_EQ(facade.tourneyID, "t7");
        EXPECT_EQ(facade.PrevPanel, c.remembered);
        // Only the purchase rows use these balances.
        const CurrencyMap coins{{"key_gems", 900}};
        if (c.advert)
            facade.PlayAfterWatchAd(c.result, c.select);
        else
            facade.PlayAfterPurchase(c.result, &coins, c.select);
        const ScreenCall* shown = screens.last("ShowPanel");
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->panel, c.expectedTarget);
        // The action travels as the text of its enum name next to the match id. For a watched
        // advert with "t7" the map is {"action": "AD_PLAY_TOURNEY", "tourneyid": "t7"}; for a
        // failed one it is empty.
        EXPECT_EQ(shown->meta, c.expectedMeta);
        EXPECT_FALSE(shown->checkUnclaimed);
        // Holds for the failed rows too: a pending request is used up by its result, whichever way
        // it went.
        EXPECT_TRUE(facade.tourneyID.empty());
        EXPECT_EQ(facade.PrevPanel, Panels::None);
        if (c.advert) {
            ASSERT_EQ(money.size(), 1u) << "one advert is reported whatever its result";
            // The advert goes through the same event as the currencies, as an increase of 1 under
            // its own key.
            EXPECT_EQ(money[0], std::make_tuple(1, std::string("adwatched"), true));
        } else {
            // The purchase row has a result of false, and the balance passed with it is stored all
            // the same.
            EXPECT_EQ(*UserDataContainer::Instance().userMoney.find("key_gems"), 900);
        }
    }
    // Nothing remembered: the lobby.
    facade.PlayAfterWatchAd(false, Panels::None);
    EXPECT_EQ(screens.last("ShowPanel")->panel, Panels::TourneyPanel);
}

// Leaving for the store and going back to the lobby both end the current run, besides raising
// their own event.
TEST_F(FacadeTest, PurchaseAndBackEventsCarryTheirState) {
    int back = 0;
    std::vector<std::pair<int, std::string>> purchases;
    std::vector<std::map<std::string, std::string>> errors;
    facade.OnBackToLobby.Subscribe([&] { ++back; });
    facade.OnPurchaseRequired.Subscribe([&](int n, const std::string& k) { purchases.emplace_back(n, k); });
    facade.OnServerError.Subscribe([&](const std::map<std::string, std::string>& m) { errors.push_back(m); });
    // A play click sets isTourney, so the false value checked after the store click is a real
    // change.
    facade.FireOnPlayClick(Panels::TourneyPanel, tournamentMatch());
    facade.FireOnStoreClick(120, "key_gems", "t3", Panels::DetailsPanel);
    EXPECT_FALSE(facade.isTourney);
    // The store click takes no action argument; the facade sets this one by itself.
    EXPECT_EQ(facade.actionRequired, ActionRequiredFromUser::PURCHASE_JOIN_TOURNEY);
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0], std::make_pair(120, std::string("key_gems")));
    // The store click has already ended the first run, so a second one is opened to give the
    // return to the lobby something to end.
    facade.FireOnPlayClick(Panels::TourneyPanel, tournamentMatch());
    facade.FireOnBackToLobby();
    EXPECT_FALSE(facade.isTourney);
    EXPECT_EQ(back, 1);
    facade.OnErrorFromServer({{"error", "x"}});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].at("error"), "x");
}

// Follows one run from start to end: the play click opens it, the first score starts the wait, and
// the hand-over calls the screens and closes the run. Scores before, during and after that path
// are each shown to be dropped.
TEST_F(FacadeTest, ScoreIsHandedOverAfterAFifthOfASecondOfGameTime) {
    signedIn();
    // No run is open yet, so this leaves a log line and nothing else.
    facade.SubmitScore(10, 0, "10");
    EXPECT_TRUE(logged("SubmitScore is called for non Tournament Gameplay"));

    facade.FireOnPlayClick(Panels::FriendlyPanel, tournamentMatch("f5"));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].tournamentID, "f5");
    EXPECT_TRUE(facade.isTourney);
    EXPECT_EQ(facade.tourneyID, "f5");
    facade.StartRecording({{"game_type", "timedrace"}});
    engine.step(30, kDt);
    // This call fixes the score and starts the wait of 0.2 s, which is 12 frames of 1/60 s.
    facade.SubmitScore(4200, 3, "4200");
    facade.SubmitScore(4300, 0, "4300");  // the same run's second end: dropped
    facade.StopRecording(std::nullopt, std::nullopt);
    // Paused game time does not count toward the wait.
    engine::Time::setTimeScale(0);
    // A whole second of frames, five times the wait, so a timer that ignored the time scale would
    // have fired by now.
    engine.step(60, kDt);
    EXPECT_EQ(screens.count("SubmitScore"), 0);
    engine::Time::setTimeScale(1);
    // 11 frames are about 0.183 s, still short of the wait. The two that follow bring it to about
    // 0.217 s. One frame of room on each side keeps rounding in the summed frame times from
    // deciding the result.
    engine.step(11, kDt);
    EXPECT_EQ(screens.count("SubmitScore"), 0);
    engine.step(2, kDt);
    ASSERT_EQ(screens.count("SubmitScore"), 1);
    const ScreenCall* c = screens.last("SubmitScore");
    EXPECT_EQ(c->tourneyId, "f5");
    EXPECT_EQ(c->score, 4200);
    EXPECT_EQ(c->subScore, 3);
    EXPECT_EQ(c->display, "4200");
    // The panel given to the play click is handed on, so the screens know where the run came from.
    EXPECT_EQ(c->prev, Panels::FriendlyPanel);
    EXPECT_FALSE(facade.isTourney);
    EXPECT_TRUE(facade.tourneyID.empty());
    EXPECT_EQ(facade.PrevPanel, Panels::FriendlyPanel) << "the next opening returns to this screen";

    facade.SubmitScore(10, 0, "10");
    // Half a second is more than twice the wait, so a hand-over that had been queued would show up
    // in the count.
    engine.step(30, kDt);
    EXPECT_EQ(screens.count("SubmitScore"), 1) << "a score after the hand-over is dropped";
    // Two lines, from the score before the play click and the one after the hand-over. The 4300
    // sent during the wait was dropped without this message.
    EXPECT_EQ(loggedCount("SubmitScore is called for non Tournament Gameplay"), 2);
}

// The wait between the score and the hand-over leaves room for a stop that comes a little later.
// Here it arrives one frame after the score and is still part of what is sent.
TEST_F(FacadeTest, DuelHandOverCarriesTheRecordingWithItsStopSample) {
    signedIn();
    facade.FireOnPlayClick(Panels::DuelPanel, duelMatch(nullptr));
    facade.StartRecording({{"game_type", "timedrace"}});
    engine.step(60, kDt);
    facade.SubmitScore(88, 1, "01:28");
    engine.step(1, kDt);  // the game stops the recording just after submitting
    facade.StopRecording(std::nullopt, std::nullopt);
    // With the frame stepped before the stop this makes 16 frames, about 0.267 s, which is past
    // the 0.2 s wait.
    engine.step(15, kDt);
    ASSERT_EQ(screens.count("SubmitDuelScore"), 1);
    const ScreenCall* c = screens.last("SubmitDuelScore");
    EXPECT_EQ(c->tourneyId, "d1");
    EXPECT_EQ(c->score, 88);
    EXPECT_EQ(c->subScore, 1);
    ASSERT_TRUE(c->replay);
    // No data was added during the run, so the only sample is the one written by the stop.
    ASSERT_EQ(c->replay->intervalData.size(), 1u);
    EXPECT_EQ(c->replay->intervalData[0].d, std::nullopt);
    // The stop falls 61 frames after the start: 61 / 60 s is 1016.7 ms, so a key near 1016 is
    // expected. The range leaves about a frame on either side.
    const int stopKey = std::stoi(c->replay->intervalData[0].i);
    EXPECT_GE(stopKey, 1000);
    EXPECT_LE(stopKey, 1040);
}

// StopRecording is not called before the hand-over here, so the single sample found in the sent
// replay can only come from the hand-over itself.
TEST_F(FacadeTest, ADuelRecordingStillRunningAtTheHandOverEndsThere) {
    // A run whose score is handed over without a stop (a path of the game that forgets it) must
    // still send a recording the service takes: at least one sample, the end at the hand-over.
    signedIn();
    facade.FireOnPlayClick(Panels::DuelPanel, duelMatch(nullptr));
    facade.StartRecording({{"game_type", "drift"}});
    engine.step(30, kDt);
    facade.SubmitScore(40, 0, "40");
    engine.step(15, kDt);
    ASSERT_EQ(screens.count("SubmitDuelScore"), 1);
    const ScreenCall* c = screens.last("SubmitDuelScore");
    ASSERT_TRUE(c->replay);
    ASSERT_EQ(c->replay->intervalData.size(), 1u);
    const int endKey = std::stoi(c->replay->intervalData[0].i);
    // 30 frames make 500 ms, so the end key must lie between 690 and about 733. The lower bound
    // sits 10 ms under the exact 700 to allow for keys cut to whole milliseconds, and the upper
    // one adds two frames.
    const double submittedAt = 30 * kDt * 1000.0;
    EXPECT_GE(endKey, submittedAt + 190) << "the end of the run, after the hand-over's wait";
    EXPECT_LE(endKey, submittedAt + 200 + 2 * kDt * 1000.0);
    // The game's own stop afterwards changes nothing that was sent.
    facade.StopRecording(std::nullopt, std::nullopt);
    EXPECT_EQ(c->replay->intervalData.size(), 1u);
}

// With the second argument true, an empty text is accepted: the first duel gets no replay and each
// later one gets the recording of the run before it.
TEST_F(FacadeTest, ConsecutiveTestReplaysPlayEachDuelAgainstThePreviousRun) {
    signedIn();
    facade.EnableDuelReplayTestMode("", true);
    EXPECT_TRUE(logged("Provided Test Replay Data is Empty! - First Replay data returned will be Null"));
    // A valid replay is given on purpose. The null seen by the first duel then shows that it was
    // replaced, not that it was missing from the start.
    auto serverReplay = ReplayData::ReadWire(R"({"time_type":true,"interval_data":[{"i":"5","d":"1"}]})");

    // First duel: no opponent replay at all.
    facade.FireOnPlayClick(Panels::DuelPanel, duelMatch(serverReplay));
    EXPECT_TRUE(logged("Replacing Replay with Test Data"));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].replayData, nullptr);
    facade.StartRecording({{"game_type", "timedrace"}});
    // The data comes first and the time key second, so this is a score of 300 at 1234 ms.
    facade.AddNewData(std::string("300"), std::string("1234"));
    facade.StopRecording(std::nullopt, std::nullopt);
    facade.SubmitScore(300, 0, "300");
    // 15 frames are 0.25 s, enough for the first duel to be handed over before the second play
    // click.
    engine.step(15, kDt);
    ASSERT_EQ(screens.count("SubmitDuelScore"), 1);
    EXPECT_TRUE(loggedContaining("Recorded Replay Data:\n{\"game_data\":{\"game_type\":\"timedrace\"}"));

    // Second duel: against the first run.
    facade.FireOnPlayClick(Panels::DuelPanel, duelMatch(serverReplay));
    ASSERT_EQ(played.size(), 2u);
    ASSERT_TRUE(played[1].replayData);
    const auto& samples = played[1].replayData->IntervalData();
    // The sample added by hand and the one written by the stop.
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0]->interval(), "1234");
    EXPECT_EQ(samples[0]->data(), "300");
    EXPECT_EQ(played[1].replayData->GameData().at("game_type"), "timedrace");

    // Tournaments are never given the test replay.
    facade.FireOnPlayClick(Panels::TourneyPanel, duelMatch(serverReplay));
    // The match is built just like the duels above and only the panel differs, so the panel given
    // to the play click decides whether the replay is swapped. Comparing the pointers shows that
    // the same object is passed on.
    EXPECT_EQ(played[2].replayData, serverReplay);
}

// Goes through an empty, a malformed and a valid text. The first two only log a message. No
// session is set, as neither the test mode nor the play click needs one here.
TEST_F(FacadeTest, TestModeWithoutConsecutiveReplaysNeedsAValidReplay) {
    facade.EnableDuelReplayTestMode("", false);
    EXPECT_TRUE(
        logged("Provided Test Replay Data is Empty! - Please provide a valid Test Data or Set "
               "\"UseConsecutiveReplayData\" "
               "to true"));
    facade.EnableDuelReplayTestMode("{not json", false);
    EXPECT_TRUE(loggedContaining("Provided Test Replay Data is not a replay"));
    // The malformed text ends in a log line and no stored replay; no exception reaches the caller.
    EXPECT_EQ(facade.replayTestData, nullptr);
    facade.EnableDuelReplayTestMode(R"({"time_type":false,"interval_data":[{"i":"2","d":"9"}]})", false);
    ASSERT_TRUE(facade.replayTestData);
    // "time_type" false means that the keys are not in milliseconds.
    EXPECT_FALSE(facade.replayTestData->TimeInMilliseconds());
    facade.FireOnPlayClick(Panels::DuelPanel, duelMatch(nullptr));
    // The duel had no replay of its own and is given the stored object itself.
    EXPECT_EQ(played.back().replayData, facade.replayTestData);
}

// Amounts are 64 bits wide while the event reports an int, so values outside its range stop at the
// nearest limit. A plain cast would turn 3,000,000,000 into -1,294,967,296 and show a gain as a
// loss.
TEST_F(FacadeTest, MoneyUpdatesAreNarrowedWithoutWrappingRound) {
    const struct {
        std::int64_t amount;
        int reported;
    } cases[] = {{25, 25}, {-7, -7}, {3'000'000'000LL, INT_MAX}, {-3'000'000'000LL, INT_MIN}};
    for (const auto& c : cases) {
        money.clear();
        facade.FireOnUpdateUserMoney(c.amount, "key_gems", true);
        ASSERT_EQ(money.size(), 1u);
        EXPECT_EQ(std::get<0>(money[0]), c.reported) << c.amount;
    }
}

TEST_F(FacadeTest, EventSubscriptionsAreSafeFromOtherThreads) {
    SdkEvent<int> event;
    // One list for each thread, so the event is the only object the threads share.
    std::vector<SdkEventToken> tokens[8];
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // t is captured by value because the outer loop goes on changing its own copy while
            // the threads run.
            for (int i = 0; i < 200; ++i) tokens[t].push_back(event.Subscribe([](int) {}));
            // Each thread removes the first half of its own subscriptions while others may still
            // be adding theirs.
            for (int i = 0; i < 100; ++i) event.Unsubscribe(tokens[t][i]);
        });
    // All threads must have ended before the size is read and before the event and the lists go
    // out of scope.
    for (auto& th : threads) th.join();
    // 1,600 subscriptions less the 800 removed leaves 800. A lost update on either side would
    // change the number.
    EXPECT_EQ(event.size(), 8u * 100u);

    std::vector<int> order;
    SdkEvent<int> ordered;
    // Each entry is the value times ten plus the number of the subscriber, so 12 means that the
    // second one received 1. The list 11, 12, 22 shows the order of subscribing, and then the
    // first one gone.
    const SdkEventToken a = ordered.Subscribe([&](int v) { order.push_back(v * 10 + 1); });
    ordered.Subscribe([&](int v) { order.push_back(v * 10 + 2); });
    ordered.Invoke(1);
    ordered.Unsubscribe(a);
    ordered.Unsubscribe(a);  // unknown now: nothing changes
    ordered.Invoke(2);
    EXPECT_EQ(order, (std::vector<int>{11, 12, 22}));
    // Raising an event that has no subscribers does nothing.
    SdkEvent<> nobody;
    nobody.Invoke();
}

// The player's entry is found by the session's id "p-1". It starts from a score of 0 and moves
// through the other records as the score changes; myPlayerIndex counts from 0 and Rank from 1.
TEST_F(FacadeTest, LiveLeaderboardPlacesThePlayerByTheRunningScore) {
    signedIn();
    Tolvyn::Common::CommonUserData::Instance().userName = "Ana";
    RealtimeLeaderboard& lb = RealtimeLeaderboard::Instance();
    const std::vector<leaderBoardData> records = {
        leaderBoardData("a", 1, "Ada", 900), leaderBoardData("b", 2, "Bo", 500),
        leaderBoardData("c", 3, "Cy", 200), leaderBoardData("p-1", 4, "Ana", 100)};
    facade.InitializeRealtimeLeaderboard(records, false, 4, false, true, ESortOrder::ESortOrderDescending);
    ASSERT_EQ(lb.leaderboardDataList.size(), 4u) << "the player's own record is replaced by the live entry";
    EXPECT_EQ(lb.myPlayerIndex, 3);
    EXPECT_EQ(lb.leaderboardDataList[3].Rank, 4);
    // The live entry starts at 0, not at the 100 held in the player's own record.
    EXPECT_EQ(lb.leaderboardDataList[3].Score, 0);
    EXPECT_EQ(lb.onlyTextLbText, "YOU HAVE REACHED RANK 4");

    facade.UpdatePlayerScoreOnRealtimeLB(600);
    EXPECT_TRUE(logged("Update Player Score On RealtimeLB : Score : 600"));
    // 600 lies between 900 and 500, so the player moves from index 3 to index 1.
    EXPECT_EQ(lb.myPlayerIndex, 1);
    std::vector<std::pair<std::string, int>> ranks;
    for (const auto& e : lb.leaderboardDataList) ranks.emplace_back(e.PlayerId, e.Rank);
    // The records that were passed are renumbered as well: Bo goes from 2 to 3 and Cy from 3 to 4.
    EXPECT_EQ(ranks, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"p-1", 2}, {"b", 3}, {"c", 4}}));
    EXPECT_EQ(lb.onlyTextLbText, "YOU HAVE REACHED RANK 2");
    facade.UpdatePlayerScoreOnRealtimeLB(500);  // a tie does not overtake
    EXPECT_EQ(lb.myPlayerIndex, 1);
    // The score may also fall. 499 is below Bo's 500, so the player drops back one place.
    facade.UpdatePlayerScoreOnRealtimeLB(499);
    EXPECT_EQ(lb.myPlayerIndex, 2);

    // Ascending (lower is better): the player starts first and drops as the score rises.
    facade.InitializeRealtimeLeaderboard(
        {leaderBoardData("a", 1, "Ada", 50), leaderBoardData("b", 2, "Bo", 80)}, false, 4, false, true,
        ESortOrder::ESortOrderAscending);
    // The running score starts again from 0, which is lower than both 50 and 80.
    EXPECT_EQ(lb.myPlayerIndex, 0);
    // 60 is worse than 50 but still better than 80, so just one record stays ahead. At 90 both do.
    facade.UpdatePlayerScoreOnRealtimeLB(60);
    EXPECT_EQ(lb.myPlayerIndex, 1);
    facade.UpdatePlayerScoreOnRealtimeLB(90);
    EXPECT_EQ(lb.myPlayerIndex, 2);
    EXPECT_EQ(lb.onlyTextLbText, "YOU HAVE REACHED RANK 3");
}

TEST_F(FacadeTest, LiveLeaderboardOverlayIsBuiltAndRemoved) {
    signedIn();
    // Each prefab makes a bare object that carries its own name, so the name found later tells
    // which overlay was chosen.
    for (const char* name : {"TolvynInGameCanvas", "TolvynInGameCanvas_Landscape"})
        engine::Resources::RegisterPrefab(
            name, [name](engine::Transform* parent) { return engine::GameObject::Create(name, parent); });
    RealtimeLeaderboard& lb = RealtimeLeaderboard::Instance();
    const struct {
        engine::ScreenOrientation orientation;
        const char* overlay;
    } cases[] = {{engine::ScreenOrientation::Portrait, "TolvynInGameCanvas"},
                 {engine::ScreenOrientation::LandscapeRight, "TolvynInGameCanvas"},
                 {engine::ScreenOrientation::LandscapeLeft, "TolvynInGameCanvas_Landscape"}};
    for (const auto& c : cases) {
        // Set before the leaderboard starts, because the overlay is picked during that call. Of
        // the three orientations only LandscapeLeft gets the landscape overlay.
        engine::Screen::SetOrientation(c.orientation);
        facade.InitializeRealtimeLeaderboard({}, false, 4, false, true, ESortOrder::ESortOrderDescending);
        ASSERT_TRUE(lb.InGameTolvynCanvas);
        EXPECT_EQ(lb.InGameTolvynCanvas->name(), c.overlay);
        facade.ForceDisableRealtimetimeLeaderboard();
        // The object is looked for one frame after its removal was asked for, when the removal has
        // taken effect.
        engine.step(1, kDt);
        EXPECT_FALSE(lb.InGameTolvynCanvas);
        // Searching by name confirms that no overlay is left over for the next case to find.
        EXPECT_EQ(engine::GameObject::Find(c.overlay), nullptr);
    }
}

}  // namespace
