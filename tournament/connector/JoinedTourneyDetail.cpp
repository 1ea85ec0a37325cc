/*
 * Builds the player's state from a service record, from separate values, or from a leaderboard id
 * alone.
 */
#include "tournament/connector/JoinedTourneyDetail.h"

#include "tournament/client/TourneyRecords.h"

namespace Tolvyn::Tourney::Connector {

JoinedTourneyDetail::JoinedTourneyDetail(const Tolvyn::Tourney::Data::IApiJoinedTourneyDetail& w)
    : Tourneyid(w.Tourneyid()),
      MyRank(w.MyRank()),
      CurrentPlayers(w.CurrentPlayers()),
      Score(w.Score()),
      SubScore(w.SubScore()),
      CurrentAttempt(w.CurrentAttempt()),
      LeaderBoardID(w.LeaderBoardID()),
      JoinCode(w.JoinCode()) {}

// Takes no invitation code, so JoinCode stays empty; the constructor from the service record does
// fill it.
JoinedTourneyDetail::JoinedTourneyDetail(std::string tourneyId, int rank, int players, int score,
                                         int subScore, int attempt, std::string leaderboardId)
    : Tourneyid(std::move(tourneyId)),
      MyRank(rank),
      CurrentPlayers(players),
      Score(score),
      SubScore(subScore),
      CurrentAttempt(attempt),
      LeaderBoardID(std::move(leaderboardId)) {}

// Everything else keeps its default: the tournament id is empty and rank, players, scores and
// attempt are 0.
JoinedTourneyDetail::JoinedTourneyDetail(std::string leaderboardId)
    : LeaderBoardID(std::move(leaderboardId)) {}

}  // namespace Tolvyn::Tourney::Connector
