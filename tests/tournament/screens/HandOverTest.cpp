// Whole matches through the facade, the screen controller and the result screens against the
// real reference service: a tournament run handed over and counted on its leaderboard, a duel
// found by the matchmaking screen and settled by the result screen (whose second player meets the
// first player's recorded run), a friendly run, and bad replies that move no coins.

#include <nlohmann/json.hpp>

#include "RecordingServer.h"
#include "ServiceFixture.h"
#include "TinyPng.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/DuelReplaySystem.h"
#include "tournament/connector/PlayerDetailsContainer.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/UIPanelController.h"

using namespace connectortest;
using namespace Tolvyn::Tourney::Data;
using Tolvyn::Tourney::UI::TourneyPanel;
using Tolvyn::Tourney::UI::UIPanelController;

namespace {

// Engine step in seconds, so 30 steps make one second of game time.
constexpr double kDt = 1.0 / 30.0;

// Plays the game's part around the tournament screens. The play event is stored in played and
// starts a recording, and money events move coins, so a test can follow a match from the lobby
// through the run to the result screen and compare the balance at each stage. Tests sign in first,
// then call openLobby(), because the name lookups read lists that the lobby loads. A run ends with
// finishRun(), after which the result screen is polled until the service's answer is in.
class HandOverTest : public ServiceFixture {
protected:
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    UserDataContainer& cache = UserDataContainer::Instance();
    // Every match handed to the game, oldest first. Tests that wait for a later match clear it
    // first, since they wait for it to stop being empty.
    std::vector<Match> played;
    std::int64_t coins = 500;  // the game's balance, kept as the game keeps it
    // Counts the updates separately from the balance, so a charge followed by a refund, or an
    // update of zero, does not go unnoticed.
    int moneyEvents = 0;

    void SetUp() override {
        ServiceFixture::SetUp();
        Tolvyn::Tourney::UI::InstallTourneyScreens();
        // The game's side: play what comes, keep the coins.
        facade.OnPlay.Subscribe([this](const Match& m) {
            // Keeps a copy of the match, so tests can inspect it after the screens that started it
            // have closed.
            played.push_back(m);
            facade.StartRecording({{"game_type", "timedrace"}});
        });
        // The amount comes without a sign and the flag gives the direction: 50 with increase false
        // takes 500 to 450.
        facade.UserMoneyUpdate.Subscribe([this](int amount, const std::string&, bool increase) {
            coins += increase ? amount : -amount;
            ++moneyEvents;
        });
    }
    UIPanelController& ui() { return UIPanelController::Instance(); }

