/*
 * Runs one card of the lobby list and starts the matches played from it. A card is filled from the
 * records cached in UserDataContainer, and the id and origin tab stored then decide which record
 * later taps look up. A tap can lead to a join, a play request, an advert, a pop-up or
 * matchmaking; a successful join goes on into a play, and a play reply updates the cache before
 * the match goes to the game. Replies arrive later, so their handlers test a Ref before touching
 * the card.
 */
#include "tournament/screens/TourneyItem.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/ScreenRequest.h"
#include "tournament/screens/ScreenText.h"
#include "tournament/screens/TourneyPanel.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using namespace Tolvyn::Tourney::Connector;
using namespace Tolvyn::Tourney::Data;

namespace {
// Returns the currency's display name and writes the player's cached balance to out. A currency
// without a cached entry counts as 0, so a fee in it cannot be met unless the fee is 0.
std::string balanceOf(const std::string& currency, std::int64_t& out) {
    const std::int64_t* b = UserDataContainer::Instance().userMoney.find(currency);
    out = b ? *b : 0;
    return UserDataContainer::Instance().GetCurrencyName(currency);
}

// Reads the first reward row only: a WinAmount of 500 in a currency named Gold gives "500 Gold".
// Without reward rows the prize text is empty.
std::string prizeText(const TournamnetData& t) {
    if (t.RewardList.RewardsDistribution.empty()) return "";
    const RewardDistribution& first = t.RewardList.RewardsDistribution.front();
    return std::to_string(first.WinAmount) + " " +
           UserDataContainer::Instance().GetCurrencyName(first.CurrencyType);
}

// The board comes in by value because it is sorted here and then moved into the match. The sort is
// stable, so players who share a rank keep the order they arrived in.
Match matchOf(const TournamnetData& t, const std::string& matchId, std::vector<leaderBoardData> board) {
    const Tolvyn::Common::CommonUserData& me = Tolvyn::Common::CommonUserData::Instance();
    std::stable_sort(board.begin(), board.end(),
                     [](const leaderBoardData& a, const leaderBoardData& b) { return a.Rank < b.Rank; });
    return Match(t.Tourneyid, matchId, t.metadata.value_or(std::map<std::string, std::string>{}), t.Category,
                 t.SortOrder, t.ScoringMode, nullptr, std::move(board), me.MyAvatarURL, me.userName, "", "");
}

}  // namespace

void StartMatch(const TournamnetData& t, const std::string& matchId, std::vector<leaderBoardData> board,
                Panels from) {
    // The match is built before the panels close, and the panels close before the event fires, so
    // the game takes over without the tournament interface on top.
    Match match = matchOf(t, matchId, std::move(board));
    UIPanelController::Instance().ShowPanel(Panels::None, Panels::None, {});
    ArenaSDKEvent::Instance().FireOnPlayClick(from, std::move(match));
}

void StartTourneyMatch(const std::string& id, const IApiPlayTourney& reply, Panels from) {
    std::vector<leaderBoardData> board;
    for (const auto& r : reply.LeaderRecords()) board.emplace_back(*r);
    UserDataContainer& cache = UserDataContainer::Instance();
    cache.UpdateTourneyDataOnPlay(id, reply);
    if (!cache.UpdatedTourneyData) return;
    auto* e = cache.UpdatedTourneyData->find(id);
    if (!e || !*e || !(*e)->_tournament) return;
    StartMatch(*(*e)->_tournament, reply.LeaderBoardID(), std::move(board), from);
}

void RequestPlay(const std::string& tourneyId, const std::string& attemptType,
                 std::function<void(std::shared_ptr<IApiPlayTourney>)> played) {
    ScreenRequest<IApiPlayTourney>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().PlayTourney(tourneyId, attemptType, ok, err);
        },
        std::move(played));
}

void StartFriendlyMatch(const std::string& id, const IApiPlayFriendlyTourney& reply) {
    UIPanelController::Instance().LoadingDialogue(false, true);
    if (!reply.Error().empty()) return;
    UserDataContainer& cache = UserDataContainer::Instance();
    if (!cache.UpdatedFriendlyData) return;
    auto* e = cache.UpdatedFriendlyData->find(id);
    if (!e || !*e || !(*e)->_tournament) return;
    // The attempt is counted here by hand: a CurrentAttempt of 1 becomes 2, which the card
    // compares with MaxEntry on its next fill or tap. The match itself starts with an empty board.
    if ((*e)->_joinedTourneyData) {
        (*e)->_joinedTourneyData->CurrentAttempt += 1;
        (*e)->_joinedTourneyData->LeaderBoardID = reply.LeaderBoardID();
    }
    StartMatch(*(*e)->_tournament, reply.LeaderBoardID(), {}, Panels::FriendlyPanel);
}

