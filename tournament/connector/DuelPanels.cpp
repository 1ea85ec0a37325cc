/*
 * Takes a duel from the search for an opponent to its paid result. The matchmaking panel runs a
 * timed search beside a join request; once two flags bring them together it charges the entry fee,
 * writes the join's leaderboard id into the cached duel and fires the match. The result panel
 * finds the same duel by its id, submits the pending score, waits any requested delay, then
 * announces, pays and fills the cards. Both lean on UserDataContainer for the duel list, the
 * balances and the temporary opponent picture, which matchmaking downloads and the result screen
 * consumes.
 */
#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/DuelReplaySystem.h"
#include "tournament/connector/DuelResultPanel.h"
#include "tournament/connector/IPanelNavigation.h"
#include "tournament/connector/MatchmakingPanel.h"
#include "tournament/connector/PlayerDetailsContainer.h"
#include "tournament/connector/UserDataContainer.h"

namespace Tolvyn::Tourney::Connector {

using Tolvyn::Common::Debug;
using namespace Tolvyn::Tourney::Data;

namespace {
std::string valueOf(const PanelMetadata& m, const char* key) {
    // A lookup by find leaves the metadata unchanged; a missing key and an empty value look the
    // same to the caller.
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

// Returns null both when the duel list has not been loaded and when the id is not in it. The
// result shares ownership with the cache, so a change made through it, such as the leaderboard id,
// is seen by later lookups.
std::shared_ptr<TournamnetData> duelOf(const std::string& id) {
    UserDataContainer& cache = UserDataContainer::Instance();
    if (!cache.MyDuels) return nullptr;
    auto* d = cache.MyDuels->find(id);
    return d ? *d : nullptr;
}

void showPanel(Panels panel, Panels prev, const PanelMetadata& meta) {
    if (IPanelNavigation* screens = PanelNavigation::Get()) screens->ShowPanel(panel, prev, meta);
}

void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->setText(s);
}

void showError(int code, std::string message) {
    if (IPanelNavigation* screens = PanelNavigation::Get()) screens->ErrorFromServerRcvd(code, message);
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    const std::string lb(b);
    // The size test comes first because std::equal reads as many characters from the second string
    // as the first one holds. The casts matter too: std::tolower is undefined for negative char
    // values.
    return a.size() == lb.size() && std::equal(a.begin(), a.end(), lb.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Without a signed-in user id this yields an empty string, so a record with a non-empty player id
// then counts as the opponent's.
std::string myId() {
    return Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
}

bool hasOpponent(const IApiSubmitDuelScore& r) {
    const std::string me = myId();
    for (const auto& record : r.LeaderRecords())
        if (record->PlayerId() != me) return true;
    return false;
}

// Compares without regard to letter case. A lost duel, or a result text other than these two, pays
// nothing.
bool prizeIsDue(const IApiSubmitDuelScore& r) {
    const std::string& result = r.result()->resultDisplay();
    return equalsIgnoringCase(result, "won") || equalsIgnoringCase(result, "draw");
}

/// Pays a won or drawn duel's prize into the balance of its currency (which tells the game).
void payDuelPrize(const IApiSubmitDuelScore& r) {
    if (!prizeIsDue(r)) return;
    const auto prize = r.result()->rewardList()->Virtual();
    // The last argument sets the direction: true credits the amount here, while the entry fee is
    // taken with false.
    UserDataContainer::Instance().UpdateUserMoney(prize->Value(), prize->Key(), true);
}
}  // namespace

// ---- matchmaking -------------------------------------------------------------------------------

void MatchmakingPanel::SetData(const PanelMetadata& metadata) {
    metaData = metadata;
    UniqueTID = valueOf(metadata, "tourneyid");
    // An unknown duel only leaves the title and prize texts as they were; the search and the join
    // request still go ahead.
    if (std::shared_ptr<TournamnetData> duel = duelOf(UniqueTID)) {
        const int prize = duel->RewardList.RewardsDistribution.empty()
                              ? 0
                              : duel->RewardList.RewardsDistribution.front().WinAmount;
        setText(title, duel->TourneyName);
        setText(coins, "Prize\n" + std::to_string(prize) + " Coins");
    }
    if (myPlayer) myPlayer->SetPlayerDetails("YOU", PlayerPictureSprite(), -1, -1, false);
    // Used three times: as the shortest search, as the pause between showing the opponent and
    // starting the match, and, divided by three, as the delay before the fees are shown.
    findingOpponentTime = 5;
    StartCoroutine(search());
    // The reply can arrive after the panel has gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<MatchmakingPanel> self(this);
    (void)CommunicationController::Instance().JoinDuel(
        UniqueTID,
        [self](std::shared_ptr<IAPIJoinDuel> reply) {
            if (self) self->OpponentFound(reply);
        },
        showError);
}

engine::Routine MatchmakingPanel::search() {
    Debug::Log("Finding Opponent!");
    setText(opponentFindingText, "FINDING OPPONENT");
    if (cancelButton) cancelButton->SetActive(true);
    // The slower of the two waits decides. A reply after 2 seconds is still held until second 5;
    // one after 8 seconds ends the search at about second 8.
    co_await engine::WaitForSeconds{findingOpponentTime};
    co_await engine::WaitUntil{[this] { return OpponentRcvd; }};
    // Resetting the flag uses up this reply, so another search on the panel has to wait for its
    // own. ShowOpponent then releases reveal().
    OpponentRcvd = false;
    ShowOpponent = true;
}

// Runs when the join reply arrives, possibly while search() is still in its minimum wait. It lets
// search() finish and starts reveal(), which in turn waits for search(), so the opponent is not
// shown early.
void MatchmakingPanel::OpponentFound(const std::shared_ptr<IAPIJoinDuel>& reply) {
    OpponentRcvd = true;
    joinReply = reply;
    Debug::Log("OpponentFound >>>>>>");
    StartCoroutine(reveal(reply));
}

engine::Routine MatchmakingPanel::reveal(std::shared_ptr<IAPIJoinDuel> reply) {
    co_await engine::WaitUntil{[this] { return ShowOpponent; }};
    ShowOpponent = false;
    const auto opponent = reply->OpponenetData();
    UserDataContainer& cache = UserDataContainer::Instance();
    const std::string url = opponent->PlayerURL();
    Debug::Log("GetTextureRequest HIt URL : " + url);
    // Cleared before the download so that an empty URL or a failed download cannot leave the
    // previous opponent's picture in place.
    cache.tempDuelOpponentSprite = nullptr;
    if (url.empty()) {
        Debug::LogWarning("url String is Empty In GetTextureRequest >>>>>>>>");
    } else {
        // Bounded: a failed or slow download leaves the duel without the opponent's picture.
        cache.tempDuelOpponentSprite =
            co_await PlayerDetailsContainer::DownloadPicture(url, std::max(opponentPictureTimeout, 0.1f));
    }
    if (cancelButton) cancelButton->SetActive(false);
    setText(opponentFindingText, "OPPONENT FOUND");
    setText(opponentName, opponent->PlayerName());
    std::shared_ptr<TournamnetData> duel = duelOf(UniqueTID);
    // Stops before any fee is charged or any match is started, since the fee, currency and scoring
    // settings all come from the cached duel.
    if (!duel) {
        Debug::LogError("The duel " + UniqueTID + " is not in the duel list");
        co_return;
    }
    // Joining through a video ad replaces the fee, so the balance is left alone and feeTaken is
    // not set.
    if (!duel->JoinWithVideoAD) {
        cache.UpdateUserMoney(duel->EntryFee, duel->Currency, false);
        feeTaken = true;
    }
    // The result panel later reads this id from the cached duel as its matchID, so it has to be
    // stored before the match starts.
    duel->LeaderBoardID = reply->LeaderBoardID();
    if (myPlayer) myPlayer->enableEntryFee(duel->EntryFee);
    if (opponentPlayer)
        opponentPlayer->SetPlayerDetails(opponent->PlayerName(), cache.tempDuelOpponentSprite, duel->EntryFee,
                                         -1, false);
    StartCoroutine(countFees());
    co_await engine::WaitForSeconds{findingOpponentTime};

    const Tolvyn::Common::CommonUserData& me = Tolvyn::Common::CommonUserData::Instance();
    Match match(UniqueTID, reply->LeaderBoardID(),
                duel->metadata.value_or(std::map<std::string, std::string>{}), duel->Category,
                duel->SortOrder, duel->ScoringMode, opponent->ReplayData(), std::nullopt, me.MyAvatarURL,
                me.userName, opponent->PlayerURL(), opponent->PlayerName(), nullptr,
                cache.tempDuelOpponentSprite);
    // Closing the screens ends this routine at its next wait; the match goes out first in line.
    showPanel(Panels::None, Panels::None, {});
    ArenaSDKEvent::Instance().FireOnPlayClick(Panels::DuelPanel, std::move(match));
}

engine::Routine MatchmakingPanel::countFees() {
    // A third of the pause that reveal() begins at about the same time, so the fees appear while
    // the opponent is still on display and before the match starts.
    co_await engine::WaitForSeconds{findingOpponentTime / 3};
    if (myPlayer) myPlayer->ShowEntryAmount();
    if (opponentPlayer) opponentPlayer->ShowEntryAmount();
}

void MatchmakingPanel::OnDisable() {
    if (opponentPlayer && opponentPlayer->profilePicture)
        opponentPlayer->profilePicture->gameObject()->SetActive(false);
}

void MatchmakingPanel::CancelSearchingOpponent() {
    Debug::Log("Cancel Search!!");
    showPanel(Panels::DuelPanel, Panels::None, {});
}

// ---- duel result -------------------------------------------------------------------------------

void DuelResultPanel::SetTournEyID(const PanelMetadata& metadata) {
    showWaiting("Waiting for result");
    TourneyID = valueOf(metadata, "tourneyid");
    if (std::shared_ptr<TournamnetData> duel = duelOf(TourneyID)) {
        matchID = duel->LeaderBoardID;
        setText(title, duel->TourneyName);
    }
    // Taking the run from the screen controller makes this panel its holder. Without a run the
    // method stops below and nothing is submitted.
    if (IPanelNavigation* screens = PanelNavigation::Get()) scoreData = screens->TakePendingScore();
    if (!scoreData) {
        Debug::LogError("The duel result screen was opened without a finished run");
        return;
    }
    if (myPlayer)
        myPlayer->SetPlayerDetails(Tolvyn::Common::CommonUserData::Instance().userName, PlayerPictureSprite(),
                                   -1, scoreData->Score, false);
    // Existing() is asked rather than Instance(), so a replay system is not created just to be
    // torn down.
    if (DuelReplaySystem* duelReplay = DuelReplaySystem::Existing()) duelReplay->DestroyDuelReplayWidget();
    engine::Ref<DuelResultPanel> self(this);
    (void)CommunicationController::Instance().SubmitDuelScore(
        matchID, scoreData->Score, scoreData->displayScore,
        [self](std::shared_ptr<IApiSubmitDuelScore> r) {
            if (!self) {
                payDuelPrize(*r);  // the screen went away meanwhile; the prize is still the player's
                return;
            }
            // Stored before the routine starts: if the panel is destroyed during the delay,
            // OnDestroy() finds the reply here and still pays the prize.
            self->reply = r;
            self->StartCoroutine(self->showResult(r));
        },
        showError, scoreData->replayData);
}

engine::Routine DuelResultPanel::showResult(std::shared_ptr<IApiSubmitDuelScore> r) {
    if (r->delayInResultDisplay() > 0) {
        const std::string me = myId();
        // During the delay the opponent's card gets the name and picture, but -1 in place of the
        // score, so the outcome is not given away before it is announced.
        for (const auto& record : r->LeaderRecords())
            if (record->PlayerId() != me && opponentPlayer)
                opponentPlayer->SetPlayerDetails(
                    record->Username(), UserDataContainer::Instance().tempDuelOpponentSprite, -1, -1, false);
        showWaiting("Waiting for opponent to finish");
        co_await engine::WaitForSeconds{static_cast<double>(r->delayInResultDisplay())};
    }
    // An empty text also hides the waiting dialog.
    showWaiting("");
    const std::string& result = r->result()->resultDisplay();
    // Stays null for an unrecognised result. The text colour is then left alone, and a banner that
    // is still empty keeps the result container hidden.
    const engine::Color* colour = nullptr;
    if (equalsIgnoringCase(result, "lose")) {
        banner = "YOU LOOSE";
        colour = &lostColour;
    } else if (equalsIgnoringCase(result, "won")) {
        banner = "YOU WIN";
        colour = &wonColour;
    } else if (equalsIgnoringCase(result, "draw")) {
        banner = "DRAW";
        colour = &drawColour;
    }
    setText(resultText, banner);
    if (resultText && colour) resultText->setColor(*colour);
    if (resultContainer) resultContainer->SetActive(!banner.empty());
    // Paid before the wait on the cards below, so the balance does not depend on the cards ever
    // finishing.
    payPrize();
    fillCards(*r, equalsIgnoringCase(result, "lose"));
    // A reply without the opponent's record leaves that card as it is; the scores show anyway.
    const bool opponentListed = hasOpponent(*r);
    // Scores are held back until the cards report themselves filled. A card that is absent, or an
    // opponent without a record, counts as ready; otherwise the wait would not end.
    co_await engine::WaitUntil{[this, opponentListed] {
        return (!myPlayer || myPlayer->informationFilled) &&
               (!opponentListed || !opponentPlayer || opponentPlayer->informationFilled);
    }};
    if (myPlayer) myPlayer->ShowScore();
    if (opponentPlayer && opponentListed) opponentPlayer->ShowScore();
}

void DuelResultPanel::fillCards(const IApiSubmitDuelScore& r, bool lose) {
    const std::string me = myId();
    // Also true for a draw, because prizeIsDue accepts both results.
    const bool won = prizeIsDue(r) && !lose;
    const bool draw = equalsIgnoringCase(r.result()->resultDisplay(), "draw");
    // With a prize of 100, a win puts 100 on the player's card and 0 on the opponent's, and a draw
    // puts 100 on both. After a loss the player's card gets 0 and the opponent's gets the reward
    // of its own record, not this value.
    const long long prize = r.result()->rewardList()->Virtual()->Value();
    UserDataContainer& cache = UserDataContainer::Instance();
    for (const auto& record : r.LeaderRecords()) {
        if (record->PlayerId() == me) {
            if (!myPlayer) continue;
            myPlayer->SetPlayerDetails(record->Username(), PlayerPictureSprite(), -1, record->Score(), !lose);
            myPlayer->IncreaseRewards(won || draw ? prize : 0);
        } else {
            if (opponentPlayer) {
                opponentPlayer->SetPlayerDetails(record->Username(), cache.tempDuelOpponentSprite, -1,
                                                 record->Score(), lose);
                opponentPlayer->IncreaseRewards(lose   ? record->rewardList()->Virtual()->Value()
                                                : draw ? prize
                                                       : 0);
            }
            // The picture has served its purpose once the opponent's record is handled, so the
            // shared cache lets go of it even when there is no opponent card.
            cache.tempDuelOpponentSprite = nullptr;
        }
    }
}

void DuelResultPanel::showWaiting(const std::string& text) {
    waiting = text;
    setText(WaitingText, text);
    if (WaitingDialog) WaitingDialog->SetActive(!text.empty());
}

void DuelResultPanel::payPrize() {
    // Called from both showResult() and OnDestroy(). The flag makes the second call do nothing,
    // and it is set before the payment so that a call made from within the balance update could
    // not pay again.
    if (prizePaid || !reply || !prizeIsDue(*reply)) return;
    prizePaid = true;
    payDuelPrize(*reply);
}

void DuelResultPanel::OnDestroy() {
    // Covers a panel destroyed after the reply arrived but before the announcement. A reply that
    // arrives after destruction is paid by the submit callback instead.
    payPrize();
}

void DuelResultPanel::PlayAgainClick() {
    std::shared_ptr<TournamnetData> duel = duelOf(TourneyID);
    const UserDataContainer& cache = UserDataContainer::Instance();
    // A currency without a balance entry counts as 0. With a fee of 50, a balance of 50 is enough
    // and 49 leads to the no-money dialogue; a duel joined by video ad skips the comparison. A
    // duel no longer in the cache also ends at the dialogue.
    const std::int64_t* balance = duel ? cache.userMoney.find(duel->Currency) : nullptr;
    if (duel && (duel->JoinWithVideoAD || (balance ? *balance : 0) >= duel->EntryFee))
        showPanel(Panels::MatchMakingPanel, Panels::DuelPanel, {{"tourneyid", TourneyID}});
    else
        showPanel(Panels::DialoguePanel, Panels::TourneyPanel, {{"NoMoney", "NoMoney"}});
}

void DuelResultPanel::BackButtonClick() {
    showPanel(Panels::DuelPanel, Panels::None, {});
}

}  // namespace Tolvyn::Tourney::Connector
