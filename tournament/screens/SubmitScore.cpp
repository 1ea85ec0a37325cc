/*
 * Carries a finished run from submission to its result and leaderboard, and offers another play.
 * SubmitScore takes the pending run, sends the score, writes the reply to the cache, lets
 * ScoreDisplay show it, and then requests the leaderboard. The order matters, because ScoreDisplay
 * reads names and attempts from that cache. Both components use the panel the run came from to
 * choose between friendly and tournament data. Requests are asynchronous, so reply handlers hold a
 * Ref to their component and check it before use.
 */
#include "tournament/screens/SubmitScore.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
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
#include "tournament/screens/ScreenRequest.h"
#include "tournament/screens/ScreenText.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using Tolvyn::Tourney::Connector::CommunicationController;
using Tolvyn::Tourney::Connector::UserDataContainer;
using namespace Tolvyn::Tourney::Data;

// The panel and id are stored first because entry(), and through it showPlayAgain, looks the
// tournament up by them. Without a cache entry the name, description and attempts keep their
// texts, while rank and scores still come from the reply.
void ScoreDisplay::ShowResult(const IApiSubmitScore& data, const std::string& tourneyId, Panels prevPanel,
                              const std::function<void(bool)>& ShowConfetti) {
    PreviousPanel = prevPanel;
    TourneyId = tourneyId;
    UserDataContainer& cache = UserDataContainer::Instance();
    auto& entries = prevPanel == Panels::FriendlyPanel ? cache.UpdatedFriendlyData : cache.UpdatedTourneyData;
    std::shared_ptr<Tolvyn::Tourney::Connector::TourneyDetail> entry;
    if (entries)
        if (auto* e = entries->find(TourneyId)) entry = *e;
    if (entry) {
        SetTextIfAny(tourneyName, entry->_tournament->TourneyName);
        SetTextIfAny(Desc, entry->_tournament->Description);
    }
    SetTextIfAny(Rank, std::to_string(data.MyRank()) + "/" + std::to_string(data.CurrentPlayer()));
    SetTextIfAny(CurrentScore, "Current Score :    " + std::to_string(data.CurrentScore()));
    // Operator 2 changes the caption alone; the number is BestScore() in both cases.
    SetTextIfAny(BestScore, (data.Operator() == 2 ? "Total Score :      " : "Best Score :       ") +
                                std::to_string(data.BestScore()));
    if (entry && entry->_joinedTourneyData)
        SetTextIfAny(Attempts, std::to_string(entry->_joinedTourneyData->CurrentAttempt) + " / " +
                                   std::to_string(entry->_tournament->MaxEntry));
    showPlayAgain();
    // Called before ShowResult returns, so the caller can rely on the answer straight away. Equal
    // scores count: 846 against a best of 846 gives true, 845 gives false.
    if (ShowConfetti) ShowConfetti(data.CurrentScore() >= data.BestScore());
}

// Looks the entry up afresh on each call, so changes to the cache are seen. The returned shared
// pointer keeps the entry alive for the caller, even across a coroutine's wait. Null means the
// list or the id is not there.
std::shared_ptr<Tolvyn::Tourney::Connector::TourneyDetail> ScoreDisplay::entry() const {
    UserDataContainer& cache = UserDataContainer::Instance();
    auto& entries =
        PreviousPanel == Panels::FriendlyPanel ? cache.UpdatedFriendlyData : cache.UpdatedTourneyData;
    if (!entries) return nullptr;
    auto* e = entries->find(TourneyId);
    return e ? *e : nullptr;
}

