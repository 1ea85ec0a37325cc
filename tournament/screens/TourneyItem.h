#pragma once
// One row of the lobby's live list: a scheduled tournament, a duel or a friendly tournament, with
// the one button through which the player joins and plays. The button decides from the
// tournament's flags and the player's joined record whether it joins (paying the fee from the
// balance), plays a free attempt, asks for an advert, or refuses; a play hands the match to the
// game through the facade.
//
// Built-in layout: Row<i>/{Name, Info, Play}; "Info" reads the fee, the first prize and the
// attempts.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/leaderBoardData.h"
#include "tournament/screens/ListViews.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
namespace Tolvyn::Tourney::Connector {
class TournamnetData;
class TourneyDetail;
}  // namespace Tolvyn::Tourney::Connector
namespace Tolvyn::Tourney::Data {
class IApiPlayTourney;
class IApiPlayFriendlyTourney;
}  // namespace Tolvyn::Tourney::Data

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::Panels;
class TourneyPanel;

/// Closes the tournament screens and hands the match of a play reply to the game.
void StartMatch(const Tolvyn::Tourney::Connector::TournamnetData& t, const std::string& matchId,
                std::vector<Tolvyn::Tourney::Connector::leaderBoardData> board, Panels from);
/// The same for a tournament's play reply, counted on the cached entry first.
void StartTourneyMatch(const std::string& tourneyId, const Tolvyn::Tourney::Data::IApiPlayTourney& reply,
                       Panels from);
/// The same for a friendly play: counts the attempt on the cached entry first.
void StartFriendlyMatch(const std::string& tourneyId,
                        const Tolvyn::Tourney::Data::IApiPlayFriendlyTourney& reply);
/// Asks the service for a play of a tournament ("free" or "adv" attempt) with the screens' error
/// handling; the reply goes to `played`.
void RequestPlay(const std::string& tourneyId, const std::string& attemptType,
                 std::function<void(std::shared_ptr<Tolvyn::Tourney::Data::IApiPlayTourney>)> played);

class TourneyItem : public TourneyListViewItem {
public:
    engine::Ref<engine::Text> TourneyName;
    engine::Ref<engine::Text> Info;
    engine::Ref<engine::Button> PlayJoinBtn;
    engine::Ref<engine::Text> JoinBtnText;
    /// "ENDS IN : " + the time left, written when the card is filled.
    engine::Ref<engine::Text> EndTimeText;
    /// Opens the details screen (every card); shows the join code to share (friendly cards only).
    engine::Ref<engine::Button> MoreBtn, InviteBtn;
    engine::Ref<TourneyPanel> lobby;

    std::string UniqueTID;
    /// TourneyPanel for tournament cards, DuelPanel for duel cards, FriendlyPanel for friendly ones.
    Panels previousPanel = Panels::TourneyPanel;
    bool IsDuel = false;

    /// Fills a tournament card from the cache.
    void UpdateUI(const std::string& TourneyID);
    /// Fills a duel card.
    void FillUIElements(const Tolvyn::Tourney::Connector::TournamnetData& data);
    /// Fills a friendly card.
    void FillFriendly(const std::string& TourneyID);
    void OnPlayBtnClick();
    /// The details screen of the card's tournament, back to the card's tab.
    void OnMoreButtonClick();
    /// Friendly cards: the invite panel with the tournament's join code.
    void OnInviteBtnClicked();
    void OnPlayDuelClicked(bool isPostPurchase);
    void OnVideoWatched();
    void JoinAfterPurchase();
    void JoinAfterWatchAd();

private:
    std::shared_ptr<Tolvyn::Tourney::Connector::TourneyDetail> entry() const;
    void showJoinedStatus(const Tolvyn::Tourney::Connector::TourneyDetail& t);
    void join(bool usingAd);
    void play(const std::string& attemptType);
    void JoinedSucess(bool usingAd);
    void PlayedSuccess(const Tolvyn::Tourney::Data::IApiPlayTourney& reply);
};

}  // namespace Tolvyn::Tourney::UI
