// The service restarted in the middle of a tournament keeps sessions, scores, open attempts,
// recorded duel runs and claims; the client goes on talking to it as before.

#include "EndToEndFixture.h"

namespace e2e {
namespace {

using namespace Tolvyn::Tourney::Data;

class RestartTest : public EndToEndFixture {
protected:
    // Stops the service and starts a new one over the same database on the same port.
    void restart(std::int64_t now) {
        const int oldPort = port;
        stopService();
        ASSERT_NO_THROW(startService(oldPort, now));
        ASSERT_EQ(port, oldPort);
    }
};

TEST_F(RestartTest, ARestartInTheMiddleKeepsEverything) {
    Player a = signIn("rs-a", "Alice");
    Player b = signIn("rs-b", "Bruno");
    auto t = findTournament(a, templateName(1, 0));
    ASSERT_TRUE(t);
    const std::string tid = t->TourneyDetail()->Tourneyid();
    std::string lb;
    for (const Player* p : {&a, &b}) {
        auto j = ok(client->JoinTournament(p->token, tid));
        ASSERT_TRUE(j);
        lb = j->LeaderBoardID();
        ASSERT_TRUE(ok(client->PlayTourney(p->token, tid, "free")));
    }
    ASSERT_TRUE(ok(client->SubmitScore(a.token, lb, 30, "30", std::nullopt)));  // B's attempt stays open

    // A duel run recorded before the restart.
    auto list = ok(client->GetTourneyList(a.token, std::string("1")));
    ASSERT_TRUE(list);
    std::string duel;
    for (const auto& d : list->Duels())
        if (d->TourneyName() == "Drift Duel") duel = d->Tourneyid();
    ASSERT_FALSE(duel.empty());
    auto m = ok(client->JoinDuel(a.token, duel));
    ASSERT_TRUE(m);
    nlohmann::ordered_json replay = {
        {"game_data", {{"game_type", "timedrace"}}},
        {"time_type", true},
        {"interval_data",
         nlohmann::ordered_json::array({{{"i", "0"}, {"d", "0"}}, {{"i", "60000"}, {"d", "4100"}}})}};
    ASSERT_TRUE(ok(client->SubmitDuelScore(a.token, m->LeaderBoardID(), 4100, "4100", replay)));

    ASSERT_NO_FATAL_FAILURE(restart(kNoon + 600));

    // The same tokens work, the score and the open attempt are there.
    auto mine = findTournament(a, templateName(1, 0));
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->TourneyDetail()->Tourneyid(), tid);
    EXPECT_EQ(mine->JoinedData()->Score(), 30);
    EXPECT_EQ(mine->JoinedData()->MyRank(), 1);
    auto sb = ok(client->SubmitScore(b.token, lb, 45, "45", std::nullopt));
    ASSERT_TRUE(sb);
    EXPECT_EQ(sb->MyRank(), 1);
    EXPECT_EQ(sb->EntryCount(), 1);
    auto board = ok(client->getLeaderBoard(a.token, lb));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->LeaderRecords().size(), 2u);
    EXPECT_EQ(board->LeaderRecords()[0]->PlayerId(), b.id);
    EXPECT_EQ(board->LeaderRecords()[1]->PlayerId(), a.id);
    EXPECT_EQ(board->LeaderRecords()[1]->Score(), 30);

    // A new player meets the duel run recorded before the restart.
    Player c = signIn("rs-c", "Chen");
    auto mc = ok(client->JoinDuel(c.token, duel));
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->OpponenetData()->PlayerId(), a.id);
    ASSERT_EQ(mc->OpponenetData()->ReplayData()->IntervalData().size(), 2u);
    EXPECT_EQ(mc->OpponenetData()->ReplayData()->IntervalData()[1]->data(), "4100");

    // End, claim, restart again: the claim is kept and not paid twice.
    server->clock().advance(kPastDayEnd);
    auto claim = ok(client->GetClaimData(a.token, lb));
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->RewardInfo()->Virtual()->Value(), 50);
    ASSERT_NO_FATAL_FAILURE(restart(kNoon + kPastDayEnd + 60));
    auto twice = serviceError(client->GetClaimData(a.token, lb));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->ErrorCode, 409);
    auto done = ok(client->getCompletedTourneyData(b.token, "1"));
    ASSERT_TRUE(done);
    ASSERT_EQ(done->CompTournaments().size(), 1u);
    EXPECT_EQ(done->CompTournaments()[0]->Rank(), 1);
    EXPECT_FALSE(done->CompTournaments()[0]->isClaimed());
    auto account = ok(client->apiClient().GetAccountAsync(a.token));
    ASSERT_TRUE(account);
    auto wallet = nlohmann::json::parse(account->Wallet(), nullptr, false);
    EXPECT_EQ(wallet.value("key_gems", 0), 50 + 90) << account->Wallet() << " (claim and duel prize)";
}

}  // namespace
}  // namespace e2e
