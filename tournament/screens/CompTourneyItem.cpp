/*
 * Fills a card from the record of a finished tournament and collects its reward. Setting the
 * record redraws the card; a claim press sends a request, and the reply credits the player's
 * balance and marks the record as claimed. The record is shared between the card and the waiting
 * reply, so its claimed flag outlives the card and stops a second answer from paying twice.
 */
#include "tournament/screens/CompTourneyItem.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/CompletedTourneyDetail.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/RewardScreens.h"
#include "tournament/screens/ScreenRequest.h"
#include "tournament/screens/ScreenText.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using namespace Tolvyn::Tourney::Connector;
using namespace Tolvyn::Tourney::Data;

// ---- completed card --------------------------------------------------------------------------

void CompTourneyItem::CompTourneyDet(std::shared_ptr<CompletedTourneyDetail> det) {
    data = std::move(det);
    UpdateUI();
}

void CompTourneyItem::UpdateUI() {
    if (!data) return;
    const CompletedTourneyDetail& c = *data;
    SetTextIfAny(TourneyName, c.TourneyName);
    SetTextIfAny(Rank, "#" + std::to_string(c.MyRank) + " of " + std::to_string(c.JoinedPlayer));
    SetTextIfAny(Score, std::to_string(c.Score));
    // A card with no reward gets a blank status, since there is nothing to claim.
    SetTextIfAny(Status, c.RewardAmnt <= 0 ? "" : c.IsClaimed ? "Claimed" : "Unclaimed");
    SetTextIfAny(TDesc, "My Rank : " + std::to_string(c.MyRank) + "\nMy Score : " + std::to_string(c.Score));
    SetTextIfAny(PlayerPositionDetail, std::to_string(c.MyRank) + "/" + std::to_string(c.JoinedPlayer));
    SetTextIfAny(MyScore, std::to_string(c.Score));
    const std::string name = UserDataContainer::Instance().GetCurrencyName(c.RewardCurrency);
    // A currency without a display name is shown by its key instead.
    SetTextIfAny(Reward, std::to_string(c.RewardAmnt) + " " + (name.empty() ? c.RewardCurrency : name));
    // The end lies in the past, so the seconds until it are negative and the sign is turned: an
    // end 90 seconds ago gives -90 and is formatted as 90.
    SetTextIfAny(EndTime, "ENDED : " + EndTimeInFormat(-SecondsUntil(c.EndTime)) + " ago");
    if (!ClaimButton) return;
    if (c.RewardAmnt <= 0) {
        ClaimButton->gameObject()->SetActive(false);
        return;
    }
    // Switched on explicitly because an earlier draw of this card, for an entry without a reward,
    // may have hidden the button.
    ClaimButton->gameObject()->SetActive(true);
    SetTextIfAny(ClaimBtnText, c.IsClaimed ? "Claimed" : "Claim");
    ClaimButton->setInteractable(!c.IsClaimed);
    const std::shared_ptr<engine::Sprite>& picture = c.IsClaimed ? claimedImage : normalImage;
    if (picture)
        if (auto* image = ClaimButton->gameObject()->GetComponent<engine::Image>()) image->setSprite(picture);
}

void CompTourneyItem::OnClaimBtnClick() {
    // Turned off before anything else, so a second press can't send another request while the
    // first is waiting.
    if (ClaimButton) ClaimButton->setInteractable(false);
    Debug::Log(std::string("OnClaimBtnClick 111111 >>>") + (data ? "False" : "True"));
    if (!data || data->IsClaimed) return;
    Debug::Log("OnClaimBtnClick 222222 >>>" + data->LeaderBoardID);
    UIPanelController::Instance().LoadingDialogue(true, false);
    // The reply may come after the card is destroyed. The handler therefore holds a Ref that it
    // can test, and its own shared pointer to the record, instead of using the card's members.
    engine::Ref<CompTourneyItem> self(this);
    std::shared_ptr<CompletedTourneyDetail> det = data;
    ScreenRequest<IAPIClaimData>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().GetClaim(det->LeaderBoardID, ok, err);
        },
        [self, det](std::shared_ptr<IAPIClaimData> reply) {
            if (det->IsClaimed) return;  // a second answer for the same claim pays nothing
            if (self) {
                self->OnClaimSuccess(*reply);
                return;
            }
            // The reward is the player's whether or not the card is still shown.
            const auto reward = reply->RewardInfo()->Virtual();
            UserDataContainer::Instance().UpdateUserMoney(reward->Value(), reward->Key(), true);
            UserDataContainer::Instance().UpdateRewardsClaimed(det);
            det->IsClaimed = true;
        });
}

// Runs only while the card still exists. The reward is shown in the claim panel if one is set,
// otherwise in the lobby's dialogue; with neither, the balance and the record are still updated.
void CompTourneyItem::OnClaimSuccess(const IAPIClaimData& dataRcvd) {
    UIPanelController& ui = UIPanelController::Instance();
    UserDataContainer& cache = UserDataContainer::Instance();
    ui.LoadingDialogue(false, true);
    const auto reward = dataRcvd.RewardInfo()->Virtual();
    const std::string name = cache.GetCurrencyName(reward->Key());
    if (claimPanel) {
        claimPanel->gameObject()->SetActive(true);
        claimPanel->UpdateText(reward->Value(), name);
    } else if (TourneyPanel* lobby = ui.TourneylistLoaded.get()) {
        lobby->ShowDialogueOnUI(
            {{"Header", ui.Message("ClaimMessageTitle", "ALERT")},
             {"DialogBody", ui.Message("ClaimMessageBody", "Your Claim has been Successful. You Claimed ") +
                                std::to_string(reward->Value()) + " " + name},
             {"Btn1Name", ui.Message("ClaimMessageButton", "OKAY")},
             {"Claimed", ""}});
    }
    SetTextIfAny(ClaimBtnText, "Claimed");
    SetTextIfAny(Status, "Claimed");
    if (ClaimButton) ClaimButton->setInteractable(false);
    cache.UpdateUserMoney(reward->Value(), reward->Key(), true);
    ui.UpdateMoneyOnUI(true);
    if (data) {
        cache.UpdateRewardsClaimed(data);
        data->IsClaimed = true;
    }
    // The check keeps the count of unclaimed rewards from going below zero.
    if (cache.unclaimedRewardsCount >= 1) cache.unclaimedRewardsCount -= 1;
}

void CompTourneyItem::OnMoreButtonClick() {
    if (!data) return;
    // The details screen finds the record again by this leaderboard id, and Panels::CompletedPanel
    // tells it which list to search.
    UIPanelController::Instance().ShowPanel(Panels::DetailsPanel, Panels::CompletedPanel,
                                            {{"lbid", data->LeaderBoardID}}, false, isFriendly);
}

}  // namespace Tolvyn::Tourney::UI
