// The lobby and its cards against the real reference service: opening with the balance and the
// lists, the tabs, joining and playing from a card, not enough coins, unclaimed rewards collected
// all at once, leaving, no network and an expired session.

#include <cmath>
#include "RecordingServer.h"
#include "ServiceFixture.h"

#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/CompTourneyItem.h"
#include "tournament/screens/ListViews.h"
#include "tournament/screens/NoMoneyPopUp.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/TourneyPanel.h"
#include "tournament/screens/UIPanelController.h"

using namespace connectortest;
using namespace Tolvyn::Tourney::Data;
using Tolvyn::Tourney::UI::TourneyItem;
using Tolvyn::Tourney::UI::TourneyListView;
using Tolvyn::Tourney::UI::TourneyPanel;
using Tolvyn::Tourney::UI::UIPanelController;

namespace {

// One frame at 30 frames a second, so engine.step(30, kDt) lets about one second of engine time
// pass.
constexpr double kDt = 1.0 / 30.0;

// Plays the part of the game around the real lobby. It keeps the wallet, collects the matches it
// is told to start and counts the returns to its own menu, and the tests read these three fields
// to see what the screens asked for.
class LobbyTest : public ServiceFixture {
protected:
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    std::vector<Match> played;
    // The wallet as the game knows it. open() hands it to the lobby under "key_gems", and only the
    // UserMoneyUpdate handler changes it afterwards, so a test that needs another balance must set
    // it before open().
    std::int64_t coins = 250;
    int backs = 0;

    void SetUp() override {
        ServiceFixture::SetUp();
        Tolvyn::Tourney::UI::InstallTourneyScreens();
        facade.OnPlay.Subscribe([this](const Match& m) { played.push_back(m); });
        facade.OnBackToLobby.Subscribe([this] { ++backs; });
        // The amount comes without a sign and the flag gives the direction: an entry fee of 50
        // with increase false takes 250 to 200. The currency name is ignored, as the tests use a
        // single currency.
        facade.UserMoneyUpdate.Subscribe(
            [this](int amount, const std::string&, bool increase) { coins += increase ? amount : -amount; });
    }
    UIPanelController& ui() { return UIPanelController::Instance(); }
    // Reads the controller's current pointer on each call. It is null while no lobby is open, and
    // a lobby can be closed or replaced between frames, so waiting conditions call lobby() again
    // and test it before using it.
    TourneyPanel* lobby() { return ui().TourneylistLoaded.get(); }

    /// What the game does to show the screens; waits until the list is in.
    void open() {
        const CurrencyMap money{{"key_gems", coins}};
        facade.OpenArenaUI(&money, "", Panels::TourneyPanel);
        // The list and the balance are waited for separately, because cards on the screen do not
        // prove that the balance text has been filled in. A failed ASSERT leaves only open(); the
        // calling test goes on with the failure recorded.
        ASSERT_TRUE(stepUntil([&] { return lobby() && !lobby()->ShownCards().empty(); })) << "no list";
        ASSERT_TRUE(stepUntil([&] { return lobby()->CurrencyText->text() != ""; })) << "no balance";
    }
    // Finds the first shown card with this title. A missing title records a failure and gives null
    // without stopping the test. The pointer belongs to the lobby that is open now, so fetch it
    // again after the screens have closed or reloaded.
    TourneyItem* row(const std::string& name) {
        for (TourneyItem* r : lobby()->ShownCards())
            if (r && r->TourneyName->text() == name) return r;
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }
    // Titles in the order shown, so comparing the result with a list checks the order as well as
    // the content.
    std::vector<std::string> rowNames() {
        std::vector<std::string> out;
        for (TourneyItem* r : lobby()->ShownCards()) out.push_back(r->TourneyName->text());
        return out;
    }
};

TEST_F(LobbyTest, OpensWithTheBalanceAndTheLiveTournaments) {
    signIn("user-a", "Ana");
    open();
    EXPECT_EQ(lobby()->CurrencyText->text(), "250");
    EXPECT_EQ(lobby()->playerNameText->text(), "Ana");
    EXPECT_EQ(lobby()->CurrentPanelEnable, Panels::TourneyPanel);
    EXPECT_TRUE(lobby()->TourneySelected->activeSelf());
    const auto names = rowNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Daily Drift Masters"), names.end());
    EXPECT_FALSE(lobby()->LoadingDialogue->activeSelf());
    TourneyItem* card = row("Daily Drift Masters");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->JoinBtnText->text(), "Join");
    EXPECT_EQ(card->Info->text(), "Entry 50 Coins   Prize 500 Coins   Attempts : 0 / 5");
    // Card objects are named after their position in the list: the first is "Row0", the second
    // "Row1". The expected number is therefore worked out from where the title stands in names.
    EXPECT_EQ(
        card->gameObject()->name(),
        "Row" + std::to_string(std::find(names.begin(), names.end(), "Daily Drift Masters") - names.begin()));