namespace {
// Both flags are needed. A tournament with just PlayWithVideoAD gives its normal attempts first
// and turns to adverts once they are used up.
bool advertTournament(const Tolvyn::Tourney::Connector::TournamnetData& d) {
    return d.JoinWithVideoAD && d.PlayWithVideoAD;
}
// A tournament without joined data counts as 0 attempts used. With MaxEntry 3, 2 used leaves one
// more play and 3 used leaves none.
bool attemptsLeft(const Tolvyn::Tourney::Connector::TourneyDetail& t) {
    const int used = t._joinedTourneyData ? t._joinedTourneyData->CurrentAttempt : 0;
    return used < t._tournament->MaxEntry;
}
void setActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

// Picks one of three states. An advert tournament shows the advert caption whatever the attempts,
// and one with attempts left shows the plain caption. With attempts used up, the button stays only
// if a play by advert is allowed. Without a cache entry the button keeps the plain caption.
void ScoreDisplay::showPlayAgain() {
    std::shared_ptr<Tolvyn::Tourney::Connector::TourneyDetail> t = entry();
    if (!PlayAgainBtn) return;
    bool advert = false, shown = true;
    if (t && t->_tournament) {
        advert = advertTournament(*t->_tournament);
        if (!advert && !attemptsLeft(*t)) {
            advert = t->_tournament->PlayWithVideoAD;
            shown = advert;
        }
    }
    setActive(PlayText, !advert);
    setActive(watchAdText, advert);
    PlayAgainBtn->gameObject()->SetActive(shown);
    // Undoes the lock that PlayAgainClicked puts on the button.
    PlayAgainBtn->setInteractable(true);
}

void ScoreDisplay::PlayAgainClicked() {
    std::shared_ptr<Tolvyn::Tourney::Connector::TourneyDetail> t = entry();
    if (!t || !t->_tournament) return;
    // Locked before the animation and request begin, so a second press cannot start another play.
    // PlayedSuccess and PlayedFriendly unlock it.
    if (PlayAgainBtn) PlayAgainBtn->setInteractable(false);
    UIPanelController& ui = UIPanelController::Instance();
    const Tolvyn::Tourney::Connector::TournamnetData& d = *t->_tournament;
    // Tested before the attempts, so an advert tournament goes to the video even while attempts
    // remain.
    if (advertTournament(d)) {
        ui.OnWatchVideo(TourneyId, Panels::TourneyPanel,
                        Tolvyn::Tourney::Connector::ActionRequiredFromUser::AD_PLAY_TOURNEY);
    } else if (attemptsLeft(*t)) {
        StartCoroutine(playAfterAnimation("free"));
    } else if (!d.PlayWithVideoAD) {
        ui.SetTourneyNoMoneyDialogue(true, NoMoneyNotice::OutOfAttempts(Panels::TourneyPanel), false);
    } else if (PlayAgainBtn) {
        // Attempts used up and a further play by advert: shown as a play after an advert.
        PlayAgainBtn->setInteractable(true);
    }
}

// Joins the same path as a free play; the attempt type "adv" is the one difference.
void ScoreDisplay::OnVideoWatched() {
    StartCoroutine(playAfterAnimation("adv"));
}

// Counts the attempt up on screen and then asks the service for the play. The new number is just a
// caption: with 1 of 3 used it reads "2 / 3", while the cached count is left alone here.
engine::Routine ScoreDisplay::playAfterAnimation(std::string attemptType) {
    std::shared_ptr<Tolvyn::Tourney::Connector::TourneyDetail> t = entry();
    if (!t || !t->_tournament) co_return;
    const int used = t->_joinedTourneyData ? t->_joinedTourneyData->CurrentAttempt : 0;
    co_await AttemptAnimation(Attempts,
                              std::to_string(used + 1) + " / " + std::to_string(t->_tournament->MaxEntry),
                              attemptChangeTime, attemptsChangeScale);
    engine::Ref<ScoreDisplay> self(this);
    const std::string id = TourneyId;
    const bool friendly = PreviousPanel == Panels::FriendlyPanel;
    // Friendly plays have their own request, which takes no attempt type, so attemptType has no
    // effect on this branch.
    if (friendly) {
        ScreenRequest<IApiPlayFriendlyTourney>(
            [&](auto ok, auto err) {
                return CommunicationController::Instance().PlayFriendlyTourney(id, ok, err);
            },
            [self, id](std::shared_ptr<IApiPlayFriendlyTourney> reply) {
                if (self) self->PlayedFriendly(*reply);
            });
        co_return;
    }
    RequestPlay(id, attemptType, [self](std::shared_ptr<IApiPlayTourney> reply) {
        if (self) self->PlayedSuccess(*reply);
    });
}

void ScoreDisplay::PlayedSuccess(const IApiPlayTourney& reply) {
    UIPanelController::Instance().LoadingDialogue(false, true);
    if (PlayAgainBtn) PlayAgainBtn->setInteractable(true);
    StartTourneyMatch(TourneyId, reply, PreviousPanel);
}

void ScoreDisplay::PlayedFriendly(const IApiPlayFriendlyTourney& reply) {
    if (PlayAgainBtn) PlayAgainBtn->setInteractable(true);
    StartFriendlyMatch(TourneyId, reply);
}

// Replaces the rank and player count from the submit reply with those of the leaderboard, where
// players is the number of records received.
void ScoreDisplay::UpdateRankOnLBrefresh(int rank, int players) {
    SetTextIfAny(Rank, std::to_string(rank) + "/" + std::to_string(players));
}

void SubmitScore::UpdateSubmitScoreData(Panels prevPanelNew) {
    std::shared_ptr<Tolvyn::Tourney::Connector::ScoreData> pending =
        UIPanelController::Instance().TakePendingScore();
    // Without a pending run nothing is sent and the fields keep their values.
    if (!pending) {
        Debug::LogError("The score screen was opened without a finished run");
        return;
    }
    TourneyId = pending->TourneyId;
    prevPanel = prevPanelNew;
    UserDataContainer& cache = UserDataContainer::Instance();
    auto& entries = prevPanel == Panels::FriendlyPanel ? cache.UpdatedFriendlyData : cache.UpdatedTourneyData;
    // The leaderboard id has to be known before SubmitButtonClick, because the score is sent under
    // it and not under the tournament id.
    if (entries)
        if (auto* entry = entries->find(TourneyId); entry && *entry && (*entry)->_joinedTourneyData)
            LeaderBoardID = (*entry)->_joinedTourneyData->LeaderBoardID;
    Score = pending->Score;
    displayScore = pending->displayScore;
    SubmitButtonClick(prevPanel);
}

void SubmitScore::SubmitButtonClick(Panels prev) {
    // Existing() may give null, as a run need not have had a live leaderboard.
    if (auto* live = Tolvyn::Tourney::Connector::RealtimeLeaderboard::Existing())
        live->DisableRealtimeLbGameobject();
    // Stays true through both requests, the submission and the leaderboard that follows, until
    // OnLeaderBoardRcvd clears it.
    leaderboardBusy = true;
    engine::Ref<SubmitScore> self(this);
    // The first lambda captures by reference and so may run only while this call is in progress.
    // The reply handler comes later and therefore copies what it needs.
    ScreenRequest<IApiSubmitScore>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().SubmitScore(LeaderBoardID, Score, displayScore, ok,
                                                                   err);
        },
        [self, prev](std::shared_ptr<IApiSubmitScore> reply) {
            if (self) self->ScoreSubmitted(reply, prev);
        });
}

