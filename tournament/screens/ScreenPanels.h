#pragma once
// The tournament screens the screen controller builds, as far as the controller hands them
// over: each keeps what it was opened with. Their content (lists, cards, dialogues) is built on
// these by the screens themselves.

#include <string>

#include "platform/core/Component.h"
#include "tournament/connector/Panels.h"
#include "tournament/screens/RewardScreens.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::PanelMetadata;
using Tolvyn::Tourney::Connector::Panels;

/// The tournament details screen (resource "DetailsScreen").
class DetailsPanelScript : public engine::Component {
public:
    static constexpr const char* kResource = "DetailsScreen";
    std::string TourneyId;
    Panels prevPanel = Panels::None;
    bool friendlyCompleted = false;
    void SetTourneyId(const std::string& id, Panels prev, bool friendlyCompletedFlag);
};

/// The stand-alone leaderboard screen (no resource: showing LeaderBoardPanel builds nothing).
class LeaderBoardPanel : public engine::Component {};

}  // namespace Tolvyn::Tourney::UI
