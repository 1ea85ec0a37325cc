#pragma once
// The live in-race leaderboard: the records the service sent when the attempt started plus the
// player's own entry, which moves up and down as the game reports the running score. This class
// keeps the entries, their order and ranks and the one-line text; the overlay that shows them is
// built from the resource "TolvynInGameCanvas" (or "TolvynInGameCanvas_Landscape") when that
// resource is registered: by default a canvas holding the board resource of the orientation,
// whose full list takes its rows from the row resource. The rows are a pool: made once, when the
// board starts, and refilled on every update. One shared instance; game thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SingletonHolder.h"
#include "tournament/connector/Match.h"
#include "tournament/connector/leaderBoardData.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace Tolvyn::Tourney::Connector {

/// One row of the live board: rank, name and score, on the player's or the normal background.
class RealtimeLBitem : public engine::Component {
public:
    int rank = 0;
    std::int64_t score = 0;
    std::string playerId;
    engine::Ref<engine::Text> rankText, username, scoreText;
    engine::Ref<engine::Image> background;
    engine::Color normalBG{0.11f, 0.13f, 0.2f, 0.85f};
    engine::Color myPlayerBG{0.98f, 0.75f, 0.18f, 0.95f};

    void SetDetails(const std::string& _playerId, int _rank, const std::string& _username,
                    std::int64_t _score);
    void SetRank(int _rank);
    void IncreaseRank() { SetRank(rank + 1); }
    void DecreaseRank() { SetRank(rank - 1); }
};

class RealtimeLeaderboard : public engine::SingletonHolder<RealtimeLeaderboard> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Tourney.Connector.RealtimeLeaderboard";
    /// The board under the default overlay's canvas, by orientation, and one row of its full list.
    static constexpr const char* kBoardResource = "TolvynInGameCanvas/Board";
    static constexpr const char* kLandscapeBoardResource = "TolvynInGameCanvas_Landscape/Board";
    static constexpr const char* kRowResource = "TolvynInGameCanvas/Row";
    /// Rows shown when the game asks for no number.
    static constexpr int kDefaultShownRows = 4;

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

    // The overlay (found in the resource by its layout: the first child's first child is the
    // panel, whose child 0 is the full list and child 1 the one-line variant).
    engine::Ref<engine::CanvasGroup> lbObject;
    engine::Ref<engine::RectTransform> lbRect;
    engine::Ref<engine::GameObject> fullLb, onlyTextLb;
    engine::Ref<engine::Text> onlyTexttext;
    /// The rows of the full list, top to bottom.
    std::vector<engine::Ref<RealtimeLBitem>> rows;
    /// Height of one row including its gap.
    float rowHeight = 76;
    /// Layout units a moved row travels per second back to its place.
    float rankChangeAnimRate = 380;
    /// The player's row is drawn this far from its place (moving to 0 after a rank change).
    float playerRowOffset = 0;
    /// The first entry shown in the window.
    int firstShownRow = 0;
    float lbShowTime = 3;
    float timer = 0;
    float fadeSpeed = 15;
    float tweenSpeed = 10;
    float xOffset = 550;
    engine::Vector2 targetPos{0, 0}, orgPos{0, 0}, hidePos{0, 0};
    float targetAlpha = 1;
    bool IsLeaderboardShown = false;

    /// The first entry the window shows so that the player has as many rows above as fit,
    /// except near the end of the list, where the last rows are shown.
    static int FirstShownRow(int playerIndex, int rowCount, int shown);
    /// Shows (true) or hides (false) the disappearing board.
    void ShowRealtimeLB(bool value);
    void Update() override;

    void InitializeRealtimeLeaderboard(const std::vector<leaderBoardData>& data, bool scrollable,
                                       int NoOfRecordsToShow, bool disappearingLB, bool fullLeaderboard,
                                       ESortOrder tourneySortOrder);
    /// The player's running score; needs an initialised board.
    void UpdatePlayerScore(long long _score);
    void DisableRealtimeLbGameobject();
    bool initialized() const { return initialized_; }

    /// Registers the default overlays (a canvas with the board resource) for both orientations
    /// where none is registered.
    static void RegisterDefaultResources();

private:
    void sortEntries();
    void showRank();
    void takeOverlay();
    void fillRows();
    /// Adds rows from the row resource to the full list until it has `wanted`.
    void growRows(int wanted);
    void placeRows();
    void startShownPhase();
    bool initialized_ = false;
};

}  // namespace Tolvyn::Tourney::Connector