    /// Opens the screens as the game does and waits until the lobby has loaded the lists.
    void openLobby() {
        // Passes the balance as it is now, so a second opening in the same test starts from the
        // coins left after fees and prizes.
        const CurrencyMap money{{"key_gems", coins}};
        facade.OpenArenaUI(&money, "", Panels::TourneyPanel);
        // Waits for a selected tab and for the duel list as well, because duel() dereferences that
        // list without a check.
        ASSERT_TRUE(stepUntil([&] {
            TourneyPanel* lobby = ui().TourneylistLoaded.get();
            return lobby && lobby->CurrentPanelEnable != Panels::None && cache.MyDuels;
        })) << "the lobby did not load";
    }
    // Looks up a tournament's id by its name in the loaded list and returns an empty string when
    // there is none. The lobby must have loaded first, since the cache is dereferenced directly.
    std::string live(const std::string& name) {
        for (const auto& [id, t] : *cache.UpdatedTourneyData)
            if (t->_tournament->TourneyName == name) return id;
        return "";
    }
    // The same lookup for duels, whose cache entries hold the name directly and not in a nested
    // tournament record.
    std::string duel(const std::string& name) {
        for (const auto& [id, d] : *cache.MyDuels)
            if (d->TourneyName == name) return id;
        return "";
    }
    /// What a tournament card does on Join and Play, then the play click.
    void joinAndPlay(const std::string& id) {
        // A reference into the cache that is still read after both updates below, so those updates
        // have to change the entry in place; replacing its tournament record would leave this
        // dangling.
        const TournamnetData& t = *(*cache.UpdatedTourneyData->find(id))->_tournament;
        auto join = ok<IAPIJoinTourney>([&](auto s, auto e) { return comm.JoinTourney(id, s, e); });
        ASSERT_TRUE(join);
        cache.UpdateTourneyDataOnJoin(id, *join);
        // The fee goes through the cache, which raises the money event the fixture listens to;
        // coins is not touched here directly.
        cache.UpdateUserMoney(t.EntryFee, t.Currency, false);
        auto play = ok<IApiPlayTourney>([&](auto s, auto e) { return comm.PlayTourney(id, "free", s, e); });
        ASSERT_TRUE(play);
        cache.UpdateTourneyDataOnPlay(id, *play);
        // The play reply's records are converted into the row type that Match carries, so the game
        // gets the standings as they were when the run began.
        std::vector<leaderBoardData> rows;
        for (const auto& r : play->LeaderRecords()) rows.emplace_back(*r);
        // Closes the screens before the match is handed over, as they are not meant to stay up
        // during play.
        ui().ShowPanel(Panels::None, Panels::None, {});
        // Reaches the game's handler within the call: the tournament test finds the match in
        // played without stepping the engine.
        facade.FireOnPlayClick(
            Panels::TourneyPanel,
            Match(id, play->LeaderBoardID(), t.metadata.value_or(std::map<std::string, std::string>{}),
                  t.Category, t.SortOrder, t.ScoringMode, nullptr, rows, "", "Ana", "", ""));
    }
    /// The game's end of a run: the score, then the recording closed.
    void finishRun(int score, const std::string& display) {
        facade.SubmitScore(score, 0, display);
        facade.StopRecording(std::nullopt, std::nullopt);
    }
};

TEST_F(HandOverTest, TournamentRunIsCountedOnItsLeaderboard) {
    signIn("user-a", "Ana");
    openLobby();
    const std::string id = live("Daily Drift Masters");
    ASSERT_FALSE(id.empty());
    joinAndPlay(id);
    ASSERT_EQ(played.size(), 1u);
    // The tournament's metadata must reach the game through the match, since the game picks its
    // race from it.
    EXPECT_EQ(played[0].meta("Race"), "DriftOne");
    EXPECT_EQ(coins, 450) << "the entry fee";
    // 90 steps of 1/30 s, a run of three seconds.
    engine.step(90, kDt);  // the run
    finishRun(4200, "4200");
    // The panel appears before its leaderboard is filled, so the busy flag is waited for as well;
    // the row checks below would otherwise be too early.
    ASSERT_TRUE(
        stepUntil([&] { return ui().ResultPanelLoaded && !ui().ResultPanelLoaded->leaderboardBusy; }));
    auto* screen = ui().ResultPanelLoaded.get();
    ASSERT_TRUE(screen->result);
    // Ana is the only player so far, which makes her first with one row on the board.
    EXPECT_EQ(screen->result->MyRank(), 1);
    EXPECT_EQ(screen->result->BestScore(), 4200);
    ASSERT_EQ(screen->leaderBoardList.size(), 1u);
    EXPECT_EQ(screen->leaderBoardList[0].Score, 4200);
    EXPECT_EQ(screen->leaderBoardList[0].Username, "Ana");
    EXPECT_EQ(screen->myLeaderboardRank, 1);
    // The cached entry must take the new score too, since the lobby's cards are built from the
    // cache and not from the result screen.
    EXPECT_EQ((*cache.UpdatedTourneyData->find(id))->_joinedTourneyData->Score, 4200);
    EXPECT_FALSE(facade.isTourney);
    EXPECT_EQ(coins, 450);
    // Only the entry fee has moved money; holding first place pays nothing at this point.
    EXPECT_EQ(moneyEvents, 1);

    // Back goes to the tab the run came from; the next opening returns there as well.
    screen->OnBackbuttonClick();
    ASSERT_TRUE(ui().TourneylistLoaded);
    EXPECT_EQ(ui().TourneylistLoaded->openedAs, Panels::TourneyPanel);
}

// Follows one duel from both sides. Ana is matched with the opponent called Rival, wins and leaves
// her recording with the service; Bo then enters the same duel, must be given exactly that
// recording, and loses to it.
TEST_F(HandOverTest, DuelFoundPlayedAndSettledThenMetByTheNextPlayer) {
    signIn("duel-a", "Ana");
    Tolvyn::Common::CommonUserData::Instance().userName = "Ana";
    openLobby();
    const std::string id = duel("Rally Duel");
    ASSERT_FALSE(id.empty());
    ui().ShowPanel(Panels::MatchMakingPanel, Panels::DuelPanel, {{"tourneyid", id}});
    ASSERT_TRUE(ui().MatchMakingLoaded);
    // The search runs at least 5 s however fast the join is.
    ASSERT_TRUE(stepUntil([&] { return ui().MatchMakingLoaded->joinReply != nullptr; }));
    EXPECT_LT(engine::Time::time(), 4.0);
    // The join reply is already in, yet four more seconds must not bring the fee: the reveal waits
    // for the full search time, and the fee is taken only there.
    engine.stepSeconds(4.0, kDt);
    EXPECT_FALSE(ui().MatchMakingLoaded->feeTaken);
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }, 20));
    // The two-step tolerance, about 0.07 s, allows for both waits ending on step boundaries; the
    // limit is therefore roughly 9.93 s.
    EXPECT_GE(engine::Time::time(), 10.0 - 2 * kDt) << "5 s of search and 5 s of reveal";
    EXPECT_EQ(coins, 450) << "the duel's entry fee, taken at the reveal";
    const Match& m = played[0];
    EXPECT_EQ(m.matchType, EMatchType::EMatchTypeDuel);
    EXPECT_EQ(m.OpponentName, "Rival");
    EXPECT_EQ(m.meta("Race"), "RaceDuel");
    ASSERT_TRUE(m.replayData) << "the opponent's recorded run";
    // A duel is played against one recorded run, so its match carries no leaderboard rows at all.
    EXPECT_FALSE(m.Leaderboard.has_value());
    EXPECT_FALSE(ui().MatchMakingLoaded) << "the screens closed for the match";

    // The run: a start sample, the score, then the end.
    DuelReplaySystem::Instance().AddScoreToReplayRecorder(0);
    engine.stepSeconds(3.0, kDt);
    DuelReplaySystem::Instance().AddScoreToReplayRecorder(90);
    finishRun(90, "01:30");
    ASSERT_TRUE(stepUntil([&] { return ui().DuelResultLoaded && ui().DuelResultLoaded->reply; }));
    auto* result = ui().DuelResultLoaded.get();
    ASSERT_TRUE(result->scoreData->replayData);
    // Kept for the comparison with the run that the service later hands to the next player.
    const auto sent = result->scoreData->replayData;
    EXPECT_EQ(result->waiting, "Waiting for opponent to finish") << "the reference run lasts longer";
    EXPECT_EQ(coins, 450) << "nothing is paid before the result is shown";
    // The service has answered already, but the banner waits for the opponent's recorded run to
    // end, and the prize comes with it.
    ASSERT_TRUE(stepUntil([&] { return !result->banner.empty(); }, 20));
    EXPECT_EQ(result->banner, "YOU WIN");
    // 500 less the fee of 50, plus the prize of 90.
    EXPECT_EQ(coins, 540) << "the prize";
    // One event for the fee and one for the prize; a third would mean something was paid or
    // charged twice.
    EXPECT_EQ(moneyEvents, 2);

    // The next player meets Ana's run, and submits a recording of his own.
    played.clear();
    signIn("duel-b", "Bo");
    openLobby();
    ui().ShowPanel(Panels::MatchMakingPanel, Panels::DuelPanel, {{"tourneyid", id}});
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }, 20));
    const Match& mb = played[0];
    EXPECT_EQ(mb.OpponentName, "Ana");
    // Decodes the received replay into the form the sent one has, so the samples can be compared
    // field by field.
    auto theirs = ReplayData::FromWire(*mb.replayData);
    // An assertion and not an expectation, because the loop below indexes both lists up to this
    // size.
    ASSERT_EQ(theirs->intervalData.size(), sent->intervalData.size());
    for (size_t k = 0; k < sent->intervalData.size(); ++k) {
        EXPECT_EQ(theirs->intervalData[k].i, sent->intervalData[k].i);
        EXPECT_EQ(theirs->intervalData[k].d, sent->intervalData[k].d);
    }
    // Bo records one sample only. Finding 120 at the front of his recording later shows that
    // nothing of Ana's run was left in the shared recorder.
    DuelReplaySystem::Instance().AddScoreToReplayRecorder(120);
    finishRun(120, "02:00");
    ASSERT_TRUE(
        stepUntil([&] { return ui().DuelResultLoaded && !ui().DuelResultLoaded->banner.empty(); }, 20));
    // Bo's 120 loses to Ana's 90, so the lower score wins in this duel.
    EXPECT_EQ(ui().DuelResultLoaded->banner, "YOU LOOSE");
    ASSERT_TRUE(ui().DuelResultLoaded->scoreData->replayData);
    EXPECT_EQ(ui().DuelResultLoaded->scoreData->replayData->intervalData.front().d, "120");
    // The fixture keeps one balance for both players, so Bo's fee comes off the 540 that Ana ended
    // with and leaves 490.
    EXPECT_EQ(coins, 540 - 50) << "Bo's fee, no prize";
}

