/*
 * Flattens a finished tournament's wire record into plain fields in one constructor. RewardInfo
 * with its Virtual and InGame parts, and RewardList, are dereferenced without a check, so the
 * record must carry each of them before it is passed in.
 */
#include "tournament/connector/CompletedTourneyDetail.h"

#include "tournament/client/TourneyRecords.h"

namespace Tolvyn::Tourney::Connector {

CompletedTourneyDetail::CompletedTourneyDetail(const Tolvyn::Tourney::Data::IAPICompletedTourney& w)
    : Tourneyid(w.TourneyID()),
      MyRank(w.Rank()),
      JoinedPlayer(w.JoinedPlayer()),
      Score(w.Score()),
      SubScore(w.SubScore()),
      LeaderBoardID(w.LeaderBoardID()),
      TourneyName(w.TourneyName()),
      RewardAmnt(w.RewardInfo()->Virtual()->Value()),
      RewardCurrency(w.RewardInfo()->Virtual()->Key()),
      IngameItemCount(w.RewardInfo()->InGame()->Value()),
      IngameItemType(w.RewardInfo()->InGame()->Key()),
      IsClaimed(w.isClaimed()),
      EndTime(w.EndTime()),
      RewardList(*w.RewardList()) {}

}  // namespace Tolvyn::Tourney::Connector
