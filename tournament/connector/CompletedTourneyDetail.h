#pragma once
// One finished tournament: the player's result in it and its reward.

#include <string>

#include "tournament/connector/TournamnetData.h"

namespace Tolvyn::Tourney::Data {
class IAPICompletedTourney;
}

namespace Tolvyn::Tourney::Connector {

class CompletedTourneyDetail {
public:
    std::string Tourneyid;
    int MyRank = 0;
    int JoinedPlayer = 0;
    int Score = 0;
    int SubScore = 0;
    std::string LeaderBoardID;
    std::string TourneyName;
    /// The virtual reward: value and currency key.
    int RewardAmnt = 0;
    std::string RewardCurrency;
    /// The in-game reward: value and key.
    int IngameItemCount = 0;
    std::string IngameItemType;
    bool IsClaimed = false;
    std::string EndTime;
    ::Tolvyn::Tourney::Connector::RewardList RewardList;

    CompletedTourneyDetail() = default;
    explicit CompletedTourneyDetail(const Tolvyn::Tourney::Data::IAPICompletedTourney& wire);
};

}  // namespace Tolvyn::Tourney::Connector
