/*
 * Turns a panel value into its name through a fixed table.
 */
#include "tournament/connector/Panels.h"

namespace Tolvyn::Tourney::Connector {

const char* PanelName(Panels p) {
    // The order must follow the enum's numbers: 6 gives "MatchMakingPanel".
    static const char* const names[] = {"TourneyPanel",
                                        "DuelPanel",
                                        "FriendlyPanel",
                                        "LeaderBoardPanel",
                                        "ResultPanel",
                                        "CompletedPanel",
                                        "MatchMakingPanel",
                                        "DuelResultPanel",
                                        "DetailsPanel",
                                        "DialoguePanel",
                                        "None"};
    const int v = static_cast<int>(p);
    // The bound 10 is the table's last index; a panel added after it needs a name above and a
    // higher bound here.
    return v >= 0 && v <= 10 ? names[v] : "None";
}

}  // namespace Tolvyn::Tourney::Connector
