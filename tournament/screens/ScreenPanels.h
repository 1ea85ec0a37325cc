#pragma once
// The tournament screens the screen controller builds, as far as the controller hands them
// over: each keeps what it was opened with. Their content (lists, cards, dialogues) is built on
// these by the screens themselves.

#include <string>

#include "platform/core/Component.h"
#include "tournament/connector/Panels.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::PanelMetadata;
using Tolvyn::Tourney::Connector::Panels;

/// The lobby (resource "TourneyPanel"): tabs of tournaments, duels and friendly tournaments, and
/// in dialogue mode the host of the stand-alone dialogue.
class TourneyPanel : public engine::Component {
public:
    static constexpr const char* kResource = "TourneyPanel";

    /// The tab shown: TourneyPanel, DuelPanel or FriendlyPanel (None until a tab is shown).
    Panels CurrentPanelEnable = Panels::None;
    Panels prevPanel = Panels::None;
    /// The panel the lobby was opened as (a tab, CompletedPanel or DialoguePanel).
    Panels openedAs = Panels::None;
    PanelMetadata metaData;
    bool dialogueMode = false;
    bool InFriendlyCompleted = false;
    /// The tournament whose pending action must be resumed ("tourneyid" of the metadata).
    std::string tourneyId;
    /// Asked to look for unclaimed rewards after opening.
    bool unclaimedCheckRequested = false;

    void ShowTourneyItem(Panels prevPanelDet, Panels Currentpanel, const PanelMetadata& metaData,
                         bool ShowDialogue, bool ShowFriendlyCompleted);
    void CheckForUnclaimedRewards();
};

/// The tournament details screen (resource "DetailsScreen").
class DetailsPanelScript : public engine::Component {
public:
    static constexpr const char* kResource = "DetailsScreen";
    std::string TourneyId;
    Panels prevPanel = Panels::None;
    bool friendlyCompleted = false;
    void SetTourneyId(const std::string& id, Panels prev, bool friendlyCompletedFlag);
};

/// The completed-tournaments screen.
class CompletedTourney : public engine::Component {};

/// The stand-alone leaderboard screen (no resource: showing LeaderBoardPanel builds nothing).
class LeaderBoardPanel : public engine::Component {};

}  // namespace Tolvyn::Tourney::UI
