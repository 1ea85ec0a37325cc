#pragma once
// The match handed to the game when a tournament, duel or friendly attempt is to be played, with
// its enumerations (their numbers come from the service), and the action the screens resume after
// an advert or a purchase.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tournament/connector/leaderBoardData.h"

namespace engine {
struct Sprite;
}
namespace Tolvyn::Tourney::Data {
class IAPIReplayData;
}

namespace Tolvyn::Tourney::Connector {

/// The tournament's category. A value from the service outside the list is kept as it came.
enum class EMatchType : int { EMatchTypeTourney = 1, EMatchTypeDuel = 2, EMatchTypeFriendly = 3, NONE = 4 };
enum class ESortOrder : int { ESortOrderDescending = 0, ESortOrderAscending = 1 };
enum class EScoringMode : int { EScoringModeBest = 1, EScoringModeIncremental = 2, EScoringModeLatest = 3 };

/// What the screens must resume after an advert or a purchase; its name travels as text in
/// panel metadata ("action").
enum class ActionRequiredFromUser {
    AD_JOIN_TOURNEY = 0,
    AD_PLAY_TOURNEY = 1,
    AD_PLAY_DUEL = 2,
    PURCHASE_JOIN_TOURNEY = 3,
    NONE = 4,
};

/// "AD_JOIN_TOURNEY", ..., "NONE" ("NONE" for a value outside the list).
const char* ActionName(ActionRequiredFromUser a);
/// The action with this exact name; false (out untouched) when the text names none.
bool ParseActionRequiredFromUser(const std::string& text, ActionRequiredFromUser& out);

/// "tournament", "duel", "friendly"; "None" for NONE and for any other value.
std::string GetMatchTypeString(EMatchType type);

using ReplayWire = std::shared_ptr<Tolvyn::Tourney::Data::IAPIReplayData>;
using SpriteRef = std::shared_ptr<engine::Sprite>;

class Match {
public:
    EMatchType matchType = EMatchType::NONE;
    std::string tournamentID;
    /// The leaderboard the run is scored on (play reply; for a duel, the join reply).
    std::string matchID;
    /// The tournament's metadata; "Race" names the level.
    std::map<std::string, std::string> metadata;
    ESortOrder SortOrder = ESortOrder::ESortOrderDescending;
    EScoringMode ScoringMode = EScoringMode::EScoringModeBest;
    /// Tournament and friendly: the play reply's records by ascending rank; duel: none.
    std::optional<std::vector<leaderBoardData>> Leaderboard;
    std::string UserImage;
    std::string UserName;
    SpriteRef UserAvatarSprite;
    std::string OpponentImage;
    std::string OpponentName;
    SpriteRef OpponentAvatarSprite;
    /// Duel: the opponent's recorded run; otherwise none.
    ReplayWire replayData;

    Match() = default;
    Match(std::string tournamentId, std::string matchId, std::map<std::string, std::string> metadata,
          int category, int sortOrder, int scoringMode, ReplayWire duelReplay,
          std::optional<std::vector<leaderBoardData>> leaderboard, std::string userImage,
          std::string userName, std::string opponentImage, std::string opponentName,
          SpriteRef userPicture = nullptr, SpriteRef opponentPicture = nullptr);

    std::string GetMatchTypeString() const { return Connector::GetMatchTypeString(matchType); }
    /// The metadata value under `key`, empty when absent.
    std::string meta(const std::string& key) const;
};

}  // namespace Tolvyn::Tourney::Connector
