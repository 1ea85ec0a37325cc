/*
 * Drives one details screen for open, friendly, duel and finished tournaments. SetTourneyId stores
 * an id and the panel the player came from, and that panel decides where the entry is looked up,
 * how it is drawn, what the main button does and where Back leads. Entries are found again by id
 * when an action needs them, so it works on the current cached state. A successful join goes
 * straight on to a play, which runs the attempt animation, asks the server and then starts the
 * match. Server replies may outlive the screen, so their handlers test a Ref before they touch it.
 */
#include "tournament/screens/DetailsPanelScript.h"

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
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/CompTourneyItem.h"
#include "tournament/screens/FriendlyScreens.h"
#include "tournament/screens/RewardScreens.h"
#include "tournament/screens/ScreenRequest.h"
#include "tournament/screens/ScreenText.h"
#include "tournament/screens/SubmitScore.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using namespace Tolvyn::Tourney::Connector;
using namespace Tolvyn::Tourney::Data;

namespace {
void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// True only when both joining and playing go through a video. For such a tournament MaxEntry
// limits nothing on this screen: the count is shown without a maximum and the button stays usable.
bool advertTournament(const TournamnetData& d) {
    return d.JoinWithVideoAD && d.PlayWithVideoAD;
}
// Counts as 0 until the player has joined, because the attempt number lives in the joined data.
int usedAttempts(const TourneyDetail& t) {
    return t._joinedTourneyData ? t._joinedTourneyData->CurrentAttempt : 0;
}
// With 2 attempts used and a MaxEntry of 5 this gives "2 / 5", or just "2" for an advert
// tournament. The entry's _tournament must not be null.
std::string attemptText(const TourneyDetail& t) {
    const TournamnetData& d = *t._tournament;
    return advertTournament(d) ? std::to_string(usedAttempts(t))
                               : std::to_string(usedAttempts(t)) + " / " + std::to_string(d.MaxEntry);
}
}  // namespace

// Returns an entry only if its _tournament is set, so callers may dereference that without a
// check. Null covers a cache not yet loaded, an unknown id and an entry without tournament data.
std::shared_ptr<TourneyDetail> DetailsPanelScript::entry() const {
    UserDataContainer& cache = UserDataContainer::Instance();
    auto& map = prevPanel == Panels::FriendlyPanel ? cache.UpdatedFriendlyData : cache.UpdatedTourneyData;
    if (!map) return nullptr;
    auto* e = map->find(TourneyId);
    return e && *e && (*e)->_tournament ? *e : nullptr;
}

// For a finished tournament TourneyId holds the leaderboard id. The scan doesn't stop at the first
// match, so if several records share that id the last one in the list wins.
std::shared_ptr<CompletedTourneyDetail> DetailsPanelScript::completed() const {
    const auto& list = UserDataContainer::Instance().CompletedTourney;
    if (!list) return nullptr;
    std::shared_ptr<CompletedTourneyDetail> last;
    for (const auto& c : *list)
        if (c && c->LeaderBoardID == TourneyId) last = c;
    return last;
}

void DetailsPanelScript::SetTourneyId(const std::string& id, Panels prev, bool isFriendly) {
    Debug::Log("Tourney ID : " + id);
    // These fields must be set before the switch, because entry() and completed() read them to
    // find the record. If nothing is found, the screen keeps what it showed before.
    TourneyId = id;
    prevPanel = prev;
    friendlyCompleted = isFriendly;
    UserDataContainer& cache = UserDataContainer::Instance();
    switch (prev) {
        case Panels::TourneyPanel:
        case Panels::FriendlyPanel:
            if (auto t = entry()) UpdateUI(*t, prev);
            break;
        case Panels::CompletedPanel:
            if (auto c = completed()) UpdateCompletedUI(*c);
            break;
        case Panels::DuelPanel:
            if (cache.MyDuels)
                if (auto* d = cache.MyDuels->find(id); d && *d) UpdateDuelDataOnUI(**d);
            break;
        default:
            break;
    }
}

void DetailsPanelScript::balanceLine() {
    SetTextIfAny(UserMoney, UserDataContainer::Instance().GetDisplayCurrencyText());
}

