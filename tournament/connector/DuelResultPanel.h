#pragma once
// The duel result screen (resource "ResultPanel"): takes the finished duel run waiting in the
// screen controller, sends its score with the recording, waits the delay the service asks for,
// announces won, lost or draw and pays the prize of a win or a draw into the player's balance
// (which tells the game). A prize that is due is paid even when the screen goes away before
// its announcement.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/PlayerDetailsContainer.h"
#include "tournament/connector/ScoreData.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
namespace Tolvyn::Tourney::Data {
class IApiSubmitDuelScore;
}

namespace Tolvyn::Tourney::Connector {

class DuelResultPanel : public engine::Component {
public:
    static constexpr const char* kResource = "ResultPanel";

    /// The duel id of the metadata.
    std::string TourneyID;
    /// The run to submit, taken from the screen controller.
    std::shared_ptr<ScoreData> scoreData;
    /// The duel's match (its leaderboard id from the join).
    std::string matchID;
    std::shared_ptr<Tolvyn::Tourney::Data::IApiSubmitDuelScore> reply;
    /// "Waiting for result", "Waiting for opponent to finish", then empty.
    std::string waiting;
    /// "YOU WIN", "YOU LOOSE" or "DRAW" once announced.
    std::string banner;
    bool prizePaid = false;

    // References set by the screen resource (any may be absent).
    engine::Ref<engine::Text> title;
    engine::Ref<engine::GameObject> WaitingDialog;
    engine::Ref<engine::Text> WaitingText;
    engine::Ref<engine::GameObject> resultContainer;
    engine::Ref<engine::Text> resultText;
    engine::Ref<PlayerDetailsContainer> myPlayer;
    engine::Ref<PlayerDetailsContainer> opponentPlayer;
    /// Duration of the prize's count onto the cards.
    float rewardChangeDuration = 1;
    /// The banner's colour for each result.
    engine::Color wonColour{0.231f, 0.820f, 0.435f, 1};  // #3BD16F
    engine::Color lostColour{1.0f, 0.302f, 0.369f, 1};   // #FF4D5E
    engine::Color drawColour{1.0f, 0.706f, 0.0f, 1};     // #FFB400

    void SetTournEyID(const PanelMetadata& metadata);
    void PlayAgainClick();
    void BackButtonClick();

    void OnDestroy() override;

private:
    void showWaiting(const std::string& text);
    engine::Routine showResult(std::shared_ptr<Tolvyn::Tourney::Data::IApiSubmitDuelScore> reply);
    /// Pays a won or drawn duel's prize once.
    void payPrize();
    /// Fills both cards from the reply's leaderboard records and counts the prize onto them.
    void fillCards(const Tolvyn::Tourney::Data::IApiSubmitDuelScore& reply, bool lose);
};

}  // namespace Tolvyn::Tourney::Connector
