#include "tournament/screens/SubmitScore.h"

#include <algorithm>

#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/RealtimeLeaderboard.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using Tolvyn::Tourney::Connector::CommunicationController;
using Tolvyn::Tourney::Connector::UserDataContainer;
using namespace Tolvyn::Tourney::Data;

namespace {
/// The error callback of the screens: the server-error dialogue.
void showError(int code, std::string message) {
    UIPanelController::Instance().ErrorFromServerRcvd(code, message);
}
}  // namespace

void SubmitScore::UpdateSubmitScoreData(Panels prevPanelNew) {
    std::shared_ptr<Tolvyn::Tourney::Connector::ScoreData> pending =
        UIPanelController::Instance().TakePendingScore();
    if (!pending) {
        Debug::LogError("The score screen was opened without a finished run");
        return;
    }
    TourneyId = pending->TourneyId;
    prevPanel = prevPanelNew;
    UserDataContainer& cache = UserDataContainer::Instance();
    auto& entries = prevPanel == Panels::FriendlyPanel ? cache.UpdatedFriendlyData : cache.UpdatedTourneyData;
    if (entries)
        if (auto* entry = entries->find(TourneyId); entry && *entry && (*entry)->_joinedTourneyData)
            LeaderBoardID = (*entry)->_joinedTourneyData->LeaderBoardID;
    Score = pending->Score;
    displayScore = pending->displayScore;
    SubmitButtonClick(prevPanel);
}

void SubmitScore::SubmitButtonClick(Panels prev) {
    if (auto* live = Tolvyn::Tourney::Connector::RealtimeLeaderboard::Existing())
        live->DisableRealtimeLbGameobject();
    leaderboardBusy = true;
    engine::Ref<SubmitScore> self(this);
    (void)CommunicationController::Instance().SubmitScore(
        LeaderBoardID, Score, displayScore,
        [self, prev](std::shared_ptr<IApiSubmitScore> reply) {
            if (self) self->ScoreSubmitted(reply, prev);
        },
        showError);
}

void SubmitScore::ScoreSubmitted(const std::shared_ptr<IApiSubmitScore>& reply, Panels prev) {
    Debug::Log("ScoreSubmitted Successfully >>>>>>");
    UserDataContainer& cache = UserDataContainer::Instance();
    if (prev == Panels::FriendlyPanel)
        cache.UpdateFriendlyDataOnScore(TourneyId, *reply);
    else
        cache.UpdateTourneyDataOnScore(TourneyId, *reply);
    result = reply;
    requestLeaderboard(reply->LeaderBoardID());
}

void SubmitScore::requestLeaderboard(const std::string& id) {
    leaderboardBusy = true;
    engine::Ref<SubmitScore> self(this);
    (void)CommunicationController::Instance().GetLeaderBoard(
        id,
        [self](std::shared_ptr<IApiLeaderRecordList> reply) {
            if (self) self->OnLeaderBoardRcvd(reply);
        },
        showError);
}

void SubmitScore::OnLeaderBoardRcvd(const std::shared_ptr<IApiLeaderRecordList>& reply) {
    leaderboardBusy = false;
    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    leaderBoardList.clear();
    myLeaderboardRank = 0;
    for (const auto& r : reply->LeaderRecords()) {
        leaderBoardList.emplace_back(*r);
        if (!me.empty() && r->PlayerId() == me) myLeaderboardRank = r->Rank();
    }
    std::stable_sort(leaderBoardList.begin(), leaderBoardList.end(),
                     [](const leaderBoardData& a, const leaderBoardData& b) { return a.Rank < b.Rank; });
}

void SubmitScore::RefreshLeaderBoard() {
    requestLeaderboard(LeaderBoardID);
}

void SubmitScore::OnBackbuttonClick() {
    UIPanelController::Instance().ShowPanel(prevPanel, Panels::None, {});
}

}  // namespace Tolvyn::Tourney::UI
