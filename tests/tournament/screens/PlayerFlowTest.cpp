// Whole tournament flows as a player follows them on the screens, against the real service:
// join from a card paying the fee, play, the score screen with the rank the service computed and
// the leaderboard, play again from the score screen until the attempts are used up, and the
// out-of-attempts notice from the score screen and from the card.

#include "ScreensFixture.h"
#include "platform/ui/Image.h"
#include "tournament/screens/ScreenKit.h"

using namespace screenstest;

namespace {

// Reads the score screen through ids and child names. ScreensFixture supplies the service, the
// lobby and the counters (coins, played, moneyEvents) that the tests compare before and after each
// step.
class PlayerFlowTest : public ScreensFixture {
protected:
    // Null while no score screen is loaded, as after play again closes the screens. Fetch it anew
    // after each run rather than keeping the pointer across a match.
    Tolvyn::Tourney::UI::SubmitScore* score() { return ui().ResultPanelLoaded.get(); }
    std::string rowText(int row, const char* part) {
        engine::GameObject* r =
            score()->theList->transform()->Find("Row" + std::to_string(row))
                ? score()->theList->transform()->Find("Row" + std::to_string(row))->gameObject()
                : nullptr;
        if (!r) return "<no row>";
        engine::Transform* t = r->transform()->Find(part);
        return t ? t->gameObject()->GetComponent<engine::Text>()->text() : "<none>";
    }
    // Also false when the row or the part does not exist, so an expected false means something
    // only beside a check that the row is there, such as rowText on the same row.
    bool rowPartActive(int row, const char* part) {
        engine::Transform* r = score()->theList->transform()->Find("Row" + std::to_string(row));
        engine::Transform* t = r ? r->Find(part) : nullptr;
        return t && t->gameObject()->activeSelf();
    }
};

// Coins start at 250 and the fee is 50, so 200 must remain after the join and still remain after
// the second attempt.
TEST_F(PlayerFlowTest, JoinPaysTheFeeAndTheScoreScreenShowsTheServicesRank) {
    // Bo's 900 reaches the service before Ana plays, so her 400 ranks 2 of 2 and her later 1000
    // ranks 1 of 2. The wrapper is needed because a fatal failure inside a helper ends only that
    // helper, not the test.
    ASSERT_NO_FATAL_FAILURE(otherPlayerScores("user-b", "Bo", "Daily Drift Masters", 900));
    signIn("user-a", "Ana");
    ASSERT_NO_FATAL_FAILURE(open());
    TourneyItem* c = card("Daily Drift Masters");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->EndTimeText);
    EXPECT_EQ(c->EndTimeText->text(), "ENDS IN : 12H ") << "noon of a tournament that ends at midnight";
    ASSERT_TRUE(c->PlayJoinBtn->Press());
    // Joining goes through the service and takes several frames, so the test steps the engine
    // until the match start is recorded in played.
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
    EXPECT_EQ(coins, 200) << "exactly the entry fee";
    EXPECT_EQ(moneyEvents, 1);
    EXPECT_EQ(played[0].meta("Race"), "DriftOne");

    ASSERT_NO_FATAL_FAILURE(finishRun(400));
    ASSERT_TRUE(score()->ScoreDetail);
    EXPECT_EQ(score()->result->MyRank(), 2) << "the service ranks 400 under 900";
    EXPECT_EQ(score()->ScoreDetail->Rank->text(), "2/2");
    EXPECT_EQ(score()->ScoreDetail->CurrentScore->text(), "Current Score :    400");
    EXPECT_EQ(score()->ScoreDetail->BestScore->text(), "Best Score :       400");
    EXPECT_EQ(score()->ScoreDetail->Attempts->text(), "1 / 5");
    // The leaderboard: the other player first, the player's row as "You", highlighted, no
    // divider under the last row.
    EXPECT_EQ(rowText(0, "Name"), "Bo");
    EXPECT_EQ(rowText(0, "Score"), "900");
    EXPECT_EQ(rowText(1, "Name"), "You");
    EXPECT_EQ(rowText(1, "Rank"), "2");
    EXPECT_TRUE(rowPartActive(0, "Divider"));
    EXPECT_FALSE(rowPartActive(1, "Divider"));
    // Unlike rowText this has no check for a missing row, so call it only for rows known to be on
    // the list.
    auto colourOf = [&](int row) {
        return score()
            ->theList->transform()
            ->Find("Row" + std::to_string(row))
            ->gameObject()
            ->GetComponent<engine::Image>()
            ->color();
    };
    EXPECT_EQ(colourOf(1), Tolvyn::Tourney::UI::ScreenKit::PanelRaised());
    EXPECT_EQ(colourOf(0), Tolvyn::Tourney::UI::ScreenKit::Panel());
    EXPECT_EQ(coins, 200);

    // Play again: a free attempt, the attempt counter first, then the next match; no fee.
    auto* display = score()->ScoreDetail.get();
    ASSERT_TRUE(display->PlayAgainBtn->gameObject()->activeSelf());
    EXPECT_TRUE(display->PlayText->activeSelf());
    EXPECT_FALSE(display->watchAdText->activeSelf());
    ASSERT_TRUE(display->PlayAgainBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return played.size() == 2; }));
    EXPECT_EQ(played[1].tournamentID, played[0].tournamentID);
    // The second attempt stays in the same tournament but must come with a match id of its own to
    // report a score against.
    EXPECT_NE(played[1].matchID, "");
    EXPECT_FALSE(ui().ResultPanelLoaded) << "the screens close for the match";
    EXPECT_EQ((*cache.UpdatedTourneyData->find(played[1].tournamentID))->_joinedTourneyData->CurrentAttempt,
              2);
    ASSERT_NO_FATAL_FAILURE(finishRun(1000));
    EXPECT_EQ(score()->ScoreDetail->Rank->text(), "1/2");
    EXPECT_EQ(rowText(0, "Name"), "You");
    EXPECT_EQ(coins, 200);
}