// Draws the state of a player who has not joined first, then overwrites parts of it if the joined
// data is there. The early values also reset what a previously shown tournament left on the
// screen.
void DetailsPanelScript::UpdateUI(const TourneyDetail& t, Panels prev) {
    const TournamnetData& d = *t._tournament;
    UserDataContainer& cache = UserDataContainer::Instance();
    balanceLine();
    SetTextIfAny(HeaderText, d.TourneyName);
    SetTextIfAny(DescText, d.Description);
    show(Position, false);
    show(EntryFee, true);
    SetTextIfAny(EntryAmount,
                 std::to_string(d.EntryFee) + " " + cache.GetCurrencyDisplayTextForKey(d.Currency));
    // Kept for JoinedSucess, which shows it as the amount taken from the balance.
    entryFeeAmnt = d.EntryFee;
    // A friendly tournament shows its invite code in place of the reward table; the code is empty
    // until there is joined data.
    if (prev == Panels::FriendlyPanel) {
        show(rewardParent, false);
        if (InvitePanel) {
            InvitePanel->gameObject()->SetActive(true);
            InvitePanel->SetCode(t._joinedTourneyData ? t._joinedTourneyData->JoinCode : "");
        }
    } else {
        if (InvitePanel) InvitePanel->gameObject()->SetActive(false);
        if (rewardDetail) rewardDetail->UpdateUi(TourneyId, prev, false);
    }
    show(Attempts, true);
    show(Rewards, false);
    SetTextIfAny(AttemptCount, "0 / " + std::to_string(d.MaxEntry));
    SetTextIfAny(EndTimeText, "ENDS IN : " + EndTimeInFormat(SecondsUntil(d.EndTime)));
    SetTextIfAny(ButtonName, "Join");
    show(watchAdIcon, d.JoinWithVideoAD);
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(true);
    // Without joined data there is no leaderboard id to ask for, so drawing ends here with the "no
    // leaderboard" text showing.
    if (!t.isJoined || !t._joinedTourneyData) {
        if (BestScore) BestScore->gameObject()->SetActive(false);
        if (NoLBText) NoLBText->gameObject()->SetActive(true);
        return;
    }
    const JoinedTourneyDetail& j = *t._joinedTourneyData;
    show(watchAdIcon, false);
    SetTextIfAny(ButtonName, "Play");
    SetTextIfAny(AttemptCount, attemptText(t));
    show(EntryFee, false);
    show(Position, true);
    SetTextIfAny(RankDisplay, std::to_string(j.MyRank) + " / " + std::to_string(j.CurrentPlayers));
    if (BestScore) {
        BestScore->gameObject()->SetActive(true);
        BestScore->setText("BEST: " + std::to_string(j.Score));
    }
    // The rank set above comes from the cache; the reply to this request replaces it if the player
    // is among the records.
    requestLeaderboard(j.LeaderBoardID);
    if (advertTournament(d)) {
        show(watchAdIcon, true);
    } else if (j.CurrentAttempt >= d.MaxEntry) {
        show(watchAdIcon, d.PlayWithVideoAD);
        if (!d.PlayWithVideoAD && PlayJoinWatch) PlayJoinWatch->setInteractable(false);
    }
}

// Draws a finished tournament, where the main button becomes the claim button and the attempts and
// entry fee give way to the reward and final rank.
void DetailsPanelScript::UpdateCompletedUI(const CompletedTourneyDetail& c) {
    balanceLine();
    SetTextIfAny(HeaderText, c.TourneyName);
    SetTextIfAny(DescText, c.TourneyName);
    show(Position, true);
    SetTextIfAny(RankDisplay, std::to_string(c.MyRank) + " / " + std::to_string(c.JoinedPlayer));
    show(EntryFee, false);
    show(Attempts, false);
    show(Rewards, true);
    SetTextIfAny(RewardAmount, std::to_string(c.RewardAmnt));
    // If the record carries no reward tiers, the invite panel takes the table's place and is told
    // that the tournament has ended.
    if (!c.RewardList.RewardsDistribution.empty()) {
        if (InvitePanel) InvitePanel->gameObject()->SetActive(false);
        if (rewardDetail) rewardDetail->UpdateUi(c.LeaderBoardID, prevPanel, true);
    } else {
        show(rewardParent, false);
        if (InvitePanel) {
            InvitePanel->gameObject()->SetActive(true);
            InvitePanel->TournamentEnded();
        }
    }
    if (PlayJoinWatch) {
        // No reward hides the button altogether, while a claimed reward leaves it visible but off.
        PlayJoinWatch->gameObject()->SetActive(c.RewardAmnt > 0);
        PlayJoinWatch->setInteractable(!c.IsClaimed);
    }
    SetTextIfAny(ButtonName, c.IsClaimed ? "Claimed" : "CLAIM");
    if (BestScore) {
        BestScore->gameObject()->SetActive(true);
        BestScore->setText("BEST : " + std::to_string(c.Score));
    }
    SetTextIfAny(EndTimeText, "ENDED : " + EndTimeInFormat(-SecondsUntil(c.EndTime)) + "  AGO");
    requestLeaderboard(c.LeaderBoardID);
}

