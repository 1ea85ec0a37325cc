#pragma once
// Identifiers of the tournament screens and the metadata a screen is opened with. The value of a
// panel travels in arguments and is remembered by the facade as the screen to come back to.

#include <map>
#include <string>

namespace Tolvyn::Tourney::Connector {

enum class Panels {
    TourneyPanel = 0,
    DuelPanel = 1,
    FriendlyPanel = 2,
    LeaderBoardPanel = 3,
    ResultPanel = 4,
    CompletedPanel = 5,
    MatchMakingPanel = 6,
    DuelResultPanel = 7,
    DetailsPanel = 8,
    DialoguePanel = 9,
    None = 10,
};

/// "TourneyPanel", ..., "None"; "None" for a value outside the list.
const char* PanelName(Panels p);

/// What a screen is opened with: text keys to text values ("action", "tourneyid", "lbid",
/// "Header", "DialogBody", "Btn1Name", ...).
using PanelMetadata = std::map<std::string, std::string>;

}  // namespace Tolvyn::Tourney::Connector
