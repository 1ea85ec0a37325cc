#pragma once
// What the player sees about rewards: the reward table of a tournament (rank ranges and prizes),
// the cards of finished tournaments with rank, score, prize and the Claim button, the claim
// success panel, and the stand-alone screen of finished tournaments.
//
// Layouts (assets/ui; stable object names):
//   RewardItem:       {Position, Reward, Divider}
//   CompTItem:        the lobby's Past card (tournament/screens/README.md)
//   ClaimRewardPanel: Box/{Header, Reward, Button/Label} (Templates/Rewards.json, in the
//                     details and finished-tournaments screens)
//   CompletedTourney: {Currency, List/Row<i> (CompTItem), NoData, Back, ClaimRewardPanel}

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tournament/connector/CompletedTourneyDetail.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/TournamnetData.h"
#include "tournament/screens/CompTourneyItem.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine
namespace Tolvyn::Tourney::Data {
class IAPIClaimData;
class IAPICompTourneyList;
}  // namespace Tolvyn::Tourney::Data

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::CompletedTourneyDetail;
using Tolvyn::Tourney::Connector::Panels;
using Tolvyn::Tourney::Connector::RewardDistribution;

/// One row of a reward table.
class RewardItem : public RewardListViewItem {
public:
    static constexpr const char* kResource = "RewardItem";
    engine::Ref<engine::Text> position, reward;
    engine::Ref<engine::GameObject> divider;
    void FillItem(const RewardDistribution& _data, bool last);
};

/// A tournament's reward table.
class RewarDetail : public engine::Component {
public:
    /// Where the rows go (made from the "RewardItem" resource, one per reward row).
    engine::Ref<engine::GameObject> theList;
    std::vector<RewardDistribution> rewardsList;
    std::vector<engine::Ref<RewardItem>> rows;

    /// The rows of a finished tournament (`TourneyID` is then its leaderboard id), a duel
    /// (`prevPanel` DuelPanel) or a live tournament.
    void UpdateUi(const std::string& TourneyID, Panels prevPanel, bool isCompleted);
    void ShowRewards();
    void PopulateItem(RewardItem* item, int rowIndex);
    void OnClosebuttonClick();
};

/// The claim success panel.
class ClaimRewardPanel : public engine::Component {
public:
    static constexpr const char* kResource = "ClaimRewardPanel";
    engine::Ref<engine::Text> rewardText, HeaderText, ButtonText;
    engine::Ref<engine::Image> BGimage;
    void UpdateText(std::int64_t reward, const std::string& currency);
    void OnClosebuttonClick();
    void Start() override;
};

/// The stand-alone screen of finished tournaments.
class CompletedTourney : public engine::Component {
public:
    static constexpr const char* kResource = "CompletedTourney";
    engine::Ref<engine::GameObject> theList;
    engine::Ref<engine::GameObject> NoDataDialogue;
    engine::Ref<ClaimRewardPanel> RewardPanel;
    engine::Ref<engine::Text> Currency, NameDes;
    Panels prevPanel = Panels::None;
    std::vector<engine::Ref<CompTourneyItem>> rows;

    void ShowTourneyItem(Panels prevPanelDet) { prevPanel = prevPanelDet; }
    void PopulateItem();
    void UpdateCurrency();
    void OnBackBtnClick();
    void ShowClaimSuccess(std::int64_t reward, const std::string& Currency);
    void OnEnable() override;
};

/// A row made from the "RewardItem" or "CompTItem" resource under `parent`.
RewardItem* MakeRewardRow(engine::GameObject* parent, int index);
CompTourneyItem* MakeCompletedCard(engine::GameObject* parent, int index);

}  // namespace Tolvyn::Tourney::UI
