/*
 * Turns actions and match types into text, reads actions back from text, and assembles a match
 * from the service's plain numbers and strings.
 */
#include "tournament/connector/Match.h"

namespace Tolvyn::Tourney::Connector {

namespace {
// Indexed by the enum's number, so the order must follow ActionRequiredFromUser; a new action also
// needs the bound 4 raised in both functions below.
const char* const kActionNames[] = {"AD_JOIN_TOURNEY", "AD_PLAY_TOURNEY", "AD_PLAY_DUEL",
                                    "PURCHASE_JOIN_TOURNEY", "NONE"};
}  // namespace

const char* ActionName(ActionRequiredFromUser a) {
    const int v = static_cast<int>(a);
    return v >= 0 && v <= 4 ? kActionNames[v] : "NONE";
}

// The comparison is case-sensitive. "AD_PLAY_DUEL" matches at i = 2; the text "NONE" is a valid
// name too and returns true.
bool ParseActionRequiredFromUser(const std::string& text, ActionRequiredFromUser& out) {
    for (int i = 0; i <= 4; ++i)
        if (text == kActionNames[i]) {
            out = static_cast<ActionRequiredFromUser>(i);
            return true;
        }
    return false;
}

std::string GetMatchTypeString(EMatchType type) {
    switch (type) {
        case EMatchType::EMatchTypeTourney:
            return "tournament";
        case EMatchType::EMatchTypeDuel:
            return "duel";
        case EMatchType::EMatchTypeFriendly:
            return "friendly";
        default:
            return "None";
    }
}

// The three numbers are cast unchecked: a category of 7 is stored as 7, and GetMatchTypeString
// then gives "None".
Match::Match(std::string tournamentId, std::string matchId, std::map<std::string, std::string> meta,
             int category, int sortOrder, int scoringMode, ReplayWire duelReplay,
             std::optional<std::vector<leaderBoardData>> leaderboard, std::string userImage,
             std::string userName, std::string opponentImage, std::string opponentName, SpriteRef userPicture,
             SpriteRef opponentPicture)
    : matchType(static_cast<EMatchType>(category)),
      tournamentID(std::move(tournamentId)),
      matchID(std::move(matchId)),
      metadata(std::move(meta)),
      SortOrder(static_cast<ESortOrder>(sortOrder)),
      ScoringMode(static_cast<EScoringMode>(scoringMode)),
      Leaderboard(std::move(leaderboard)),
      UserImage(std::move(userImage)),
      UserName(std::move(userName)),
      UserAvatarSprite(std::move(userPicture)),
      OpponentImage(std::move(opponentImage)),
      OpponentName(std::move(opponentName)),
      OpponentAvatarSprite(std::move(opponentPicture)),
      replayData(std::move(duelReplay)) {}

// Uses find because operator[] would insert the key and is not available on a const map. An absent
// key and an empty value look the same to the caller.
std::string Match::meta(const std::string& key) const {
    auto it = metadata.find(key);
    return it == metadata.end() ? std::string() : it->second;
}

}  // namespace Tolvyn::Tourney::Connector
