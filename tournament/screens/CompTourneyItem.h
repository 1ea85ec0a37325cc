#pragma once
// A card of the lobby's Past list (resource "CompTItem"): one completed tournament with the
// player's rank among the players, the score and the reward won.

#include <memory>

#include "platform/core/Object.h"
#include "tournament/screens/ListViews.h"

namespace engine {
class Text;
}

namespace Tolvyn::Tourney::Connector {
class CompletedTourneyDetail;
}

namespace Tolvyn::Tourney::UI {

class CompTourneyItem : public TourneyListViewItem {
public:
    engine::Ref<engine::Text> TourneyName, Rank, Score, Reward, Status;
    std::shared_ptr<Tolvyn::Tourney::Connector::CompletedTourneyDetail> data;
    bool isFriendly = false;
    /// Shows `data`.
    void UpdateUI();
};

}  // namespace Tolvyn::Tourney::UI