    // The tabs.
    lobby()->OpenDuelBtnClick();
    // Checked without stepping a frame: the click itself has to swap the cards, from data the
    // lobby already holds.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Rally Duel", "Drift Duel"}));
    EXPECT_TRUE(lobby()->DuelSelected->activeSelf());
    EXPECT_FALSE(lobby()->TourneySelected->activeSelf());
    lobby()->OpenFriendlyBtnClick();
    // An empty tab must say why it is empty, so the placeholder with its text takes the place of
    // the cards.
    EXPECT_TRUE(lobby()->ShownCards().empty());
    EXPECT_TRUE(lobby()->ComingSoon->activeSelf());
    EXPECT_EQ(lobby()->ComingSoonBody->text(),
              "You have not joined any Friendly Tournament. Please Try Duels or Tournaments.");
}

// Follows one tournament through two presses of the same button. The first joins, pays 50 out of
// 250 and starts a match; the second finds the player already joined and only starts a match.
TEST_F(LobbyTest, ACardJoinsPaysTheFeeAndPlays) {
    signIn("user-a", "Ana");
    open();
    TourneyItem* card = row("Daily Drift Masters");
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->PlayJoinBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
    EXPECT_EQ(coins, 200) << "the entry fee";
    // A reference into played, so it must not be used after the clear() further down or once
    // another match has been added.
    const Match& m = played[0];
    EXPECT_EQ(m.matchType, EMatchType::EMatchTypeTourney);
    EXPECT_EQ(m.meta("Race"), "DriftOne");
    EXPECT_FALSE(m.matchID.empty());
    ASSERT_TRUE(m.Leaderboard.has_value());
    EXPECT_EQ(m.UserName, "Ana");
    EXPECT_FALSE(ui().TourneylistLoaded) << "the screens close for the match";
    EXPECT_TRUE(facade.isTourney);
    // Two dereferences: the lookup leads to the pointer kept in the container, and that pointer
    // leads to the tournament's record.
    const auto& entry = **UserDataContainer::Instance().UpdatedTourneyData->find(m.tournamentID);
    // No score has been submitted yet, so this shows that an attempt is counted when the match
    // starts and not when it ends.
    EXPECT_EQ(entry._joinedTourneyData->CurrentAttempt, 1);
    EXPECT_EQ(UserDataContainer::Instance().tempRewardsCount, 20) << "the last rewarded rank";

    // Back in the lobby the card is joined: the next press plays without another fee.
    played.clear();
    open();
    // Fetched again because the screens closed for the match, and the card from the first opening
    // went with them.
    card = row("Daily Drift Masters");
    EXPECT_EQ(card->JoinBtnText->text(), "Play");
    ASSERT_TRUE(card->PlayJoinBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
    // Still 250 - 50 = 200 after the second match has started.
    EXPECT_EQ(coins, 200);
}

TEST_F(LobbyTest, NotEnoughCoinsShowsTheNoticeAndJoinsNothing) {
    // Must come before open(), which copies the wallet into the map the lobby is opened with.
    coins = 10;
    signIn("user-a", "Ana");
    open();
    TourneyItem* card = row("Daily Drift Masters");
    ASSERT_TRUE(card->PlayJoinBtn->Press());
    // There is no event to wait for when the right outcome is that nothing happens, so a second of
    // frames gives a mistaken join or match time to show up in the checks below.
    engine.step(30, kDt);
    auto* popup = lobby()->NoMoneyDialogue.get();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(popup->HeaderText->text(), "OUT OF CHIPS");
    EXPECT_EQ(popup->StoreMoney, 40) << "50 to join, 10 in hand";
    EXPECT_FALSE(lobby()->TourneyDetail->activeSelf()) << "the list waits behind the pop-up";
    EXPECT_EQ(coins, 10);
    EXPECT_TRUE(played.empty());
    // The cached record is checked as well as the wallet: a join that went through without payment
    // would leave the coins at 10 but set this flag.
    EXPECT_FALSE((*UserDataContainer::Instance().UpdatedTourneyData->find(card->UniqueTID))->isJoined);

    // Closed, the lobby comes back with its list; a duel asks the same way.
    ASSERT_TRUE(popup->CloseBtn->Press());
    // The lobby pointer is tested first, as the condition may run while no lobby is loaded.
    ASSERT_TRUE(stepUntil([&] { return lobby() && !lobby()->ShownCards().empty(); }));
    lobby()->OpenDuelBtnClick();
    ASSERT_TRUE(stepUntil([&] { return lobby() && !lobby()->ShownCards().empty(); }));
    ASSERT_TRUE(row("Rally Duel")->PlayJoinBtn->Press());
    // No frame runs between the press and this check, so the balance has to be compared before
    // matchmaking is opened, not after.
    EXPECT_FALSE(ui().MatchMakingLoaded);
    ASSERT_TRUE(lobby()->NoMoneyDialogue->gameObject()->activeSelf());
    EXPECT_EQ(lobby()->NoMoneyDialogue->StoreMoney, 40);
    // The pop-up keeps the tab it was raised from: Duels here, although the lobby was first opened
    // on Tournaments.
    EXPECT_EQ(lobby()->NoMoneyDialogue->PreviousPanel, Panels::DuelPanel);
}

TEST_F(LobbyTest, DuelCardOpensTheMatchmakingScreen) {
    signIn("user-a", "Ana");
    open();
    lobby()->OpenDuelBtnClick();
    ASSERT_TRUE(row("Drift Duel")->PlayJoinBtn->Press());
    // The matchmaking screen opens within the press itself, so its texts can be read at once. Only
    // the match that follows has to be waited for.
    ASSERT_TRUE(ui().MatchMakingLoaded);
    EXPECT_EQ(ui().MatchMakingLoaded->title->text(), "Drift Duel");
    EXPECT_EQ(ui().MatchMakingLoaded->coins->text(), "Prize\n90 Coins");
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }, 20));
    EXPECT_EQ(played[0].matchType, EMatchType::EMatchTypeDuel);
    // By the time the match starts the duel's entry has been paid: 250 - 50 = 200.
    EXPECT_EQ(coins, 200);
}

