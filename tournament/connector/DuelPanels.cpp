#include "tournament/connector/DuelResultPanel.h"
#include "tournament/connector/IPanelNavigation.h"
#include "tournament/connector/MatchmakingPanel.h"

namespace Tolvyn::Tourney::Connector {

namespace {
std::string valueOf(const PanelMetadata& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}
}  // namespace

void MatchmakingPanel::SetData(const PanelMetadata& metadata) {
    metaData = metadata;
    UniqueTID = valueOf(metadata, "tourneyid");
}

void DuelResultPanel::SetTournEyID(const PanelMetadata& metadata) {
    TourneyID = valueOf(metadata, "tourneyid");
    if (IPanelNavigation* screens = PanelNavigation::Get()) scoreData = screens->TakePendingScore();
}

}  // namespace Tolvyn::Tourney::Connector