// Closes the result screen in the gap between the service's reply and the announcement that
// normally pays the prize. The prize must still arrive, and must not arrive a second time when the
// announcement would have been due.
TEST_F(HandOverTest, APrizeIsPaidOnceEvenWhenTheResultScreenGoesAway) {
    signIn("duel-a", "Ana");
    openLobby();
    ui().ShowPanel(Panels::MatchMakingPanel, Panels::DuelPanel, {{"tourneyid", duel("Drift Duel")}});
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }, 20));
    finishRun(9000, "9000");
    ASSERT_TRUE(stepUntil([&] { return ui().DuelResultLoaded && ui().DuelResultLoaded->reply; }));
    // The test depends on this gap: with the banner already up, the prize would have been paid
    // before the balance is noted below.
    ASSERT_TRUE(ui().DuelResultLoaded->banner.empty());
    const std::int64_t before = coins;
    ui().ShowPanel(Panels::None, Panels::None, {});  // closed before the announcement
    // Two steps are enough for the payment, so it has to follow from closing the screen and not
    // from the remaining wait.
    engine.step(2, kDt);
    EXPECT_EQ(coins, before + 90);
    // Long enough for a leftover announcement to fire and pay again, if closing the screen had not
    // ended it.
    engine.stepSeconds(10, kDt);
    EXPECT_EQ(coins, before + 90) << "paid once";
}