TEST_F(LobbyTest, UnclaimedRewardsAreCollectedAllAtOnce) {
    signIn("user-a", "Ana");
    open();
    ASSERT_TRUE(row("Daily Drift Masters")->PlayJoinBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
    // Sends the result straight through the communication layer, without the score screen. The two
    // lambda parameters are the success and failure callbacks supplied by the helper.
    auto score = ok<IApiSubmitScore>(
        [&](auto s, auto e) { return comm.SubmitScore(played[0].matchID, 900, "900", s, e); });
    ASSERT_TRUE(score);
    // Thirteen hours, 46,800 seconds, bring the tournament to its end. Until then it has no final
    // ranking and so no reward to collect.
    advance(13 * 3600);
    // Taken after the entry fee has gone, so the later checks measure the reward alone: 200
    // before, 700 after the prize of 500.
    const std::int64_t before = coins;
    open();
    ASSERT_TRUE(stepUntil([&] { return lobby()->DialogueUI->activeSelf(); }));
    EXPECT_EQ(lobby()->dialogueHeader->text(), "Unclaimed Rewards");
    EXPECT_EQ(UserDataContainer::Instance().unclaimedRewardsCount, 1);
    ASSERT_TRUE(lobby()->dialogueButton2->gameObject()->activeSelf());
    ASSERT_TRUE(lobby()->dialogueButton2->Press());  // "Collect All"
    // Waits for any change and then compares the exact sum, so a wrong payment fails with its
    // number and not as a time-out.
    ASSERT_TRUE(stepUntil([&] { return coins != before; }));
    EXPECT_EQ(coins, before + 500) << "the first prize of Daily Drift Masters";
    ASSERT_TRUE(stepUntil([&] { return lobby()->DialogueUI->activeSelf(); }));
    EXPECT_EQ(lobby()->dialogueBody->text(), "Your Claim has been Successful. You Claimed 500 Coins");
    EXPECT_EQ(UserDataContainer::Instance().unclaimedRewardsCount, 0);
    // Another second of frames, so that a second payment for the same reward would arrive before
    // the last check.
    engine.step(30, kDt);
    EXPECT_EQ(coins, before + 500) << "paid once";
}

TEST_F(LobbyTest, PastListShowsFinishedTournamentsAndTheClaimMark) {
    signIn("user-a", "Ana");
    open();
    // The two lists exclude each other: the one on show has its marker lit and its button hidden,
    // while the other offers its button.
    EXPECT_TRUE(lobby()->liveActiveGameobject->activeSelf());
    EXPECT_FALSE(lobby()->liveButton->activeSelf());
    EXPECT_TRUE(lobby()->PastButton->activeSelf());
    ASSERT_TRUE(row("Daily Drift Masters")->PlayJoinBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
    ASSERT_TRUE(ok<IApiSubmitScore>(
        [&](auto s, auto e) { return comm.SubmitScore(played[0].matchID, 900, "900", s, e); }));
    advance(13 * 3600);
    open();
    ASSERT_TRUE(stepUntil([&] { return lobby()->DialogueUI->activeSelf(); }));
    EXPECT_TRUE(lobby()->claimSymbol->activeSelf()) << "one reward waits";
    // "Claim" opens the Past list, where the finished tournament shows what it won.
    ASSERT_TRUE(lobby()->dialogueButton1->Press());
    // Counts the rows of the list itself, because the Past rows are CompTourneyItem cards and
    // ShownCards() deals in TourneyItem.
    ASSERT_TRUE(stepUntil([&] { return lobby()->theList->RowCount() > 0; }));
    EXPECT_TRUE(lobby()->InPast);
    EXPECT_TRUE(lobby()->PastActiveGameobject->activeSelf());
    EXPECT_FALSE(lobby()->liveActiveGameobject->activeSelf());
    EXPECT_EQ(lobby()->theList->Template(), "CompTItem");
    // The cast gives null if the row was built from another template, so the next check also
    // proves the kind of card.
    auto* card = dynamic_cast<Tolvyn::Tourney::UI::CompTourneyItem*>(lobby()->theList->GetRowItem(0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->TourneyName->text(), "Daily Drift Masters");
    EXPECT_EQ(card->Rank->text(), "#1 of 1");
    EXPECT_EQ(card->Reward->text(), "500 Coins");
    EXPECT_EQ(card->Status->text(), "Unclaimed");
    EXPECT_FALSE(lobby()->ComingSoon->activeSelf());
    // Live again: the live cards, the tournament cards' template.
    lobby()->OnLeftArrowClicked();
    EXPECT_FALSE(lobby()->InPast);
    EXPECT_EQ(lobby()->theList->Template(), "TourneyItem");
    EXPECT_TRUE(lobby()->liveActiveGameobject->activeSelf());
    // No frame is stepped after the arrow, so the live cards must be back as soon as the click
    // returns.
    EXPECT_FALSE(rowNames().empty());
}

TEST_F(LobbyTest, TabTextsAndTheDuelTitleFollowTheTab) {
    signIn("user-a", "Ana");
    open();
    // Compares red and blue with a small tolerance, as the channels are floating-point numbers.
    // Green and alpha take no part.
    auto colourIs = [](engine::Text* t, const engine::Color& c) {
        return std::abs(t->color().r - c.r) < 1e-4 && std::abs(t->color().b - c.b) < 1e-4;
    };
    // The pointer can be kept across the tab change because switching tabs rearranges the same
    // lobby and does not build a new one.
    TourneyPanel* l = lobby();
    EXPECT_TRUE(colourIs(l->tourneyButtonText.get(), l->TabSelectedColor));
    EXPECT_TRUE(colourIs(l->duelsButtonText.get(), l->TabNotSelectedColor));
    EXPECT_TRUE(l->doubleTabMenu->activeSelf());
    l->OpenDuelBtnClick();
    EXPECT_TRUE(colourIs(l->duelsButtonText.get(), l->TabSelectedColor));
    EXPECT_TRUE(colourIs(l->tourneyButtonText.get(), l->TabNotSelectedColor));
    EXPECT_TRUE(l->singleTabMenu->activeSelf());
    EXPECT_FALSE(l->doubleTabMenu->activeSelf());
    EXPECT_EQ(l->singleTabText->text(), "Duels");
    EXPECT_EQ(l->theList->Template(), "DuelTourneyItem");
}

TEST_F(LobbyTest, ANewPlayerGetsTheNameEntryInsteadOfTheLists) {
    signIn("user-new", "");
    // The game's name entry, as a resource under the tournament root.
    for (const char* path : {"UpdatePlayer", "UpdatePlayer_Landscape"})
        engine::Resources::RegisterPrefab(
            path, [path](engine::Transform* parent) { return engine::UI::CreateObject(path, parent); });
    // Fixed to portrait so that the choice between the two registered name entries has one right
    // answer.
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    const CurrencyMap money{{"key_gems", coins}};
    facade.OpenArenaUI(&money, "", Panels::DuelPanel);
    // The result is stored and asserted only after Screen::Reset(), because a failing ASSERT would
    // return at once and leave the forced orientation to the following tests.
    const bool built = stepUntil([&] { return lobby() && lobby()->ChangeName; });
    engine::Screen::Reset();
    ASSERT_TRUE(built);
    EXPECT_EQ(lobby()->ChangeName->name(), "UpdatePlayer") << "portrait";
    EXPECT_TRUE(lobby()->ChangeName->activeSelf());
    EXPECT_EQ(lobby()->CurrentPanelEnable, Panels::DuelPanel) << "the tab to load after the name";
    EXPECT_FALSE(lobby()->LoadingDialogue->activeSelf());
    // Gives a list that was wrongly requested a second to arrive before the rows are counted.
    engine.step(30, kDt);
    EXPECT_EQ(lobby()->theList->RowCount(), 0) << "no list before the name";
}

TEST_F(LobbyTest, TheChosenNameAndAvatarReloadTheLobbyOnTheRememberedTab) {
    signIn("user-new", "");
    for (const char* path : {"UpdatePlayer", "UpdatePlayer_Landscape"})
        engine::Resources::RegisterPrefab(
            path, [path](engine::Transform* parent) { return engine::UI::CreateObject(path, parent); });
    const CurrencyMap money{{"key_gems", coins}};
    facade.OpenArenaUI(&money, "", Panels::DuelPanel);
    ASSERT_TRUE(stepUntil([&] { return lobby() && lobby()->ChangeName; }));
    // What the name entry does when the player confirms.
    auto update = controller.UpdateUserDetails("Mira", 3, "human");
    ASSERT_TRUE(stepUntil([&] { return update.ready(); }));
    // OpenArenaUI is not called a second time: the lobby has to reload itself once the new details
    // are accepted.
    ASSERT_TRUE(stepUntil([&] { return !lobby()->ShownCards().empty(); }));
    EXPECT_EQ(lobby()->CurrentPanelEnable, Panels::DuelPanel);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Rally Duel", "Drift Duel"}));
    EXPECT_FALSE(lobby()->ChangeName) << "the name entry is gone";
    ASSERT_TRUE(stepUntil([&] { return lobby()->playerNameText->text() == "Mira"; }));
    ASSERT_TRUE(lobby()->profilePicture->gameObject()->activeSelf());
    ASSERT_TRUE(lobby()->profilePicture->sprite());
    // The picture's name is put together from the two values sent above, "human" and 3.
    EXPECT_EQ(lobby()->profilePicture->sprite()->textureName, "ui/pictures/avatars/human_3");
}

TEST_F(LobbyTest, WithoutANameEntryANewPlayerStillGetsTheLists) {
    // A game whose name entry cannot be built.
    engine::Resources::RegisterPrefab("UpdatePlayer", nullptr);
    // With no builder behind either name, neither orientation can produce the name entry. The
    // lobby has to log that and go on to the lists, or a new player would be stuck.
    engine::Resources::RegisterPrefab("UpdatePlayer_Landscape", nullptr);
    signIn("user-new", "");
    open();
    EXPECT_FALSE(rowNames().empty());
    EXPECT_TRUE(loggedContaining("UpdatePlayer"));
}

TEST_F(LobbyTest, BackClosesTheScreensAndTellsTheGame) {
    signIn("user-a", "Ana");
    open();
    // The closing and the message to the game both happen inside this call; no frame is stepped
    // before the checks.
    lobby()->OnBackBtnClick();
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(ui().TourneylistLoaded);
    EXPECT_FALSE(facade.isTourney);
}

TEST_F(LobbyTest, WithoutNetworkTheLobbySaysSo) {
    signIn("user-a", "Ana");
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    const CurrencyMap money{{"key_gems", coins}};
    // Opened directly because open() waits for cards, which do not come without a network.
    facade.OpenArenaUI(&money, "", Panels::TourneyPanel);
    engine.step(5, kDt);
    ASSERT_TRUE(lobby());
    ASSERT_TRUE(lobby()->DialogueUI->activeSelf());
    EXPECT_EQ(lobby()->dialogueHeader->text(), "Server Error");
    EXPECT_EQ(
        lobby()->dialogueBody->text(),
        "You don't have active internet connection. Please check your internet connection and try again.");
    EXPECT_FALSE(lobby()->LoadingDialogue->activeSelf());
    EXPECT_TRUE(lobby()->ShownCards().empty());
}

TEST_F(LobbyTest, AnExpiredSessionIsRefreshedAndTheLobbyLoadsTheSameTab) {
    signIn("user-a", "Ana");
    controller.setAuthToken("");
    const CurrencyMap money{{"key_gems", coins}};
    // Leaves the Duels tab behind as the one to return to. OpenArenaUI then asks for Tournaments,
    // yet the remembered tab has to win, even though the session must be renewed before the list
    // can load.
    facade.FireOnWatchAD("", Panels::DuelPanel, ActionRequiredFromUser::NONE);
    facade.OpenArenaUI(&money, "", Panels::TourneyPanel);
    ASSERT_TRUE(stepUntil([&] { return lobby() && !lobby()->ShownCards().empty(); }));
    EXPECT_EQ(lobby()->CurrentPanelEnable, Panels::DuelPanel);
    EXPECT_TRUE(Tolvyn::Common::TolvynController::ChechkForSession());
}

}  // namespace