void SubmitScore::ScoreSubmitted(const std::shared_ptr<IApiSubmitScore>& reply, Panels prev) {
    Debug::Log("ScoreSubmitted Successfully >>>>>>");
    UserDataContainer& cache = UserDataContainer::Instance();
    // The cache is updated before ShowResult, which reads the attempt count from it; the other way
    // round the screen would show the count from before this run.
    if (prev == Panels::FriendlyPanel)
        cache.UpdateFriendlyDataOnScore(TourneyId, *reply);
    else
        cache.UpdateTourneyDataOnScore(TourneyId, *reply);
    result = reply;
    if (ScoreDetail) {
        engine::Ref<SubmitScore> self(this);
        // Records whether this run earns a celebration. The leaderboard is requested afterwards,
        // so the flag is set by the time the player's rank arrives.
        ScoreDetail->ShowResult(*reply, TourneyId, prev, [self](bool on) {
            if (self) self->showConfetti = on;
        });
    }
    requestLeaderboard(reply->LeaderBoardID());
}

void SubmitScore::requestLeaderboard(const std::string& id) {
    // Set here as well because RefreshLeaderBoard comes in without a submission.
    leaderboardBusy = true;
    engine::Ref<SubmitScore> self(this);
    ScreenRequest<IApiLeaderRecordList>(
        [&](auto ok, auto err) { return CommunicationController::Instance().GetLeaderBoard(id, ok, err); },
        [self](std::shared_ptr<IApiLeaderRecordList> reply) {
            if (self) self->OnLeaderBoardRcvd(reply);
        });
}

