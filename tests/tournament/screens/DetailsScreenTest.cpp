// The details screen against the real service: a live tournament joined for its fee and played
// from the screen, its leaderboard with the player's row, a finished tournament's reward claimed
// from it, a friendly tournament's invite code in place of the reward table, and a duel handed
// to the matchmaking screen.

#include "ScreensFixture.h"
#include "tournament/screens/DetailsPanelScript.h"
#include "tournament/screens/FriendlyScreens.h"
#include "tournament/screens/RewardScreens.h"

using namespace screenstest;
using namespace Tolvyn::Tourney::UI;

namespace {

// Drives the details screen through the real service and checks what its one main button does in
// each state: join and play, play again, claim, or go to matchmaking. The tests sign in and open
// the lobby first, because that fills the cache in which ids are looked up; then they show the
// screen with a "tourneyid", or with an "lbid" for a finished tournament. Starting a match or
// showing a panel replaces the loaded screen, so details() is read again afterwards. Coins and the
// list of started matches come from the fixture and carry over between the steps of a test.
class DetailsScreenTest : public ScreensFixture {
protected:
    // Null while no details screen is loaded, for example once a match has started.
    DetailsPanelScript* details() { return ui().DetailsPanelLoaded.get(); }
    // Needs the lobby to have been opened, since it searches the cached list. An unknown name
    // gives an empty id.
    std::string idOf(const std::string& name) {
        for (const auto& [id, t] : *cache.UpdatedTourneyData)
            if (t->_tournament->TourneyName == name) return id;
        return "";
    }
    // Looks at the object's own flag, not its parents', and counts an unset reference as hidden.
    bool shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
};

TEST_F(DetailsScreenTest, ALiveTournamentIsJoinedAndPlayedFromItsDetails) {
    signIn("user-a", "Ana");
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string id = idOf("Daily Drift Masters");
    ui().ShowPanel(Panels::DetailsPanel, Panels::TourneyPanel, {{"tourneyid", id}});
    ASSERT_TRUE(details());
    DetailsPanelScript& d = *details();
    EXPECT_EQ(d.HeaderText->text(), "Daily Drift Masters");
    EXPECT_EQ(d.DescText->text(), "Best drift score of the day");
    EXPECT_EQ(d.UserMoney->text(), "250");
    // Before joining, the fee stands where the rank will be; the two swap once the player has
    // joined.
    EXPECT_TRUE(shown(d.EntryFee));
    EXPECT_FALSE(shown(d.Position));
    EXPECT_EQ(d.EntryAmount->text(), "50 Coins");
    EXPECT_EQ(d.AttemptCount->text(), "0 / 5");
    EXPECT_EQ(d.EndTimeText->text(), "ENDS IN : 12H ") << "noon of a tournament that ends at midnight";
    EXPECT_EQ(d.ButtonName->text(), "Join");
    ASSERT_EQ(d.rewardDetail->rows.size(), 3u);
    EXPECT_EQ(d.rewardDetail->rows[0]->reward->text(), "500 Coins");
    EXPECT_TRUE(d.NoLBText->gameObject()->activeSelf());

    // One press both joins and starts the match: 250 coins less the fee of 50 leaves 200.
    ASSERT_TRUE(d.PlayJoinWatch->Press());
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
    EXPECT_EQ(coins, 200) << "exactly the fee";
    EXPECT_EQ(played[0].tournamentID, id);
    // The reference d belonged to this closed screen, so the second half of the test takes a new
    // one, j.
    EXPECT_FALSE(ui().DetailsPanelLoaded) << "the screens close for the match";

    // Joined: the rank and the leaderboard with the player's row; the press plays at once.
    ASSERT_NO_FATAL_FAILURE(finishRun(321));
    ui().ShowPanel(Panels::DetailsPanel, Panels::TourneyPanel, {{"tourneyid", id}});
    // The screen appears before its leaderboard has arrived, so the rank and the rows are read
    // after the busy flag drops.
    ASSERT_TRUE(stepUntil([&] { return details() && !details()->leaderboardBusy; }));
    DetailsPanelScript& j = *details();
    EXPECT_EQ(j.ButtonName->text(), "Play");
    EXPECT_EQ(j.AttemptCount->text(), "1 / 5");
    EXPECT_TRUE(shown(j.Position));
    EXPECT_FALSE(shown(j.EntryFee));
    // Rank 1 of 1 player, as nobody else has joined on this service.
    EXPECT_EQ(j.RankDisplay->text(), "1 / 1");
    EXPECT_EQ(j.BestScore->text(), "BEST: 321");
    ASSERT_EQ(j.leaderBoardList.size(), 1u);
    engine::Transform* row = j.theList->transform()->Find("Row0/Name");
    ASSERT_TRUE(row);
    // The player's own row reads "You" in place of the signed-in name, Ana.
    EXPECT_EQ(row->gameObject()->GetComponent<engine::Text>()->text(), "You");
    EXPECT_TRUE(j.LBrefreshButton->interactable());
    ASSERT_TRUE(j.PlayJoinWatch->Press());
    ASSERT_TRUE(stepUntil([&] { return played.size() == 2; }));
    // The second attempt is free, because the fee was paid on joining.
    EXPECT_EQ(coins, 200);
    EXPECT_EQ((*cache.UpdatedTourneyData->find(id))->_joinedTourneyData->CurrentAttempt, 2);
}

TEST_F(DetailsScreenTest, NotEnoughCoinsJoinsNothing) {
    // Below the fee of 50, and set before the lobby opens so that the screens start from this
    // balance.
    coins = 30;
    signIn("user-a", "Ana");
    ASSERT_NO_FATAL_FAILURE(open());
    ui().ShowPanel(Panels::DetailsPanel, Panels::TourneyPanel, {{"tourneyid", idOf("Daily Drift Masters")}});
    ASSERT_TRUE(details()->PlayJoinWatch->Press());
    // There is no event to wait for when nothing should happen, so a fixed number of frames gives
    // a wrong join time to show itself.
    engine.step(20, kDt);
    EXPECT_NE(dialogue(), "") << "the not-enough-money notice";
    EXPECT_EQ(coins, 30);
    EXPECT_TRUE(played.empty());
}

TEST_F(DetailsScreenTest, TheMoneyAndAttemptsNoticesAreTheLobbysPopUp) {
    std::vector<std::pair<int, std::string>> purchases;
    facade.OnPurchaseRequired.Subscribe(
        [&](int amount, const std::string& currency) { purchases.emplace_back(amount, currency); });
    coins = 30;
    signIn("user-a", "Ana");
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string fee = idOf("Daily Drift Masters");  // 50 coins to join
    ui().ShowPanel(Panels::DetailsPanel, Panels::TourneyPanel, {{"tourneyid", fee}});
    ASSERT_TRUE(details()->PlayJoinWatch->Press());
    engine.step(5, kDt);
    EXPECT_FALSE(ui().DetailsPanelLoaded) << "a lobby in dialogue mode carries the pop-up";
    ASSERT_TRUE(lobby());
    EXPECT_TRUE(lobby()->dialogueMode);
    EXPECT_EQ(noMoneyPopUp(), kNotEnoughMoneyPopUp);
    // The pop-up asks for what is missing, not for the whole fee: 50 - 30 = 20.
    EXPECT_EQ(lobby()->NoMoneyDialogue->StoreMoney, 20);
    EXPECT_EQ(lobby()->NoMoneyDialogue->CurrencyKey, "Coins");
    EXPECT_EQ(lobby()->NoMoneyDialogue->TourneyId, fee);
    ASSERT_TRUE(lobby()->NoMoneyDialogue->BuyBtn->Press());
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0], (std::pair<int, std::string>{20, "Coins"}));
    // The facade keeps the tournament's id along with the purchase request. No coins are added
    // here, so the balance stays at 30.
    EXPECT_EQ(facade.tourneyID, fee);
    EXPECT_EQ(coins, 30);

    // A free tournament of three attempts, played three times from its details.
    coins = 250;
    // The purchase closed the screens, so the lobby is opened again with the new balance.
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string free = idOf("Rally Two Open");
    // A match closes the screens, so the details are shown again for each attempt. The started
    // matches add up, which makes the expected size equal to the run number.
    for (size_t run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        ui().ShowPanel(Panels::DetailsPanel, Panels::TourneyPanel, {{"tourneyid", free}});
        ASSERT_TRUE(stepUntil([&] { return details() && !details()->leaderboardBusy; }));
        ASSERT_TRUE(details()->PlayJoinWatch->Press());
        ASSERT_TRUE(stepUntil([&] { return played.size() == run; }));
        ASSERT_NO_FATAL_FAILURE(finishRun(100));
    }
    ui().ShowPanel(Panels::DetailsPanel, Panels::TourneyPanel, {{"tourneyid", free}});
    ASSERT_TRUE(stepUntil([&] { return details() && !details()->leaderboardBusy; }));
    // Calls the handler directly, so the check does not depend on whether the button can be
    // pressed with no attempts left.
    details()->OnPlayJoinClaimBtnCLick();
    engine.step(5, kDt);
    EXPECT_EQ(noMoneyPopUp(), kOutOfAttemptsPopUp);
    EXPECT_EQ(played.size(), 3u);
    // The button that led to the store above now brings back the tournament list.
    ASSERT_TRUE(lobby()->NoMoneyDialogue->BuyBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return lobby() && lobby()->CurrentPanelEnable == Panels::TourneyPanel; }));
    EXPECT_EQ(noMoneyPopUp(), "");
    EXPECT_EQ(coins, 250);
}

