#pragma once
// The details screen (resource "DetailsScreen"): one tournament, duel, friendly tournament or
// finished tournament in full, with its reward table (or, for a friendly one, its invite code),
// its leaderboard, and the one button that joins, plays or claims by the same rules as the card.
//
// Built-in layout (stable object names):
//   DetailsScreen/{Header, Desc, Balance, Minus, EndTime, BestScore, Position/Rank,
//                  EntryFee/Amount, Attempts/Count, Rewards/Amount, RewardTable, Invite,
//                  Leaderboard, NoLeaderboard, LbLoading, Refresh, Main/Label, Back,
//                  Celebration, Loading, ClaimRewardPanel}

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/leaderBoardData.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
namespace Tolvyn::Tourney::Connector {
class TourneyDetail;
class TournamnetData;
class CompletedTourneyDetail;
}  // namespace Tolvyn::Tourney::Connector
namespace Tolvyn::Tourney::Data {
class IAPIJoinTourney;
class IApiPlayTourney;
class IApiLeaderRecordList;
}  // namespace Tolvyn::Tourney::Data

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::leaderBoardData;
using Tolvyn::Tourney::Connector::Panels;
class ClaimRewardPanel;
class InviteFriendly;
class RewarDetail;

class DetailsPanelScript : public engine::Component {
public:
    static constexpr const char* kResource = "DetailsScreen";

    engine::Ref<engine::Text> HeaderText, DescText, ButtonName, BestScore, NoLBText, UserMoney,
        subtractMoneyText, RankDisplay, EntryAmount, AttemptCount, RewardAmount, EndTimeText;
    engine::Ref<engine::GameObject> Position, EntryFee, Attempts, Rewards, rewardParent, LbLoadingPanel,
        FullLoadingPanel, celebrations, watchAdIcon;
    engine::Ref<InviteFriendly> InvitePanel;
    engine::Ref<engine::Button> PlayJoinWatch, LBrefreshButton;
    engine::Ref<RewarDetail> rewardDetail;
    /// Where the leaderboard rows go (see ShowLeaderboardRows).
    engine::Ref<engine::GameObject> theList;
    engine::Ref<ClaimRewardPanel> ClaimPanel;
    std::vector<leaderBoardData> leaderBoardList;
    float attemptChangeTime = 0.1f;
    float attemptsChangeScale = 0.35f;

    std::string TourneyId;
    Panels prevPanel = Panels::None;
    bool friendlyCompleted = false;
    int entryFeeAmnt = 0;
    bool leaderboardBusy = false;

    void SetTourneyId(const std::string& Id, Panels prevPanelDet, bool IsFriendly);
    void OnPlayJoinClaimBtnCLick();
    void RefreshLeaderboard();
    void OnBackbuttonClick();
    void OnVideoWatched();
    void UpdateMoneyOnUI(bool _rewardClaimed);
    void ShowClaimSuccess(std::int64_t reward, const std::string& Currency);
    void OnClaimBtnClick();

private:
    std::shared_ptr<Tolvyn::Tourney::Connector::TourneyDetail> entry() const;
    std::shared_ptr<Tolvyn::Tourney::Connector::CompletedTourneyDetail> completed() const;
    void balanceLine();
    void UpdateUI(const Tolvyn::Tourney::Connector::TourneyDetail& t, Panels prev);
    void UpdateCompletedUI(const Tolvyn::Tourney::Connector::CompletedTourneyDetail& c);
    void UpdateDuelDataOnUI(const Tolvyn::Tourney::Connector::TournamnetData& d);
    void requestLeaderboard(const std::string& lbId);
    void OnLeaderBoardRcvd(const Tolvyn::Tourney::Data::IApiLeaderRecordList& reply);
    void refreshing(bool busy);
    void JoinedSucess(const Tolvyn::Tourney::Data::IAPIJoinTourney& reply);
    void PlayedSuccess(const Tolvyn::Tourney::Data::IApiPlayTourney& reply);
    engine::Routine playAfterAnimation(std::string attemptType);
    void loading(bool on);
};

}  // namespace Tolvyn::Tourney::UI
