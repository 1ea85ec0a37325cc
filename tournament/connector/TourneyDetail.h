#pragma once
// A live tournament as the lobby shows it: its data and, when the player has joined, the
// player's state in it.

#include <memory>

#include "tournament/connector/JoinedTourneyDetail.h"
#include "tournament/connector/TournamnetData.h"

namespace Tolvyn::Tourney::Connector {

class TourneyDetail {
public:
    std::shared_ptr<TournamnetData> _tournament;
    /// Null when not joined.
    std::shared_ptr<JoinedTourneyDetail> _joinedTourneyData;
    bool isJoined = false;

    TourneyDetail() = default;
    TourneyDetail(std::shared_ptr<TournamnetData> tournament, std::shared_ptr<JoinedTourneyDetail> joined,
                  bool joinedFlag)
        : _tournament(std::move(tournament)), _joinedTourneyData(std::move(joined)), isJoined(joinedFlag) {}
};

}  // namespace Tolvyn::Tourney::Connector
