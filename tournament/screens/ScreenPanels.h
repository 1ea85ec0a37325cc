#pragma once
// The tournament screens the screen controller builds, as far as the controller hands them
// over: each keeps what it was opened with. Their content (lists, cards, dialogues) is built on
// these by the screens themselves.

#include <string>

#include "platform/core/Component.h"
#include "tournament/connector/Panels.h"
#include "tournament/screens/DetailsPanelScript.h"
#include "tournament/screens/RewardScreens.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::PanelMetadata;
using Tolvyn::Tourney::Connector::Panels;

/// The stand-alone leaderboard screen (no resource: showing LeaderBoardPanel builds nothing).
class LeaderBoardPanel : public engine::Component {};

}  // namespace Tolvyn::Tourney::UI
