#pragma once
// The duel matchmaking screen (resource "MatchmakingPanel"): joins the duel, lets the search run
// for at least findingOpponentTime seconds, then takes the entry fee (unless the duel is joined
// by advert), stores the duel's leaderboard id, waits findingOpponentTime once more, closes the
// screens and hands the match (with the opponent's recorded run) to the game.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/PlayerDetailsContainer.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
namespace Tolvyn::Tourney::Data {
class IAPIJoinDuel;
}

namespace Tolvyn::Tourney::Connector {

class MatchmakingPanel : public engine::Component {
public:
    static constexpr const char* kResource = "MatchmakingPanel";

    /// The duel (tournament) id of the metadata.
    std::string UniqueTID;
    PanelMetadata metaData;
    float findingOpponentTime = 5;
    bool OpponentRcvd = false;
    bool ShowOpponent = false;
    /// The join reply, once it came.
    std::shared_ptr<Tolvyn::Tourney::Data::IAPIJoinDuel> joinReply;
    /// The entry fee has been taken.
    bool feeTaken = false;

    // References set by the screen resource (any may be absent).
    engine::Ref<engine::Text> opponentFindingText;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> coins;
    engine::Ref<engine::Text> opponentName;
    /// Shown while searching, hidden once the opponent is found.
    engine::Ref<engine::GameObject> cancelButton;
    engine::Ref<PlayerDetailsContainer> myPlayer;
    engine::Ref<PlayerDetailsContainer> opponentPlayer;
    /// Duration of the entry-fee count-down on the cards.
    float updateRewardDuration = 1;
    /// Longest wait for the opponent's picture; the match starts without it after that.
    float opponentPictureTimeout = 5;

    void SetData(const PanelMetadata& metadata);
    void OpponentFound(const std::shared_ptr<Tolvyn::Tourney::Data::IAPIJoinDuel>& reply);
    /// Back to the duel list; a join already sent is not undone.
    void CancelSearchingOpponent();

    void OnDisable() override;

private:
    engine::Routine search();
    /// Both cards count their entry fee down a third of the way into the reveal.
    engine::Routine countFees();
    engine::Routine reveal(std::shared_ptr<Tolvyn::Tourney::Data::IAPIJoinDuel> reply);
};

}  // namespace Tolvyn::Tourney::Connector