TEST_F(HandOverTest, FriendlyRunUsesTheFriendlyEntry) {
    signIn("host", "Hana");
    // Created before the lobby opens, so that the lists it loads already contain the new
    // tournament.
    auto created =
        ok<IAPICreateFriendly>([&](auto s, auto e) { return comm.CreateFriendly("Cup", 2, 3, s, e); });
    ASSERT_TRUE(created);
    openLobby();
    const std::string id = created->Tourneyid();
    ASSERT_TRUE(cache.UpdatedFriendlyData->find(id));
    // No join request is sent first: the creator already has a joined entry, and the statement
    // below writes the leaderboard id into it.
    auto play =
        ok<IApiPlayFriendlyTourney>([&](auto s, auto e) { return comm.PlayFriendlyTourney(id, s, e); });
    ASSERT_TRUE(play);
    (*cache.UpdatedFriendlyData->find(id))->_joinedTourneyData->LeaderBoardID = play->LeaderBoardID();
    // The panel argument marks the run as friendly. After the empty metadata come category, sort
    // order and scoring mode, in the same places that joinAndPlay() fills from a tournament.
    facade.FireOnPlayClick(Panels::FriendlyPanel, Match(id, play->LeaderBoardID(), {}, 3, 1, 1, nullptr,
                                                        std::vector<leaderBoardData>{}, "", "Hana", "", ""));
    finishRun(61, "01:01");
    ASSERT_TRUE(stepUntil([&] { return ui().ResultPanelLoaded && ui().ResultPanelLoaded->result; }));
    EXPECT_EQ(ui().ResultPanelLoaded->result->MyRank(), 1);
    // The score must land in the friendly list's entry, which is kept apart from the one for
    // regular tournaments.
    EXPECT_EQ((*cache.UpdatedFriendlyData->find(id))->_joinedTourneyData->Score, 61);
    EXPECT_EQ(coins, 500) << "friendly tournaments cost nothing";
}

