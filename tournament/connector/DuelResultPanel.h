#pragma once
// The duel result screen (resource "ResultPanel"): takes the finished duel run waiting in the
// screen controller, sends its score with the recording, waits the delay the service asks for,
// announces won, lost or draw and pays the prize of a win or a draw into the player's balance
// (which tells the game). A prize that is due is paid even when the screen goes away before
// its announcement.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/ScoreData.h"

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
    std::string WaitingText;
    /// "YOU WIN", "YOU LOOSE" or "DRAW" once announced.
    std::string resultText;
    bool prizePaid = false;

    void SetTournEyID(const PanelMetadata& metadata);
    void PlayAgainClick();
    void BackButtonClick();

    void OnDestroy() override;

private:
    engine::Routine showResult(std::shared_ptr<Tolvyn::Tourney::Data::IApiSubmitDuelScore> reply);
    /// Pays a won or drawn duel's prize once.
    void payPrize();
};

}  // namespace Tolvyn::Tourney::Connector
