#pragma once
// A card of the lobby's Past list (resource "CompTItem"): one completed tournament with the
// player's rank among the players, the score and the reward won, and the Claim button that
// collects the reward of this one tournament.

#include <memory>

#include "platform/core/Object.h"
#include "tournament/screens/ListViews.h"

namespace engine {
class Button;
class Text;
struct Sprite;
}  // namespace engine

namespace Tolvyn::Tourney::Connector {
class CompletedTourneyDetail;
}
namespace Tolvyn::Tourney::Data {
class IAPIClaimData;
}

namespace Tolvyn::Tourney::UI {

class ClaimRewardPanel;

class CompTourneyItem : public TourneyListViewItem {
public:
    static constexpr const char* kResource = "CompTItem";
    engine::Ref<engine::Text> TourneyName, Rank, Score, Reward, Status;
    engine::Ref<engine::Text> TDesc, PlayerPositionDetail, AttemptsDone, ClaimBtnText, MyScore, EndTime;
    engine::Ref<engine::Button> ClaimButton;
    /// Button pictures before and after the claim (either may be unset).
    std::shared_ptr<engine::Sprite> normalImage, claimedImage;
    std::shared_ptr<Tolvyn::Tourney::Connector::CompletedTourneyDetail> data;
    bool isFriendly = false;
    /// Where a successful claim is shown (the screen that lists the card); the lobby's own
    /// dialogue when unset.
    engine::Ref<ClaimRewardPanel> claimPanel;

    const std::shared_ptr<Tolvyn::Tourney::Connector::CompletedTourneyDetail>& CompTourneyDet() const {
        return data;
    }
    /// Sets the entry and shows it.
    void CompTourneyDet(std::shared_ptr<Tolvyn::Tourney::Connector::CompletedTourneyDetail> det);
    /// Shows `data`.
    void UpdateUI();
    void IsFriendlyCompleted(bool _value) { isFriendly = _value; }
    /// Claims this tournament's reward (once; the button stays off until the list is rebuilt).
    void OnClaimBtnClick();
    /// The details screen of the completed tournament.
    void OnMoreButtonClick();
    void OnClaimSuccess(const Tolvyn::Tourney::Data::IAPIClaimData& dataRcvd);
};

}  // namespace Tolvyn::Tourney::UI