TEST_F(PlayerFlowTest, PlayAgainUntilTheAttemptsAreUsedUpThenTheNotice) {
    signIn("user-a", "Ana");
    ASSERT_NO_FATAL_FAILURE(open());
    TourneyItem* c = card("Rally Two Open");  // free, 3 attempts, no plays by advert
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->PlayJoinBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return played.size() == 1; }));
    EXPECT_EQ(coins, 250);
    // The runs score 99, 98 and 97, so the attempt counter has to advance even when no run beats
    // the first.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_NO_FATAL_FAILURE(finishRun(100 - attempt));
        auto* display = score()->ScoreDetail.get();
        EXPECT_EQ(display->Attempts->text(), std::to_string(attempt) + " / 3");
        // Play again is pressed after runs 1 and 2 only, waiting for 2 and then 3 recorded
        // matches. After run 3 the score screen is left open for the checks below.
        if (attempt < 3) {
            ASSERT_TRUE(display->PlayAgainBtn->Press());
            ASSERT_TRUE(stepUntil([&] { return played.size() == static_cast<size_t>(attempt + 1); }));
        }
    }
    // Used up: no play-again button; asked anyway, it raises the out-of-attempts notice.
    auto* display = score()->ScoreDetail.get();
    EXPECT_FALSE(display->PlayAgainBtn->gameObject()->activeSelf());
    // The button is hidden, so the handler is called directly to reach the check behind it. The
    // notice must appear and played must stay at 3.
    display->PlayAgainClicked();
    ASSERT_TRUE(stepUntil([&] { return dialogue() != ""; }));
    EXPECT_EQ(dialogue(), "OUT OF ATTEMPTS");
    EXPECT_EQ(dialogueBody(), "YOU HAVE EXHAUSTED THE ATTEMPTS. PLEASE PLAY ANOTHER TOURNAMENT");
    EXPECT_EQ(noMoneyPopUp(), kOutOfAttemptsPopUp) << "the lobby's pop-up, not its general dialogue";
    EXPECT_FALSE(lobby()->TourneyDetail->activeSelf()) << "the list is hidden under the pop-up";
    EXPECT_EQ(played.size(), 3u);
    // Its one button goes back to a freshly loaded lobby.
    ASSERT_TRUE(lobby()->NoMoneyDialogue->BuyBtn->Press());
    // lobby() may be null while the lobby is reloaded, so the condition tests it before reading
    // the panel.
    ASSERT_TRUE(stepUntil([&] { return lobby() && lobby()->CurrentPanelEnable == Panels::TourneyPanel; }));
    EXPECT_FALSE(lobby()->dialogueMode);
    EXPECT_EQ(noMoneyPopUp(), "");
    EXPECT_EQ(played.size(), 3u);

    // The card says the same.
    ASSERT_NO_FATAL_FAILURE(open());
    c = card("Rally Two Open");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->PlayJoinBtn->interactable()) << "nothing left to play";
    // The disabled button is bypassed here too, so the card's handler has to raise the notice by
    // itself rather than rely on the button's state.
    c->OnPlayBtnClick();
    engine.step(10, kDt);
    EXPECT_EQ(dialogue(), "OUT OF ATTEMPTS");
    EXPECT_EQ(dialogueBody(), "YOU HAVE EXHAUSTED THE ATTEMPTS. PLEASE PLAY ANOTHER TOURNAMENT");
    ASSERT_TRUE(lobby()->NoMoneyDialogue);
    EXPECT_EQ(lobby()->NoMoneyDialogue->BuyText->text(), "OKAY");
    EXPECT_EQ(noMoneyPopUp(), kOutOfAttemptsPopUp);
    EXPECT_EQ(played.size(), 3u);
    EXPECT_EQ(coins, 250);
}

TEST_F(PlayerFlowTest, AFeeAboveTheBalanceAsksTheStoreForTheMissingAmountAndJoinsNothing) {
    std::vector<std::pair<int, std::string>> purchases;
    facade.OnPurchaseRequired.Subscribe(
        [&](int amount, const std::string& currency) { purchases.emplace_back(amount, currency); });
    // Set before the screens open. With 30 coins against a fee of 50, the missing amount is 50 -
    // 30 = 20, which both the pop-up and the purchase event must carry.
    coins = 30;
    signIn("user-a", "Ana");
    ASSERT_NO_FATAL_FAILURE(open());
    TourneyItem* c = card("Daily Drift Masters");  // 50 coins to join
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->PlayJoinBtn->Press());
    // A fixed number of frames, so that a match or a payment started by mistake would have some
    // time to show in played or moneyEvents.
    engine.step(10, kDt);
    EXPECT_EQ(dialogue(), "OUT OF CHIPS");
    auto* popup = lobby()->NoMoneyDialogue.get();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->BuyText->text(), "PURCHASE");
    EXPECT_EQ(popup->StoreMoney, 20);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(moneyEvents, 0);

    ASSERT_TRUE(popup->BuyBtn->Press());
    // Fatal, because the next line reads the first element. Exactly one event is expected for one
    // press.
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0].first, 20) << "the store is asked for what is missing";
    EXPECT_EQ(facade.actionRequired, ActionRequiredFromUser::PURCHASE_JOIN_TOURNEY);
    EXPECT_FALSE(ui().TourneylistLoaded) << "the screens close for the store";
    EXPECT_EQ(coins, 30);
    EXPECT_TRUE(played.empty());
}

}  // namespace
