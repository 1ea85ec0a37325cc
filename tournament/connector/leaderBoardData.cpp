/*
 * Builds leaderboard rows, either by copying a service record field by field or from a few values
 * supplied by the caller.
 */
#include "tournament/connector/leaderBoardData.h"

#include "tournament/client/TourneyRecords.h"

namespace Tolvyn::Tourney::Connector {

leaderBoardData::leaderBoardData(const Tolvyn::Tourney::Data::IApiLeaderRecord& r)
    : AttemptCount(r.AttemptCount()),
      PlayerId(r.PlayerId()),
      Rank(r.Rank()),
      Score(r.Score()),
      DisplayScore(r.DisplayScore()),
      Username(r.Username()),
      PlayerImageURL(r.AvatarUrl()) {}

// Fields not listed here keep the defaults given in the class, so AttemptCount stays 0.
leaderBoardData::leaderBoardData(std::string id, int rank, std::string username, int score)
    : PlayerId(std::move(id)), Rank(rank), Score(score), Username(std::move(username)) {}

}  // namespace Tolvyn::Tourney::Connector
