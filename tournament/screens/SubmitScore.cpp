#include "tournament/screens/SubmitScore.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/RealtimeLeaderboard.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/ScreenKit.h"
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

void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->setText(s);
}
}  // namespace

void ScoreDisplay::ShowResult(const IApiSubmitScore& data, const std::string& TourneyId, Panels prevPanel,
                              const std::function<void(bool)>& ShowConfetti) {
    PreviousPanel = prevPanel;
    UserDataContainer& cache = UserDataContainer::Instance();
    auto& entries = prevPanel == Panels::FriendlyPanel ? cache.UpdatedFriendlyData : cache.UpdatedTourneyData;
    std::shared_ptr<Tolvyn::Tourney::Connector::TourneyDetail> entry;
    if (entries)
        if (auto* e = entries->find(TourneyId)) entry = *e;
    if (entry) {
        setText(tourneyName, entry->_tournament->TourneyName);
        setText(Desc, entry->_tournament->Description);
    }
    setText(Rank, std::to_string(data.MyRank()) + "/" + std::to_string(data.CurrentPlayer()));
    setText(CurrentScore, "Current Score :    " + std::to_string(data.CurrentScore()));
    setText(BestScore, (data.Operator() == 2 ? "Total Score :      " : "Best Score :       ") +
                           std::to_string(data.BestScore()));
    if (entry && entry->_joinedTourneyData)
        setText(Attempts, std::to_string(entry->_joinedTourneyData->CurrentAttempt) + " / " +
                              std::to_string(entry->_tournament->MaxEntry));
    if (ShowConfetti) ShowConfetti(data.CurrentScore() >= data.BestScore());
}

void ScoreDisplay::UpdateRankOnLBrefresh(int rank, int players) {
    setText(Rank, std::to_string(rank) + "/" + std::to_string(players));
}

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
    if (ScoreDetail) {
        engine::Ref<SubmitScore> self(this);
        ScoreDetail->ShowResult(*reply, TourneyId, prev, [self](bool on) {
            if (self) self->showConfetti = on;
        });
    }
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
    if (myLeaderboardRank > 0 && ScoreDetail)
        ScoreDetail->UpdateRankOnLBrefresh(myLeaderboardRank, static_cast<int>(leaderBoardList.size()));
    showRows();
}

void SubmitScore::showRows() {
    if (!theList) return;
    for (engine::Transform* t : theList->transform()->children())
        engine::Destroy(engine::detail::objectOf(t));
    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    for (size_t i = 0; i < leaderBoardList.size(); ++i) {
        const leaderBoardData& r = leaderBoardList[i];
        const bool mine = !me.empty() && r.PlayerId == me;
        engine::GameObject* row = ScreenKit::Picture("Row" + std::to_string(i), theList.get(),
                                                     mine ? ScreenKit::PanelRaised() : ScreenKit::Panel(),
                                                     {0, -96.0f * (static_cast<float>(i) + 0.5f)}, {900, 88})
                                      ->gameObject();
        engine::UI::RectOf(row)->setAnchors({0.5f, 1}, {0.5f, 1});
        ScreenKit::Label("Rank", row, std::to_string(r.Rank), {-380, 0}, {100, 60}, 30, true);
        ScreenKit::Label("Name", row, mine ? "You" : r.Username, {-60, 0}, {500, 60}, 30);
        ScreenKit::Label("Score", row, r.DisplayScore.empty() ? std::to_string(r.Score) : r.DisplayScore,
                         {330, 0}, {200, 60}, 30, true);
    }
}

void SubmitScore::RefreshLeaderBoard() {
    requestLeaderboard(LeaderBoardID);
}

void SubmitScore::OnBackbuttonClick() {
    UIPanelController::Instance().ShowPanel(prevPanel, Panels::None, {});
}

}  // namespace Tolvyn::Tourney::UI
