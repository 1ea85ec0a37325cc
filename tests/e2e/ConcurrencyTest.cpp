// Many players' requests in flight at once from one game thread: every score is counted.

#include <vector>

#include "EndToEndFixture.h"

namespace e2e {
namespace {

using namespace Tolvyn::Tourney::Data;

class ConcurrencyTest : public EndToEndFixture {};

// Sends each stage for all players before reading its replies, and confirms a stage in full before
// the next begins: join, play, submit. A lost update under load would show as a missing row or a
// wrong rank at the end.
TEST_F(ConcurrencyTest, FiftyPlayersSubmittingAtTheSameMomentAreAllCounted) {
    constexpr int kPlayers = 50;
    std::vector<Player> players;
    for (int k = 0; k < kPlayers; ++k)
        players.push_back(signIn("crowd-" + std::to_string(k), "P" + std::to_string(k)));
    auto t = findTournament(players[0], templateName(2, 0));
    ASSERT_TRUE(t);
    const std::string tid = t->TourneyDetail()->Tourneyid();

    std::vector<Tolvyn::Tourney::Server::Result<IAPIJoinTourney>> joins;
    for (const auto& p : players) joins.push_back(client->JoinTournament(p.token, tid));
    std::string lb;
    for (const auto& j : joins) {
        auto r = ok(j);
        ASSERT_TRUE(r);
        // Keeps the id from the last reply. The final board must hold all 50 players, which also
        // proves that they were placed together.
        lb = r->LeaderBoardID();
    }
    std::vector<Tolvyn::Tourney::Server::Result<IApiPlayTourney>> plays;
    for (const auto& p : players) plays.push_back(client->PlayTourney(p.token, tid, "free"));
    for (const auto& pl : plays) ASSERT_TRUE(ok(pl));

    // All submissions leave before any reply is read.
    std::vector<Tolvyn::Tourney::Server::Result<IApiSubmitScore>> submits;
    // Scores are distinct, 1000 to 1049, so no tie can blur the ranking.
    for (int k = 0; k < kPlayers; ++k)
        submits.push_back(
            client->SubmitScore(players[k].token, lb, 1000 + k, std::to_string(1000 + k), std::nullopt));
    for (const auto& s : submits) {
        auto r = ok(s);
        ASSERT_TRUE(r);
        // All players joined before the first submission, so even the earliest reply must count
        // 50.
        EXPECT_EQ(r->CurrentPlayer(), kPlayers);
    }
    auto board = ok(client->getLeaderBoard(players[0].token, lb));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->LeaderRecords().size(), static_cast<size_t>(kPlayers));
    for (int row = 0; row < kPlayers; ++row) {
        EXPECT_EQ(board->LeaderRecords()[row]->Rank(), row + 1);
        // The highest score comes first: row 0 holds 1049 and row 49 holds 1000.
        EXPECT_EQ(board->LeaderRecords()[row]->Score(), 1000 + kPlayers - 1 - row);
    }
}

}  // namespace
}  // namespace e2e
