#pragma once
// The player's state in one tournament: rank, players, best score, attempts used, the
// leaderboard of the attempts and, for a friendly tournament, its invitation code.

#include <string>

namespace Tolvyn::Tourney::Data {
class IApiJoinedTourneyDetail;
}

namespace Tolvyn::Tourney::Connector {

class JoinedTourneyDetail {
public:
    std::string Tourneyid;
    int MyRank = 0;
    int CurrentPlayers = 0;
    int Score = 0;
    int SubScore = 0;
    int CurrentAttempt = 0;
    std::string LeaderBoardID;
    std::string JoinCode;

    JoinedTourneyDetail() = default;
    explicit JoinedTourneyDetail(const Tolvyn::Tourney::Data::IApiJoinedTourneyDetail& wire);
    JoinedTourneyDetail(std::string tourneyId, int rank, int players, int score, int subScore, int attempt,
                        std::string leaderboardId);
    explicit JoinedTourneyDetail(std::string leaderboardId);
};

}  // namespace Tolvyn::Tourney::Connector