TEST_F(DetailsScreenTest, AFinishedTournamentsRewardIsClaimedFromItsDetails) {
    signIn("user-a", "Ana");
    ASSERT_NO_FATAL_FAILURE(open());
    // Joined from the lobby card this time; the fee takes the balance from 250 to 200.
    ASSERT_TRUE(card("Daily Drift Masters")->PlayJoinBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
    ASSERT_NO_FATAL_FAILURE(finishRun(700));
    // The match id doubles as the leaderboard id, by which the finished entry is opened below.
    const std::string lb = played[0].matchID;
    // From noon to 01:00 the next day, one hour after the tournament ends at midnight; hence the
    // "1H" below.
    advance(13 * 3600);
    auto list =
        ok<IAPICompTourneyList>([&](auto s, auto e) { return comm.GetCompletedTourneyData("1", s, e); });
    ASSERT_TRUE(list);
    // The test does not pass through the Past list, so it puts the finished entries into the cache
    // itself before showing the screen.
    cache.UpdateCompTourneyData(*list);
    ui().ShowPanel(Panels::DetailsPanel, Panels::CompletedPanel, {{"lbid", lb}});
    ASSERT_TRUE(stepUntil([&] { return details() && !details()->leaderboardBusy; }));
    DetailsPanelScript& d = *details();
    EXPECT_EQ(d.HeaderText->text(), "Daily Drift Masters");
    EXPECT_EQ(d.RankDisplay->text(), "1 / 1");
    EXPECT_EQ(d.RewardAmount->text(), "500");
    EXPECT_EQ(d.BestScore->text(), "BEST : 700");
    EXPECT_EQ(d.EndTimeText->text(), "ENDED : 1H   AGO") << "the whole hours keep their trailing space";
    EXPECT_EQ(d.ButtonName->text(), "CLAIM");
    EXPECT_FALSE(shown(d.Attempts));
    ASSERT_TRUE(d.PlayJoinWatch->Press());
    // Waits for any change rather than for 700, so that a wrong payout fails on the next line with
    // its actual amount. The right one is 200 + 500.
    ASSERT_TRUE(stepUntil([&] { return coins != 200; }));
    EXPECT_EQ(coins, 700);
    EXPECT_EQ(d.ButtonName->text(), "Claimed");
    // The claim leaves the screen open, so d is still valid, and the disabled button keeps the
    // reward from being claimed by a second press.
    EXPECT_FALSE(d.PlayJoinWatch->interactable());
    ASSERT_TRUE(d.ClaimPanel && d.ClaimPanel->gameObject()->activeSelf());
    EXPECT_EQ(d.ClaimPanel->rewardText->text(), "Your Claim has been Successful. You Claimed 500 Coins");
    // Back leads to the Past list it came from.
    d.OnBackbuttonClick();
    ASSERT_TRUE(lobby());
}

TEST_F(DetailsScreenTest, AFriendlyShowsItsCodeAndADuelGoesToMatchmaking) {
    signIn("host", "Hana");
    // Created before the lobby opens, so that the friendly is in the list the lobby loads into the
    // cache.
    auto created =
        ok<IAPICreateFriendly>([&](auto s, auto e) { return comm.CreateFriendly("Cup", 2, 3, s, e); });
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(open(Panels::FriendlyPanel));
    // A reference into the cache, not a copy, read before anything reloads the list.
    const auto& entry = **cache.UpdatedFriendlyData->find(created->Tourneyid());
    ui().ShowPanel(Panels::DetailsPanel, Panels::FriendlyPanel, {{"tourneyid", created->Tourneyid()}});
    ASSERT_TRUE(details());
    ASSERT_TRUE(details()->InvitePanel);
    EXPECT_TRUE(details()->InvitePanel->gameObject()->activeSelf());
    EXPECT_EQ(details()->InvitePanel->codeText->text(), entry._joinedTourneyData->JoinCode);
    EXPECT_FALSE(shown(details()->rewardParent));

    const std::string duel = cache.MyDuels->begin()->first;
    ui().ShowPanel(Panels::DetailsPanel, Panels::DuelPanel, {{"tourneyid", duel}});
    ASSERT_TRUE(details());
    EXPECT_EQ(details()->ButtonName->text(), "JOIN");
    // The duel's fee is shown as a bare number, without the currency name that a tournament's fee
    // carries.
    EXPECT_EQ(details()->EntryAmount->text(), std::to_string((*cache.MyDuels->find(duel))->EntryFee));
    ASSERT_TRUE(details()->PlayJoinWatch->Press());
    // Checked without stepping a frame: the press itself loads the matchmaking screen.
    EXPECT_TRUE(ui().MatchMakingLoaded);
}

}  // namespace