// Friendly cards read UpdatedFriendlyData, the others UpdatedTourneyData, so previousPanel and
// UniqueTID must be set before this is called. Null means the list is not loaded or does not hold
// the id, and callers test for it.
std::shared_ptr<TourneyDetail> TourneyItem::entry() const {
    UserDataContainer& cache = UserDataContainer::Instance();
    auto& map = previousPanel == Panels::FriendlyPanel ? cache.UpdatedFriendlyData : cache.UpdatedTourneyData;
    if (!map) return nullptr;
    auto* e = map->find(UniqueTID);
    return e ? *e : nullptr;
}

void TourneyItem::UpdateUI(const std::string& id) {
    UniqueTID = id;
    previousPanel = Panels::TourneyPanel;
    IsDuel = false;
    if (InviteBtn) InviteBtn->gameObject()->SetActive(false);
    std::shared_ptr<TourneyDetail> t = entry();
    if (!t) return;
    const TournamnetData& d = *t->_tournament;
    SetTextIfAny(TourneyName, d.TourneyName);
    std::int64_t balance = 0;
    const std::string currency = balanceOf(d.Currency, balance);
    SetTextIfAny(Info, "Entry " + std::to_string(d.EntryFee) + " " + currency + "   Prize " + prizeText(d) +
                           "   Attempts : 0 / " + std::to_string(d.MaxEntry));
    // The card first gets the look of a tournament not yet joined, with an enabled Join button;
    // showJoinedStatus then overwrites it for a joined one. The reset matters because a row can be
    // filled again for another tournament.
    SetTextIfAny(JoinBtnText, "Join");
    SetTextIfAny(EndTimeText, "ENDS IN : " + EndTimeInFormat(SecondsUntil(d.EndTime)));
    if (PlayJoinBtn) PlayJoinBtn->setInteractable(true);
    showJoinedStatus(*t);
}

void TourneyItem::showJoinedStatus(const TourneyDetail& t) {
    if (!t.isJoined || !t._joinedTourneyData) return;
    const TournamnetData& d = *t._tournament;
    const JoinedTourneyDetail& j = *t._joinedTourneyData;
    SetTextIfAny(JoinBtnText, "Play");
    // When adverts pay for both joining and playing, attempts are not checked against MaxEntry, so
    // the maximum is left out: "4" instead of "4 / 5".
    const bool advert = d.JoinWithVideoAD && d.PlayWithVideoAD;
    const std::string attempts = advert
                                     ? std::to_string(j.CurrentAttempt)
                                     : std::to_string(j.CurrentAttempt) + " / " + std::to_string(d.MaxEntry);
    SetTextIfAny(Info, "Rank " + std::to_string(j.MyRank) + "/" + std::to_string(j.CurrentPlayers) +
                           "   Prize " + prizeText(d) + "   Attempts : " + attempts);
    // With MaxEntry 3, a third attempt used turns the button off, unless PlayWithVideoAD is set.
    if (!advert && j.CurrentAttempt >= d.MaxEntry && !d.PlayWithVideoAD && PlayJoinBtn)
        PlayJoinBtn->setInteractable(false);
}

void TourneyItem::FillUIElements(const TournamnetData& d) {
    previousPanel = Panels::DuelPanel;
    UniqueTID = d.Tourneyid;
    IsDuel = true;
    std::int64_t balance = 0;
    const std::string currency = balanceOf(d.Currency, balance);
    SetTextIfAny(TourneyName, d.TourneyName);
    SetTextIfAny(Info, "Entry " + std::to_string(d.EntryFee) + " " + currency + "   Prize " + prizeText(d));
    SetTextIfAny(JoinBtnText, "Duel");
}

void TourneyItem::FillFriendly(const std::string& id) {
    UniqueTID = id;
    previousPanel = Panels::FriendlyPanel;
    IsDuel = false;
    std::shared_ptr<TourneyDetail> t = entry();
    if (!t) return;
    SetTextIfAny(TourneyName, t->_tournament->TourneyName);
    // Without a joined record the card shows 0 attempts and an empty code, and the invite button
    // stays hidden because there is nothing to share.
    const int used = t->_joinedTourneyData ? t->_joinedTourneyData->CurrentAttempt : 0;
    const std::string code = t->_joinedTourneyData ? t->_joinedTourneyData->JoinCode : "";
    SetTextIfAny(Info, "Code " + code + "   Attempts : " + std::to_string(used) + " / " +
                           std::to_string(t->_tournament->MaxEntry));
    SetTextIfAny(JoinBtnText, "Play");
    SetTextIfAny(EndTimeText, "ENDS IN : " + EndTimeInFormat(SecondsUntil(t->_tournament->EndTime)));
    if (PlayJoinBtn) PlayJoinBtn->setInteractable(used < t->_tournament->MaxEntry);
    if (InviteBtn) InviteBtn->gameObject()->SetActive(!code.empty());
}

