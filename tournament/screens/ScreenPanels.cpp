#include "tournament/screens/ScreenPanels.h"

namespace Tolvyn::Tourney::UI {

void DetailsPanelScript::SetTourneyId(const std::string& id, Panels prev, bool friendlyCompletedFlag) {
    TourneyId = id;
    prevPanel = prev;
    friendlyCompleted = friendlyCompletedFlag;
}

}  // namespace Tolvyn::Tourney::UI