void SubmitScore::OnLeaderBoardRcvd(const std::shared_ptr<IApiLeaderRecordList>& reply) {
    leaderboardBusy = false;
    // An empty id means the player is not known, and then no record is taken for theirs.
    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    leaderBoardList.clear();
    // Reset on each reply, so a leaderboard without the player gives 0 and not the rank of an
    // earlier one.
    myLeaderboardRank = 0;
    for (const auto& r : reply->LeaderRecords()) {
        leaderBoardList.emplace_back(*r);
        if (!me.empty() && r->PlayerId() == me) myLeaderboardRank = r->Rank();
    }
    // The sort is stable, so players sharing a rank stay in the order the service sent: ranks 2,
    // 1, 2 become 1 and then the two 2s as they came.
    std::stable_sort(leaderBoardList.begin(), leaderBoardList.end(),
                     [](const leaderBoardData& a, const leaderBoardData& b) { return a.Rank < b.Rank; });
    // If the player is not on the list, the rank from the submit reply stays on screen.
    if (myLeaderboardRank > 0 && ScoreDetail)
        ScoreDetail->UpdateRankOnLBrefresh(myLeaderboardRank, static_cast<int>(leaderBoardList.size()));
    showRows();
    // The celebration plays once: a new best within the rewarded ranks.
    if (myLeaderboardRank > 0 && showConfetti &&
        myLeaderboardRank <= UserDataContainer::Instance().tempRewardsCount) {
        // With a tempRewardsCount of 3, rank 3 celebrates and rank 4 does not. Rank 4 leaves the
        // flag set, so a later refresh that brings the player to rank 3 still can. Once used, the
        // flag is cleared and refreshes do not repeat it.
        if (celebrations) celebrations->SetActive(true);
        showConfetti = false;
    }
}

void ShowLeaderboardRows(engine::GameObject* list, const std::vector<leaderBoardData>& records) {
    if (!list) return;
    for (engine::Transform* t : list->transform()->children()) {
        engine::GameObject* go = engine::detail::objectOf(t);
        // Hidden first, so an old row cannot show among the new ones whenever its destruction
        // takes effect.
        go->SetActive(false);
        engine::Destroy(go);
    }
    const std::string path = UIPanelController::ThemePath(kLeaderboardRowResource);
    const engine::Prefab* prefab = engine::Resources::Load(path);
    // The old rows are already removed, so a missing resource leaves the list empty. It is logged
    // only when there was something to show.
    if (!prefab) {
        if (!records.empty()) Debug::LogError("The leaderboard row resource \"" + path + "\" is missing");
        return;
    }
    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    // Fills a named part of the row and skips a part or Text the layout lacks.
    auto text = [](engine::GameObject* row, const char* part, const std::string& value) {
        if (engine::Transform* t = row->transform()->Find(part))
            if (auto* label = t->gameObject()->GetComponent<engine::Text>()) label->setText(value);
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const leaderBoardData& r = records[i];
        // Without the check for an empty id, a record with an empty PlayerId would be marked as
        // the player's own.
        const bool mine = !me.empty() && r.PlayerId == me;
        engine::GameObject* row = engine::Instantiate(prefab, list->transform());
        if (!row) return;
        row->setName("Row" + std::to_string(i));
        engine::RectTransform* rt = engine::UI::RectOf(row);
        // Rows go downward with a gap of 8, each placed at the middle of its slot. For a height of
        // 52 the step is 60, so row 0 sits at -30 and row 1 at -90.
        rt->setAnchoredPosition({0, -(rt->sizeDelta().y + 8) * (static_cast<float>(i) + 0.5f)});
        if (auto* bg = row->GetComponent<engine::Image>())
            bg->setColor(mine ? ScreenKit::PanelRaised() : ScreenKit::Panel());
        text(row, "Rank", std::to_string(r.Rank));
        text(row, "Name", mine ? "You" : r.Username);
        // The service's display text wins, and the raw number is used when that text is empty.
        text(row, "Score", r.DisplayScore.empty() ? std::to_string(r.Score) : r.DisplayScore);
        // Of three rows, 0 and 1 keep the divider and row 2 loses it, as 3 < 3 is false.
        if (engine::Transform* d = row->transform()->Find("Divider"))
            d->gameObject()->SetActive(i + 1 < records.size());
    }
}

void SubmitScore::showRows() {
    ShowLeaderboardRows(theList.get(), leaderBoardList);
}

// Loads the leaderboard again without sending the score again. The reply goes through
// OnLeaderBoardRcvd, so the rows and the player's rank are both renewed.
void SubmitScore::RefreshLeaderBoard() {
    requestLeaderboard(LeaderBoardID);
}

void SubmitScore::OnBackbuttonClick() {
    UIPanelController::Instance().ShowPanel(prevPanel, Panels::None, {});
}

}  // namespace Tolvyn::Tourney::UI
