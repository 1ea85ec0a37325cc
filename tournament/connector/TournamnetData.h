#pragma once
// One tournament or duel as the screens read it from the cache, with its reward tiers.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tolvyn::Tourney::Data {
class IApiTournamentData;
class IApiTournamentReward;
}  // namespace Tolvyn::Tourney::Data

namespace Tolvyn::Tourney::Connector {

/// One reward tier: the ranks it covers and its virtual and in-game rewards (key and value).
class RewardDistribution {
public:
    int Start_Rank = 0;
    int End_Rank = 0;
    std::string CurrencyType;
    int WinAmount = 0;
    std::string InGameType;
    int InGameAmount = 0;
};

class RewardList {
public:
    std::vector<RewardDistribution> RewardsDistribution;

    RewardList() = default;
    /// The service's tiers in the order it sent them.
    explicit RewardList(const Tolvyn::Tourney::Data::IApiTournamentReward& wire);
};

class TournamnetData {
public:
    std::string Tourneyid;
    std::string TourneyName;
    int MaxPlayers = 0;
    int EntryFee = 0;
    std::string Currency;
    std::string StartTime;
    std::string EndTime;
    std::string Status;
    int MaxEntry = 0;
    std::string Description;
    int CurrentPlayers = 0;
    /// 1 tournament, 2 duel, 3 friendly.
    int Category = 0;
    /// The entry is paid by watching an advert (entry type "adv", any letter case).
    bool JoinWithVideoAD = false;
    /// Extra attempts may be earned by an advert.
    bool PlayWithVideoAD = false;
    int SortOrder = 0;
    int ScoringMode = 0;
    /// Set for a duel by the matchmaking screen from the join reply; not in the list.
    std::string LeaderBoardID;
    /// The metadata text read as a JSON object; none when the text is empty (or not an object).
    std::optional<std::map<std::string, std::string>> metadata;
    ::Tolvyn::Tourney::Connector::RewardList RewardList;

    TournamnetData() = default;
    explicit TournamnetData(const Tolvyn::Tourney::Data::IApiTournamentData& wire);
};

/// A metadata text as a map: a JSON object whose texts are kept and whose numbers and true/false
/// are kept as their JSON text. None for an empty text; none (logged) for a text that is not a
/// JSON object or holds a list or an object.
std::optional<std::map<std::string, std::string>> ReadMetadataText(const std::string& text);

}  // namespace Tolvyn::Tourney::Connector
