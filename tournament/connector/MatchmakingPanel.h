#pragma once
// The duel matchmaking screen, built by the screen controller from the resource
// "MatchmakingPanel". It is handed the duel to join ("tourneyid") right after it is activated.

#include "platform/core/Component.h"
#include "tournament/connector/Panels.h"

namespace Tolvyn::Tourney::Connector {

class MatchmakingPanel : public engine::Component {
public:
    static constexpr const char* kResource = "MatchmakingPanel";

    /// The duel (tournament) id of the metadata.
    std::string UniqueTID;
    PanelMetadata metaData;

    void SetData(const PanelMetadata& metadata);
};

}  // namespace Tolvyn::Tourney::Connector