void TourneyItem::OnMoreButtonClick() {
    if (UniqueTID.empty()) return;
    UIPanelController::Instance().ShowPanel(Panels::DetailsPanel, previousPanel, {{"tourneyid", UniqueTID}});
}

void TourneyItem::OnInviteBtnClicked() {
    if (previousPanel != Panels::FriendlyPanel || !lobby) return;
    std::shared_ptr<TourneyDetail> t = entry();
    if (!t || !t->_joinedTourneyData || t->_joinedTourneyData->JoinCode.empty()) return;
    lobby->ShowFriendlyInvite(t->_joinedTourneyData->JoinCode);
}

// Decides what a tap means, in a fixed order: duel, friendly play, play of a joined tournament,
// then a join. The joined test comes before the balance test, so a joined player is not asked for
// the fee again.
void TourneyItem::OnPlayBtnClick() {
    if (IsDuel) {
        OnPlayDuelClicked(false);
        return;
    }
    std::shared_ptr<TourneyDetail> t = entry();
    if (!t) return;
    const TournamnetData& d = *t->_tournament;
    // Turned off at once so a second tap cannot send another request while one is out; the reply
    // handlers turn it on again.
    if (PlayJoinBtn) PlayJoinBtn->setInteractable(false);
    if (previousPanel == Panels::FriendlyPanel) {
        // The cache may have counted the last attempt since the card was filled.
        const int used = t->_joinedTourneyData ? t->_joinedTourneyData->CurrentAttempt : 0;
        if (used >= d.MaxEntry) return;
        if (lobby) lobby->LoadingDialog(true, false);
        play("free");
        return;
    }
    if (t->isJoined && t->_joinedTourneyData) {
        const JoinedTourneyDetail& j = *t->_joinedTourneyData;
        // Takes the end rank of the last reward row: with rows ending at ranks 1, 5 and 10 the
        // count is 10.
        if (!d.RewardList.RewardsDistribution.empty())
            UserDataContainer::Instance().tempRewardsCount = d.RewardList.RewardsDistribution.back().End_Rank;
        // No request goes out yet. The play is sent by OnVideoWatched, which the lobby calls when
        // it is opened again for this id with AD_PLAY_TOURNEY.
        if (d.JoinWithVideoAD && d.PlayWithVideoAD) {
            if (lobby) lobby->SetScrollViewStatus(false);
            UIPanelController::Instance().OnWatchVideo(UniqueTID, Panels::TourneyPanel,
                                                       ActionRequiredFromUser::AD_PLAY_TOURNEY);
        } else if (j.CurrentAttempt < d.MaxEntry) {
            if (lobby) lobby->LoadingDialog(true, false);
            play("free");
        } else if (!d.PlayWithVideoAD) {
            if (lobby) {
                lobby->ShowOutOfAttempts(Panels::TourneyPanel);
            }
        }
        return;
    }
    std::int64_t balance = 0;
    const std::string currencyName = balanceOf(d.Currency, balance);
    // A balance equal to the fee is enough: 100 against a fee of 100 joins, 99 opens the pop-up.
    if (balance >= d.EntryFee) {
        if (lobby) lobby->LoadingDialog(true, false);
        join(d.JoinWithVideoAD);
        return;
    }
    if (PlayJoinBtn) PlayJoinBtn->setInteractable(true);
    if (lobby) lobby->ShowNotEnoughMoney(d.EntryFee, balance, currencyName, UniqueTID, Panels::TourneyPanel);
}

void TourneyItem::join(bool usingAd) {
    engine::Ref<TourneyItem> self(this);
    // The id is copied because the row may show another tournament by the time the reply comes;
    // the fee and the cache update must go to the one that was asked for.
    const std::string id = UniqueTID;
    ScreenRequest<IAPIJoinTourney>(
        [&](auto ok, auto err) { return CommunicationController::Instance().JoinTourney(id, ok, err); },
        [self, id, usingAd](std::shared_ptr<IAPIJoinTourney> reply) {
            UserDataContainer& cache = UserDataContainer::Instance();
            // The fee is the player's whether or not the card is still shown.
            if (!usingAd && cache.UpdatedTourneyData)
                if (auto* e = cache.UpdatedTourneyData->find(id); e && *e)
                    cache.UpdateUserMoney((*e)->_tournament->EntryFee, (*e)->_tournament->Currency, false);
            cache.UpdateTourneyDataOnJoin(id, *reply);
            if (self) self->JoinedSucess(usingAd);
        });
}

