#pragma once
// The live in-race leaderboard: the records the service sent when the attempt started plus the
// player's own entry, which moves up and down as the game reports the running score. This class
// keeps the entries, their order and ranks and the one-line text; the overlay that shows them is
// built from the resource "TolvynInGameCanvas" (or "TolvynInGameCanvas_Landscape") when that
// resource is registered. One shared instance; game thread only.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/SingletonHolder.h"
#include "tournament/connector/Match.h"
#include "tournament/connector/leaderBoardData.h"

namespace engine {
class GameObject;
}

namespace Tolvyn::Tourney::Connector {

class RealtimeLeaderboard : public engine::SingletonHolder<RealtimeLeaderboard> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Tourney.Connector.RealtimeLeaderboard";

    engine::Ref<engine::GameObject> InGameTolvynCanvas;
    std::vector<leaderBoardData> leaderboardDataList;
    bool highScoreIsTopRank = true;
    int myPlayerIndex = -1;
    bool scrollable = false;
    int NoOfRecordsToShow = 0;
    bool disapperaingLB = false;
    bool fullLeaderboard = true;
    /// "YOU HAVE REACHED RANK " + the player's rank.
    std::string onlyTextLbText;

    void InitializeRealtimeLeaderboard(const std::vector<leaderBoardData>& data, bool scrollable,
                                       int NoOfRecordsToShow, bool disappearingLB, bool fullLeaderboard,
                                       ESortOrder tourneySortOrder);
    /// The player's running score; needs an initialised board.
    void UpdatePlayerScore(long long _score);
    void DisableRealtimeLbGameobject();
    bool initialized() const { return initialized_; }

private:
    void sortEntries();
    void showRank();
    bool initialized_ = false;
};

}  // namespace Tolvyn::Tourney::Connector