// Draws a duel from its tournament data alone. No leaderboard is requested, and the reward shown
// is that of the first tier, or blank if there are no tiers.
void DetailsPanelScript::UpdateDuelDataOnUI(const TournamnetData& d) {
    balanceLine();
    SetTextIfAny(HeaderText, d.TourneyName);
    SetTextIfAny(DescText, d.Description);
    show(Position, false);
    show(EntryFee, true);
    SetTextIfAny(EntryAmount, std::to_string(d.EntryFee));
    show(Attempts, false);
    show(Rewards, true);
    const auto& tiers = d.RewardList.RewardsDistribution;
    SetTextIfAny(RewardAmount, tiers.empty() ? "" : std::to_string(tiers.front().WinAmount) + " ");
    if (InvitePanel) InvitePanel->gameObject()->SetActive(false);
    if (rewardDetail) rewardDetail->UpdateUi(TourneyId, Panels::DuelPanel, false);
    SetTextIfAny(ButtonName, "JOIN");
    if (BestScore) BestScore->gameObject()->SetActive(false);
    SetTextIfAny(EndTimeText, "ENDS IN : " + EndTimeInFormat(SecondsUntil(d.EndTime)));
    if (NoLBText) NoLBText->gameObject()->SetActive(true);
}

// Turns the refresh button off while a request is running, so it can't start another one. The
// button's first child, if there is one, serves as the busy sign and is shown for the same time.
void DetailsPanelScript::refreshing(bool busy) {
    leaderboardBusy = busy;
    if (!LBrefreshButton) return;
    LBrefreshButton->setInteractable(!busy);
    engine::Transform* rt = LBrefreshButton->transform();
    if (rt->childCount() > 0) engine::detail::objectOf(rt->children()[0])->SetActive(busy);
}

// Puts the list into its loading state before sending; OnLeaderBoardRcvd ends that state when the
// records arrive.
void DetailsPanelScript::requestLeaderboard(const std::string& lbId) {
    show(LbLoadingPanel, true);
    refreshing(true);
    engine::Ref<DetailsPanelScript> self(this);
    ScreenRequest<IApiLeaderRecordList>(
        [&](auto ok, auto err) { return CommunicationController::Instance().GetLeaderBoard(lbId, ok, err); },
        [self](std::shared_ptr<IApiLeaderRecordList> reply) {
            if (self) self->OnLeaderBoardRcvd(*reply);
        });
}

void DetailsPanelScript::OnLeaderBoardRcvd(const IApiLeaderRecordList& reply) {
    show(LbLoadingPanel, false);
    if (NoLBText) NoLBText->gameObject()->SetActive(false);
    // Without a user id this is empty, and the check in the loop then keeps a record with an empty
    // player id from being taken for the player.
    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    leaderBoardList.clear();
    int myRank = 0;
    for (const auto& r : reply.LeaderRecords()) {
        leaderBoardList.emplace_back(*r);
        if (!me.empty() && r->PlayerId() == me) myRank = r->Rank();
    }
    // A stable sort keeps players of equal rank in the order the server sent them.
    std::stable_sort(leaderBoardList.begin(), leaderBoardList.end(),
                     [](const leaderBoardData& a, const leaderBoardData& b) { return a.Rank < b.Rank; });
    // A rank of 0 means the player is not among the records, and the rank already shown stays.
    // Rank 4 in a reply of 25 records gives "4 / 25".
    if (myRank > 0)
        SetTextIfAny(RankDisplay, std::to_string(myRank) + " / " + std::to_string(leaderBoardList.size()));
    ShowLeaderboardRows(theList.get(), leaderBoardList);
    refreshing(false);
}

// Only finished tournaments and joined open or friendly ones have a leaderboard to ask for; in
// other cases the press does nothing.
void DetailsPanelScript::RefreshLeaderboard() {
    if (prevPanel == Panels::CompletedPanel) {
        if (auto c = completed()) requestLeaderboard(c->LeaderBoardID);
        return;
    }
    if (prevPanel != Panels::TourneyPanel && prevPanel != Panels::FriendlyPanel) return;
    auto t = entry();
    if (t && t->isJoined && t->_joinedTourneyData) requestLeaderboard(t->_joinedTourneyData->LeaderBoardID);
}

void DetailsPanelScript::loading(bool on) {
    show(FullLoadingPanel, on);
}