/// A service whose duel replies cannot be read: no match, no fee, no prize.
class BadDuelReplyTest : public HandOverTest {
protected:
    testnet::RecordingServer peer;
    // Read by the responder when a request arrives, so a test sets each body before the action
    // that triggers the request.
    std::string joinBody, submitBody;

    void SetUp() override {
        HandOverTest::SetUp();
        // Answers by path. The join request is matched by its prefix, so anything following it
        // does not matter, and every path not named here gets submitBody, which is how the score
        // submission is answered.
        peer.setResponder([this](const testnet::RecordedRequest& r) {
            testnet::Reply out;
            if (r.path == "/v1/authenticate")
                out.body = R"({"player_id":"p-1","token":"tk-1","userName":"Ana"})";
            else if (r.path == "/v1/gettournamentdetails")
                out.body =
                    R"({"duellist":[{"tourney_id":"d1","name":"Duel","entry_fee":50,"currency":"key_gems",)"
                    R"("category":2,"end_time":"2030-01-01T00:00:00Z",)"
                    R"("rewardlist":{"distribution":[{"start":1,"end":1,"virtual":{"key":"key_gems","value":90}}]}}]})";
            else if (r.path.rfind("/v1/joinduel", 0) == 0)
                out.body = joinBody;
            else
                out.body = submitBody;
            return out;
        });
        // Turns the client from the reference service to this server. The responder has to be in
        // place by now, because signing in already sends a request.
        connect(peer.hostPort());
        signIn("user-a", "Ana");
    }
};

TEST_F(BadDuelReplyTest, AJoinReplyThatDoesNotReadStartsNothingAndTakesNothing) {
    // Three ways to be unreadable: JSON that breaks off, a number where the id should be text, and
    // an array where the opponent should be an object.
    const char* bodies[] = {"{", R"({"leaderboard_id":5})", R"({"opponent":[1,2]})"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        joinBody = body;
        openLobby();
        ui().ShowPanel(Panels::MatchMakingPanel, Panels::DuelPanel, {{"tourneyid", "d1"}});
        // Search and reveal take about ten seconds together, so after twelve a match that was
        // going to start would have started.
        engine.stepSeconds(12, kDt);
        EXPECT_TRUE(played.empty());
        EXPECT_EQ(coins, 500);
        // Rules out a fee that was taken and then given back, which the balance alone would not
        // reveal.
        EXPECT_EQ(moneyEvents, 0);
    }
}