// Refreshes the lobby and the card, then repeats the tap, so joining and the first play need one
// press. The reply handler in join has updated the cache beforehand, and the repeated tap reads
// the entry from there.
void TourneyItem::JoinedSucess(bool usingAd) {
    (void)usingAd;
    if (lobby) {
        lobby->UpdateCurrency(false);
        lobby->LoadingDialog(false, true);
    }
    Debug::Log("Joined Tournament Sucessfully >>>>>> ID : " + UniqueTID);
    if (PlayJoinBtn) PlayJoinBtn->setInteractable(true);
    SetTextIfAny(JoinBtnText, "Play");
    if (std::shared_ptr<TourneyDetail> t = entry()) showJoinedStatus(*t);
    OnPlayBtnClick();
}

// A friendly card uses its own service call, which takes no attempt type, and its reply bypasses
// PlayedSuccess. That match starts from the captured id even when the card is gone.
void TourneyItem::play(const std::string& attemptType) {
    engine::Ref<TourneyItem> self(this);
    if (previousPanel == Panels::FriendlyPanel) {
        ScreenRequest<IApiPlayFriendlyTourney>(
            [&](auto ok, auto err) {
                return CommunicationController::Instance().PlayFriendlyTourney(UniqueTID, ok, err);
            },
            [self, id = UniqueTID](std::shared_ptr<IApiPlayFriendlyTourney> reply) {
                if (self && self->PlayJoinBtn) self->PlayJoinBtn->setInteractable(true);
                StartFriendlyMatch(id, *reply);
            });
        return;
    }
    RequestPlay(UniqueTID, attemptType, [self](std::shared_ptr<IApiPlayTourney> reply) {
        if (self) self->PlayedSuccess(*reply);
    });
}

void TourneyItem::PlayedSuccess(const IApiPlayTourney& reply) {
    if (lobby) lobby->LoadingDialog(false, true);
    if (PlayJoinBtn) PlayJoinBtn->setInteractable(true);
    if (!reply.Error().empty()) return;
    StartTourneyMatch(UniqueTID, reply, Panels::TourneyPanel);
}

// An advert duel goes to the video whatever the balance; otherwise the fee is compared and
// matchmaking opens. isPostPurchase marks a retry after the store, where a balance still too low
// ends silently instead of opening the pop-up again.
void TourneyItem::OnPlayDuelClicked(bool isPostPurchase) {
    Debug::LogError("OnPlayDuelClicked >>>>>> ");
    UserDataContainer& cache = UserDataContainer::Instance();
    const std::shared_ptr<TournamnetData>* duel = cache.MyDuels ? cache.MyDuels->find(UniqueTID) : nullptr;
    if (!duel || !*duel) return;
    const TournamnetData& d = **duel;
    std::int64_t balance = 0;
    const std::string currencyName = balanceOf(d.Currency, balance);
    if (d.JoinWithVideoAD) {
        if (lobby) lobby->SetScrollViewStatus(false);
        UIPanelController::Instance().OnWatchVideo(UniqueTID, Panels::DuelPanel,
                                                   ActionRequiredFromUser::AD_PLAY_DUEL);
    } else if (balance < d.EntryFee) {
        if (!isPostPurchase && lobby)
            lobby->ShowNotEnoughMoney(d.EntryFee, balance, currencyName, UniqueTID, Panels::DuelPanel);
    } else {
        UIPanelController::Instance().ShowPanel(Panels::MatchMakingPanel, Panels::DuelPanel,
                                                {{"tourneyid", UniqueTID}});
    }
}

void TourneyItem::OnVideoWatched() {
    if (lobby) lobby->LoadingDialog(true, false);
    Debug::Log("Watch Video >>>");
    play("adv");
}

// The purchase may not have covered the fee, so the balance is read again and a shortfall stops
// the join. The currency name that balanceOf returns is not needed.
void TourneyItem::JoinAfterPurchase() {
    std::shared_ptr<TourneyDetail> t = entry();
    if (!t) return;
    std::int64_t balance = 0;
    balanceOf(t->_tournament->Currency, balance);
    if (balance < t->_tournament->EntryFee) return;
    if (lobby) lobby->LoadingDialog(true, false);
    join(false);
}

void TourneyItem::JoinAfterWatchAd() {
    if (lobby) lobby->LoadingDialog(true, false);
    // True keeps the reply handler in join from taking the fee off the balance, since the advert
    // stands in for it.
    join(true);
}

}  // namespace Tolvyn::Tourney::UI