// Picks the action from the previous panel first: a duel goes to matchmaking and a finished
// tournament to the claim. Otherwise the cached entry decides between playing, if joined, and
// joining. JoinedSucess calls this again to go on from a join to a play.
void DetailsPanelScript::OnPlayJoinClaimBtnCLick() {
    UIPanelController& ui = UIPanelController::Instance();
    if (prevPanel == Panels::DuelPanel) {
        ui.ShowPanel(Panels::MatchMakingPanel, Panels::None, {{"tourneyid", TourneyId}});
        return;
    }
    if (prevPanel == Panels::CompletedPanel) {
        OnClaimBtnClick();
        return;
    }
    std::shared_ptr<TourneyDetail> t = entry();
    if (!t) return;
    const TournamnetData& d = *t->_tournament;
    if (t->isJoined && t->_joinedTourneyData) {
        if (!d.RewardList.RewardsDistribution.empty())
            UserDataContainer::Instance().tempRewardsCount = d.RewardList.RewardsDistribution.back().End_Rank;
        // With a MaxEntry of 3, 2 used attempts leave one and start a free play. At 3 used, a
        // video is offered if PlayWithVideoAD allows it, otherwise the notice that no attempts are
        // left. An advert tournament takes the video path whatever the count.
        const bool left = usedAttempts(*t) < d.MaxEntry;
        if (advertTournament(d) || (!left && d.PlayWithVideoAD)) {
            loading(true);
            ui.OnWatchVideo(TourneyId, prevPanel, ActionRequiredFromUser::AD_PLAY_TOURNEY);
        } else if (left) {
            loading(true);
            if (PlayJoinWatch) PlayJoinWatch->setInteractable(false);
            StartCoroutine(playAfterAnimation("free"));
        } else {
            ui.SetTourneyNoMoneyDialogue(true, NoMoneyNotice::OutOfAttempts(Panels::TourneyPanel), false);
        }
        return;
    }
    // A currency with no entry in the balances counts as 0. With a fee of 50 and a balance of 30
    // the notice is shown and no join is sent.
    const std::int64_t* b = UserDataContainer::Instance().userMoney.find(d.Currency);
    if ((b ? *b : 0) < d.EntryFee) {
        if (PlayJoinWatch) PlayJoinWatch->setInteractable(true);
        const std::string name = UserDataContainer::Instance().GetCurrencyName(d.Currency);
        ui.SetTourneyNoMoneyDialogue(
            true, NoMoneyNotice::NotEnoughMoney(d.EntryFee, b ? *b : 0, name, TourneyId, prevPanel), false);
        return;
    }
    loading(true);
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(false);
    engine::Ref<DetailsPanelScript> self(this);
    // The id is copied because the reply may arrive when the screen is gone and its TourneyId with
    // it.
    const std::string id = TourneyId;
    ScreenRequest<IAPIJoinTourney>(
        [&](auto ok, auto err) { return CommunicationController::Instance().JoinTourney(id, ok, err); },
        [self, id](std::shared_ptr<IAPIJoinTourney> reply) {
            if (self) {
                self->JoinedSucess(*reply);
                return;
            }
            // The fee is the player's whether or not the screen is still shown.
            UserDataContainer& cache = UserDataContainer::Instance();
            if (cache.UpdatedTourneyData)
                if (auto* e = cache.UpdatedTourneyData->find(id); e && *e) {
                    cache.UpdateTourneyDataOnJoin(id, *reply);
                    cache.UpdateUserMoney((*e)->_tournament->EntryFee, (*e)->_tournament->Currency, false);
                }
        });
}

void DetailsPanelScript::JoinedSucess(const IAPIJoinTourney& reply) {
    loading(false);
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(true);
    SetTextIfAny(ButtonName, "Play");
    UserDataContainer& cache = UserDataContainer::Instance();
    // The join must be in the cache before the last line of this method, which reads the entry
    // again. If it still looked unjoined there, the screen would ask to join a second time instead
    // of starting the play.
    cache.UpdateTourneyDataOnJoin(TourneyId, reply);
    if (auto t = entry()) cache.UpdateUserMoney(t->_tournament->EntryFee, t->_tournament->Currency, false);
    balanceLine();
    SetTextIfAny(subtractMoneyText, "-" + std::to_string(entryFeeAmnt));
    if (subtractMoneyText) subtractMoneyText->gameObject()->SetActive(true);
    OnPlayJoinClaimBtnCLick();
}

// Goes on with the play after a video, marking the attempt as "adv" where a play without one is
// marked "free".
void DetailsPanelScript::OnVideoWatched() {
    loading(true);
    StartCoroutine(playAfterAnimation("adv"));
}