TEST_F(BadDuelReplyTest, ASubmitReplyThatDoesNotReadPaysNothing) {
    // This join reply must be accepted even though its second sample has a null value; only the
    // submit replies in this test are bad.
    joinBody = R"({"leaderboard_id":"m1","opponent":{"player_name":"Rival","replay_data":{"time_type":true,)"
               R"("interval_data":[{"i":"0","d":"0"},{"i":"1000","d":null}]}}})";
    openLobby();
    ui().ShowPanel(Panels::MatchMakingPanel, Panels::DuelPanel, {{"tourneyid", "d1"}});
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }, 20));
    EXPECT_EQ(coins, 450);
    // The first body is well-formed JSON but gives the prize as the text "90" instead of a number,
    // the second has text where the result object belongs, and the third breaks off. None may pay,
    // although two of them contain the word won.
    const char* bodies[] = {
        R"({"game_result":{"result":"won","reward_info":{"virtual":{"key":"key_gems","value":"90"}}}})",
        R"({"game_result":"won"})", R"({"delay":0,"game_result":{"result":"won")"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        submitBody = body;
        // Starts the same match again without matchmaking, so no further fee is taken and the
        // balance stays at 450 for each body.
        facade.FireOnPlayClick(Panels::DuelPanel, played[0]);
        finishRun(10, "10");
        engine.stepSeconds(3, kDt);
        // The result screen still opens on a bad reply; it just holds no reply and pays nothing.
        ASSERT_TRUE(ui().DuelResultLoaded);
        EXPECT_FALSE(ui().DuelResultLoaded->reply);
        EXPECT_EQ(coins, 450);
    }
}

/// A service that serves the opponent's picture too: the cards of both duel screens.
class DuelCardsTest : public HandOverTest {
protected:
    testnet::RecordingServer peer;
    std::string avatarPath;  // the opponent's avatar address on this server; empty: none
    // The outcome the server reports, one of won, lose or draw; it also decides the prize on each
    // player's leaderboard row.
    std::string result = "won";

    void SetUp() override {
        HandOverTest::SetUp();
        peer.setResponder([this](const testnet::RecordedRequest& r) {
            testnet::Reply out;
            if (r.path == "/v1/authenticate") {
                out.body = R"({"player_id":"p-1","token":"tk-1","userName":"Ana"})";
            } else if (r.path == "/v1/gettournamentdetails") {
                out.body =
                    R"({"duellist":[{"tourney_id":"d1","name":"Duel","entry_fee":50,"currency":"key_gems",)"
                    R"("category":2,"end_time":"2030-01-01T00:00:00Z",)"
                    R"("rewardlist":{"distribution":[{"start":1,"end":1,"virtual":{"key":"key_gems","value":90}}]}}]})";
            } else if (r.path.rfind("/v1/joinduel", 0) == 0) {
                // The address is made absolute with this server's base. An empty path stays empty,
                // so the reply then carries an avatar_url without content.
                const std::string url = avatarPath.empty() ? "" : peer.base() + avatarPath;
                out.body =
                    R"({"leaderboard_id":"m1","opponent":{"player_id":"p-2","player_name":"Rival",)"
                    R"("avatar_url":")" +
                    url +
                    R"(","replay_data":{"time_type":true,"interval_data":[{"i":"0","d":"0"},{"i":"1000","d":"7"}]}}})";
            } else if (r.path == "/avatar.png" || r.path == "/slow.png") {
                out.contentType = "image/png";
                out.body = testnet::kTinyPng;
                // Four seconds, well beyond the one-second picture timeout the card test sets, so
                // the screen has to go on without this picture.
                if (r.path == "/slow.png") out.delay = std::chrono::milliseconds(4000);
            } else if (r.path == "/missing.png") {
                out.status = 404;
            } else {
                // A win gives 50 to Ana and 0 to Rival, a loss the reverse, and a draw 50 to both.
                const int mine = result == "lose" ? 0 : 50;
                const int theirs = result == "won" ? 0 : 50;
                // The prize inside game_result stays at 50 whatever the outcome, while the card
                // for a loss is expected to show 0, the amount in the player's own leaderboard
                // row. The delay of 0 leaves no extra wait before the banner.
                out.body = R"({"delay":0,"leaderboard":[)"
                           R"({"player_id":"p-1","player_name":"Ana","score":10,"rank":1,)"
                           R"("reward_info":{"virtual":{"key":"key_gems","value":)" +
                           std::to_string(mine) +
                           R"(}}},)"
                           R"({"player_id":"p-2","player_name":"Rival","score":12,"rank":2,)"
                           R"("reward_info":{"virtual":{"key":"key_gems","value":)" +
                           std::to_string(theirs) + R"(}}}],"game_result":{"result":")" + result +
                           R"(","rank":1,"reward_info":{"virtual":{"key":"key_gems","value":50}}}})";
            }
            return out;
        });
        connect(peer.hostPort());
        signIn("user-a", "Ana");
    }
    // The placeholder keeps a label that does not exist apart from one that is there but empty,
    // which matters because the opponent's name is expected to be empty during the search.
    static std::string textOf(const engine::Ref<engine::Text>& t) { return t ? t->text() : "<none>"; }
};

