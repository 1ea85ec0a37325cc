// Rewards: the reward table's rows, the cards of finished tournaments, and a finished
// tournament's reward claimed one by one against the real service with its clock moved past the
// tournament's end: the success panel, the balance rising once, the card claimed.

#include "ScreensFixture.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/UI.h"
#include "tournament/screens/RewardScreens.h"
#include "tournament/screens/ScreenText.h"

using namespace screenstest;
using namespace Tolvyn::Tourney::UI;

namespace {

// Spans are in seconds, and the largest unit picks the form. From two days on the hours are
// dropped, so 3 days 5 hours gives "3D". Below that a second unit follows only when it is not
// zero, and the space before it stays: 86400 + 59 * 60 gives "1D ". Minutes round down, and zero
// or negative spans read "0M".
TEST(DurationText, EveryForm) {
    struct Case {
        std::int64_t span;
        const char* text;
    } cases[] = {
        {3 * 86400 + 5 * 3600, "3D"},
        {2 * 86400, "2D"},
        {86400 + 4 * 3600 + 60, "1D 4H"},
        {86400 + 59 * 60, "1D "},
        {5 * 3600 + 20 * 60, "5H 20M"},
        {5 * 3600 + 30, "5H "},
        {12 * 60 + 59, "12M"},
        {59, "0M"},
        {0, "0M"},
        {-3600, "0M"},
    };
    for (const Case& c : cases) EXPECT_EQ(EndTimeInFormat(c.span), c.text) << c.span;
}

class RewardScreensTest : public ScreensFixture {
protected:
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions return without a value
    // and cannot be used in a function that returns one.
    engine::GameObject* build(const char* resource) {
        const engine::Prefab* p = engine::Resources::Load(UIPanelController::ThemePath(resource));
        EXPECT_TRUE(p) << resource;
        return p ? engine::Instantiate(p) : nullptr;
    }
};

TEST_F(RewardScreensTest, RewardTableRowsAndTheirDividers) {
    signIn("user-a", "Ana");
    // A fatal failure inside open() returns only from open(); this wrapper makes it end the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(open());
    engine::GameObject* list = engine::UI::CreateObject("List");
    RewarDetail* table = list->AddComponent<RewarDetail>();
    // The component is added by code instead of coming with a prefab, so its list reference is set
    // by hand before the first UpdateUi.
    table->theList = list;
    const std::string id = card("Daily Drift Masters")->UniqueTID;
    table->UpdateUi(id, Panels::TourneyPanel, false);
    ASSERT_EQ(table->rows.size(), 3u);
    const char* positions[] = {"Rank  1 - 1", "Rank  2 - 3", "Rank  4 - 20"};
    const char* rewards[] = {"500 Coins", "250 Coins", "75 Coins"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(table->rows[i]->position->text(), positions[i]);
        EXPECT_EQ(table->rows[i]->reward->text(), rewards[i]);
        EXPECT_EQ(table->rows[i]->divider->activeSelf(), i < 2) << "no divider under the last row";
    }
    // A row refilled in another place gets its divider back; a key without a name shows none.
    RewardDistribution odd;
    odd.Start_Rank = 1;
    odd.End_Rank = 2;
    odd.WinAmount = 7;
    odd.CurrencyType = "key_unknown";
    // Row 2 lost its divider as the last row above; filling it with false must switch the divider
    // on again, not just leave it as it was.
    table->rows[2]->FillItem(odd, false);
    EXPECT_TRUE(table->rows[2]->divider->activeSelf());
    // The space after the amount stays when the name is missing. The completed card differs: it
    // falls back to the key itself.
    EXPECT_EQ(table->rows[2]->reward->text(), "7 ");
    // A duel's table comes from the duel list.
    const std::string duelId = cache.MyDuels->begin()->first;
    // Filling the same table again replaces its rows: the count must equal the duel's own, with
    // none of the three tournament rows left over.
    table->UpdateUi(duelId, Panels::DuelPanel, false);
    EXPECT_EQ(table->rows.size(), (*cache.MyDuels->find(duelId))->RewardList.RewardsDistribution.size());
}

TEST_F(RewardScreensTest, CompletedCardWithoutPrizeHasNoClaimButton) {
    // This test never opens the lobby, so the currency name the card looks up is put into the
    // cache by hand.
    cache.currencyList.set("key_gems", "Coins");
    CompTourneyItem* item = build(CompTourneyItem::kResource)->GetComponent<CompTourneyItem>();
    auto det = std::make_shared<CompletedTourneyDetail>();
    det->TourneyName = "Cup";
    det->MyRank = 30;
    det->JoinedPlayer = 40;
    det->Score = 12;
    det->RewardAmnt = 0;
    det->RewardCurrency = "key_gems";
    det->EndTime = "2026-03-10T09:30:00Z";  // 2 h 30 min before the test clock
    item->CompTourneyDet(det);
    EXPECT_EQ(item->Rank->text(), "#30 of 40");
    EXPECT_EQ(item->Score->text(), "12");
    EXPECT_EQ(item->Reward->text(), "0 Coins");
    EXPECT_EQ(item->EndTime->text(), "ENDED : 2H 30M ago");
    EXPECT_FALSE(item->ClaimButton->gameObject()->activeSelf());
    // A key the currency list does not name is shown as the key.
    det->RewardAmnt = 40;
    det->RewardCurrency = "key_stars";
    // The card holds the same detail object as the test, so edits to det show after UpdateUI()
    // without handing it over again. The amount going from 0 to 40 must also bring the hidden
    // button back.
    item->UpdateUI();
    EXPECT_EQ(item->Reward->text(), "40 key_stars");
    EXPECT_TRUE(item->ClaimButton->gameObject()->activeSelf());
    EXPECT_EQ(item->ClaimBtnText->text(), "Claim");
    det->IsClaimed = true;
    item->UpdateUI();
    EXPECT_EQ(item->ClaimBtnText->text(), "Claimed");
    EXPECT_FALSE(item->ClaimButton->interactable());
}

// The coins trace the whole path: 250 at the start, 200 after joining, 700 once the 500 prize is
// claimed.
TEST_F(RewardScreensTest, AFinishedTournamentsRewardIsClaimedOnceAndTheBalanceRises) {
    signIn("user-a", "Ana");
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(card("Daily Drift Masters")->PlayJoinBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
    ASSERT_NO_FATAL_FAILURE(finishRun(900));
    EXPECT_EQ(coins, 200);
    ui().ShowPanel(Panels::None, Panels::None, {});

    advance(13 * 3600);  // past the end of the day's tournament and its grace time
    // Set by hand so that the claim has a count to bring down to 0.
    cache.unclaimedRewardsCount = 1;
    engine::GameObject* go = build(CompletedTourney::kResource);
    CompletedTourney* screen = go->GetComponent<CompletedTourney>();
    go->SetActive(true);
    ASSERT_TRUE(stepUntil([&] { return !screen->rows.empty(); }));
    EXPECT_FALSE(screen->NoDataDialogue->activeSelf());
    CompTourneyItem* done = nullptr;
    for (auto& r : screen->rows)
        if (r->TourneyName->text() == "Daily Drift Masters") done = r.get();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Rank->text(), "#1 of 1");
    EXPECT_EQ(done->Reward->text(), "500 Coins");
    EXPECT_EQ(done->Score->text(), "900");
    EXPECT_EQ(done->Status->text(), "Unclaimed");
    EXPECT_EQ(done->ClaimBtnText->text(), "Claim");

    ASSERT_TRUE(done->ClaimButton->Press());
    // Checked before any engine step, so the button must lock during the press itself and not when
    // the service answers.
    EXPECT_FALSE(done->ClaimButton->interactable()) << "one press, one claim";
    // Waits for any change, so a wrong amount fails the exact check below instead of timing out
    // here.
    ASSERT_TRUE(stepUntil([&] { return coins != 200; }));
    EXPECT_EQ(coins, 700);
    ASSERT_TRUE(screen->RewardPanel->gameObject()->activeSelf());
    EXPECT_EQ(screen->RewardPanel->rewardText->text(),
              "Your Claim has been Successful. You Claimed 500 Coins");
    EXPECT_EQ(screen->RewardPanel->HeaderText->text(), "ALERT");
    EXPECT_EQ(screen->RewardPanel->ButtonText->text(), "OKAY");
    EXPECT_EQ(done->ClaimBtnText->text(), "Claimed");
    EXPECT_EQ(done->Status->text(), "Claimed");
    EXPECT_TRUE(done->CompTourneyDet()->IsClaimed);
    EXPECT_EQ(cache.unclaimedRewardsCount, 0);

    // Pressed again (a stale card): nothing is sent, nothing paid.
    done->OnClaimBtnClick();
    // 30 frames of 1/30 s give a wrongly sent claim one second to come back and change the coins.
    engine.step(30, kDt);
    EXPECT_EQ(coins, 700);
    // The list from the service knows it too.
    go->SetActive(false);
    go->SetActive(true);
    // Reactivating the screen loads the list again, so the card is looked up by name on every step
    // instead of through the earlier pointer, and empty rows are skipped.
    ASSERT_TRUE(stepUntil([&] {
        for (auto& r : screen->rows)
            if (r && r->TourneyName->text() == "Daily Drift Masters")
                return r->ClaimBtnText->text() == "Claimed";
        return false;
    }));
    // One event for the entry fee and one for the prize; a second payment would make three.
    EXPECT_EQ(moneyEvents, 2);
    screen->OnBackBtnClick();
}

}  // namespace