// The attempt type is taken by value, since a reference could dangle once the coroutine is
// suspended. The counter is animated to the coming attempt before the server is asked: 1 used of 3
// runs to "2 / 3". The shared pointer keeps the entry alive during the wait.
engine::Routine DetailsPanelScript::playAfterAnimation(std::string attemptType) {
    std::shared_ptr<TourneyDetail> t = entry();
    if (!t) co_return;
    co_await AttemptAnimation(
        AttemptCount, std::to_string(usedAttempts(*t) + 1) + " / " + std::to_string(t->_tournament->MaxEntry),
        attemptChangeTime, attemptsChangeScale);
    engine::Ref<DetailsPanelScript> self(this);
    const std::string id = TourneyId;
    // A friendly play has its own request and doesn't use the attempt type. Its match starts even
    // if the screen is gone, because it needs only the copied id and the reply.
    if (prevPanel == Panels::FriendlyPanel) {
        ScreenRequest<IApiPlayFriendlyTourney>(
            [&](auto ok, auto err) {
                return CommunicationController::Instance().PlayFriendlyTourney(id, ok, err);
            },
            [self, id](std::shared_ptr<IApiPlayFriendlyTourney> reply) {
                if (self) self->loading(false);
                StartFriendlyMatch(id, *reply);
            });
        co_return;
    }
    RequestPlay(id, attemptType, [self](std::shared_ptr<IApiPlayTourney> reply) {
        if (self) self->PlayedSuccess(*reply);
    });
}

void DetailsPanelScript::PlayedSuccess(const IApiPlayTourney& reply) {
    loading(false);
    Debug::Log("On played Success : Error : " + reply.Error());
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(true);
    // An error in the reply leaves the player on this screen with the button on again, so the play
    // can be retried.
    if (!reply.Error().empty()) return;
    StartTourneyMatch(TourneyId, reply, prevPanel);
}

// The button goes off before the checks, so repeated presses don't send repeated claims. The reply
// handler shares ownership of the record, which lets it finish the claim after the screen has
// closed.
void DetailsPanelScript::OnClaimBtnClick() {
    std::shared_ptr<CompletedTourneyDetail> c = completed();
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(false);
    Debug::Log(std::string("OnClaimBtnClick 111111 >>>") + (c ? "False" : "True"));
    if (!c || c->IsClaimed) return;
    Debug::Log("OnClaimBtnClick 222222 >>>" + c->LeaderBoardID);
    loading(true);
    engine::Ref<DetailsPanelScript> self(this);
    ScreenRequest<IAPIClaimData>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().GetClaim(c->LeaderBoardID, ok, err);
        },
        [self, c](std::shared_ptr<IAPIClaimData> reply) {
            if (c->IsClaimed) return;  // a second answer for the same claim pays nothing
            UserDataContainer& cache = UserDataContainer::Instance();
            const auto reward = reply->RewardInfo()->Virtual();
            // Balance, claimed flag and unclaimed count are settled before the screen is tested,
            // so closing it early doesn't cost the player the reward. Only the display work below
            // needs the screen.
            cache.UpdateUserMoney(reward->Value(), reward->Key(), true);
            c->IsClaimed = true;
            if (cache.unclaimedRewardsCount > 0) cache.unclaimedRewardsCount -= 1;
            if (!self) return;
            self->loading(false);
            self->ShowClaimSuccess(reward->Value(), cache.GetCurrencyName(reward->Key()));
            SetTextIfAny(self->ButtonName, "Claimed");
            self->UpdateMoneyOnUI(true);
        });
}

void DetailsPanelScript::ShowClaimSuccess(std::int64_t reward, const std::string& currency) {
    if (!ClaimPanel) return;
    ClaimPanel->gameObject()->SetActive(true);
    ClaimPanel->UpdateText(reward, currency);
}

void DetailsPanelScript::UpdateMoneyOnUI(bool rewardClaimed) {
    balanceLine();
    if (rewardClaimed && celebrations) {
        // Switched off first so that the celebration is activated anew even if an earlier claim
        // left it on.
        celebrations->SetActive(false);
        celebrations->SetActive(true);
    }
}

void DetailsPanelScript::OnBackbuttonClick() {
    // Hands back the friendly flag given to SetTourneyId along with the panel the player came
    // from.
    UIPanelController::Instance().ShowPanel(prevPanel, Panels::None, {}, false, friendlyCompleted);
}

}  // namespace Tolvyn::Tourney::UI