TEST_F(DuelCardsTest, TheOpponentCardShowsTheDownloadedPictureOrGoesOnWithout) {
    const struct {
        const char* path;
        bool picture;
    } cases[] = {{"/avatar.png", true}, {"/missing.png", false}, {"/slow.png", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        avatarPath = c.path;
        // The fixture is shared by all cases in the loop, so matches and log lines of the case
        // before must go; the log check below would otherwise see them.
        played.clear();
        logs.clear();
        openLobby();
        ui().ShowPanel(Panels::MatchMakingPanel, Panels::DuelPanel, {{"tourneyid", "d1"}});
        MatchmakingPanel* screen = ui().MatchMakingLoaded.get();
        ASSERT_TRUE(screen);
        // Set right after the screen opens, long before the picture is requested for the reveal.
        screen->opponentPictureTimeout = 1;  // the slow picture outlasts it
        ASSERT_TRUE(screen->myPlayer && screen->opponentPlayer);
        EXPECT_EQ(textOf(screen->myPlayer->playerNameText), "YOU");
        EXPECT_TRUE(screen->myPlayer->informationFilled);
        EXPECT_EQ(textOf(screen->opponentPlayer->playerNameText), "");
        // The sprite the layout came with, noted before the reveal so the cases without a picture
        // can show that it was left alone.
        const auto layoutPicture = screen->opponentPlayer->profilePicture->sprite();

        // The fee is taken at the reveal, so this flag marks the moment when the opponent's card
        // is filled in.
        ASSERT_TRUE(stepUntil([&] { return screen->feeTaken; }, 20));
        EXPECT_EQ(textOf(screen->opponentPlayer->playerNameText), "Rival");
        EXPECT_EQ(textOf(screen->opponentPlayer->EntryFeeText), "50");
        EXPECT_TRUE(screen->opponentPlayer->EntryFeeCotainer->activeSelf());
        EXPECT_TRUE(screen->myPlayer->EntryFeeCotainer->activeSelf());
        EXPECT_FALSE(screen->cancelButton->activeSelf()) << "no cancelling once the opponent is found";
        // A reference to the cache's slot and not a copy, so the later comparison with the match
        // reads what the slot holds at that time.
        const auto& downloaded = cache.tempDuelOpponentSprite;
        if (c.picture) {
            ASSERT_TRUE(downloaded);
            // The width of the small test image, which shows that the served bytes were really
            // decoded.
            EXPECT_EQ(downloaded->rect.width, 2);
            EXPECT_EQ(screen->opponentPlayer->profilePicture->sprite(), downloaded);
        } else {
            EXPECT_FALSE(downloaded);
            EXPECT_EQ(screen->opponentPlayer->profilePicture->sprite(), layoutPicture)
                << "the layout's avatar stays";
        }
        // The message must appear for the empty address and for no other case; a failed or slow
        // download is not the same as having no address.
        EXPECT_EQ(logged("url String is Empty In GetTextureRequest >>>>>>>>"), std::string(c.path).empty());

        ASSERT_TRUE(stepUntil([&] { return !played.empty(); }, 20)) << "the match starts in every case";
        EXPECT_EQ(played[0].OpponentName, "Rival");
        // The game receives the same sprite as the card, or none at all when the download did not
        // succeed; the layout's avatar is not passed on.
        EXPECT_EQ(played[0].OpponentAvatarSprite, c.picture ? downloaded : nullptr);
        EXPECT_FALSE(ui().MatchMakingLoaded);
        // Closes the recording that the play event started, without a score, so the next case can
        // begin its own.
        facade.StopRecording(std::nullopt, std::nullopt);
    }
}

TEST_F(DuelCardsTest, TheResultCardsMarkTheWinnerAndCountThePrize) {
    // Each row gives the reported result, whose card gets the winner's frame, and both prize
    // texts. A draw frames only the player's own card, although both sides receive 50.
    const struct {
        const char* result;
        bool mine, theirs;
        const char* myPrize;
        const char* theirPrize;
    } cases[] = {
        {"won", true, false, "50", "0"}, {"lose", false, true, "0", "50"}, {"draw", true, false, "50", "50"}};
    avatarPath = "/avatar.png";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        result = c.result;
        played.clear();
        openLobby();
        ui().ShowPanel(Panels::MatchMakingPanel, Panels::DuelPanel, {{"tourneyid", "d1"}});
        ASSERT_TRUE(stepUntil([&] { return !played.empty(); }, 20));
        // Copied now because the result card takes the picture and empties the cache slot, which
        // is checked further down.
        const auto picture = cache.tempDuelOpponentSprite;
        ASSERT_TRUE(picture);
        finishRun(10, "10");
        ASSERT_TRUE(
            stepUntil([&] { return ui().DuelResultLoaded && !ui().DuelResultLoaded->banner.empty(); }));
        DuelResultPanel* screen = ui().DuelResultLoaded.get();
        ASSERT_TRUE(screen->myPlayer && screen->opponentPlayer);
        // The amounts run up to their final value, so they are compared only after the count has
        // had time to end.
        engine.stepSeconds(3, kDt);  // the prize counted over
        EXPECT_EQ(textOf(screen->myPlayer->playerNameText), "Ana");
        EXPECT_EQ(textOf(screen->myPlayer->playerScoreText), "10");
        EXPECT_EQ(textOf(screen->opponentPlayer->playerNameText), "Rival");
        // Rival's 12 is known only from the submit reply's leaderboard, so this shows that the
        // card is filled from there.
        EXPECT_EQ(textOf(screen->opponentPlayer->playerScoreText), "12");
        EXPECT_EQ(screen->opponentPlayer->profilePicture->sprite(), picture);
        EXPECT_FALSE(cache.tempDuelOpponentSprite) << "the picture is given over to the card";
        EXPECT_EQ(screen->myPlayer->winnerFrame->activeSelf(), c.mine);
        EXPECT_EQ(screen->opponentPlayer->winnerFrame->activeSelf(), c.theirs);
        EXPECT_EQ(textOf(screen->myPlayer->RewardAmtText), c.myPrize);
        EXPECT_EQ(textOf(screen->opponentPlayer->RewardAmtText), c.theirPrize);
        EXPECT_NEAR(screen->myPlayer->playerScoreText->color().a, 1.0f, 1e-4) << "the scores faded in";
        // Closes the result screen and steps once so that the next case finds no old screen with a
        // banner, which would end its wait too early.
        ui().ShowPanel(Panels::None, Panels::None, {});
        engine.step(1, kDt);
    }
}
}  // namespace
