#include "tournament/screens/ScreenPanels.h"

#include "tournament/connector/Match.h"

namespace Tolvyn::Tourney::UI {

void TourneyPanel::ShowTourneyItem(Panels prevPanelDet, Panels Currentpanel, const PanelMetadata& meta,
                                   bool ShowDialogue, bool ShowFriendlyCompleted) {
    prevPanel = prevPanelDet;
    openedAs = Currentpanel;
    metaData = meta;
    dialogueMode = ShowDialogue;
    InFriendlyCompleted = ShowFriendlyCompleted;
    auto it = meta.find("tourneyid");
    tourneyId = it == meta.end() ? std::string() : it->second;
}

void TourneyPanel::CheckForUnclaimedRewards() {
    unclaimedCheckRequested = true;
}

void DetailsPanelScript::SetTourneyId(const std::string& id, Panels prev, bool friendlyCompletedFlag) {
    TourneyId = id;
    prevPanel = prev;
    friendlyCompleted = friendlyCompletedFlag;
}

}  // namespace Tolvyn::Tourney::UI
