// Duels through the client: the first player meets the generated reference run, later players
// meet the recorded runs of earlier ones, with the result, the prize and the delay.

#include "EndToEndFixture.h"

namespace e2e {
namespace {

using namespace Tolvyn::Tourney::Data;
using nlohmann::ordered_json;

// A run as the game's recorder writes it: start and end samples, time keys in milliseconds.
ordered_json replayOf(int score, int durationMs) {
    ordered_json r;
    r["game_data"] = ordered_json{{"game_type", "timedrace"}};
    r["time_type"] = true;
    r["interval_data"] =
        ordered_json::array({ordered_json{{"i", "0"}, {"d", nullptr}},
                             ordered_json{{"i", std::to_string(durationMs / 2)}, {"d", "1"}},
                             ordered_json{{"i", std::to_string(durationMs)}, {"d", std::to_string(score)}}});
    return r;
}

class DuelTest : public EndToEndFixture {
protected:
    std::string rallyDuelId(const Player& p) {
        auto list = ok(client->GetTourneyList(p.token, std::string("3")));
        if (!list) return "";
        for (const auto& d : list->Duels())
            if (d->TourneyName() == "Rally Duel") {
                EXPECT_EQ(d->Category(), 2);
                EXPECT_EQ(d->SortOrder(), 1);
                return d->Tourneyid();
            }
        ADD_FAILURE() << "no Rally Duel in the list";
        return "";
    }
};

TEST_F(DuelTest, LaterPlayersMeetTheRecordedRunsOfEarlierOnes) {
    Player a = signIn("duel-a", "Alice");
    Player b = signIn("duel-b", "Bruno");
    Player c = signIn("duel-c", "Chen");
    const std::string duel = rallyDuelId(a);
    ASSERT_FALSE(duel.empty());

    // A, first of all: the duel's reference run (95 s, lower time wins).
    auto ja = ok(client->JoinDuel(a.token, duel));
    ASSERT_TRUE(ja);
    ASSERT_FALSE(ja->LeaderBoardID().empty());
    auto ref = ja->OpponenetData();
    EXPECT_EQ(ref->PlayerId(), "0");
    EXPECT_EQ(ref->PlayerName(), "Rival");
    EXPECT_NE(ref->Metadata().find("RaceDuel"), std::string::npos) << ref->Metadata();
    EXPECT_TRUE(ref->ReplayData()->TimeInMilliseconds());
    ASSERT_FALSE(ref->ReplayData()->IntervalData().empty());
    EXPECT_EQ(ref->ReplayData()->IntervalData().back()->interval(), "95000");

    auto ra = ok(client->SubmitDuelScore(a.token, ja->LeaderBoardID(), 90, "01:30", replayOf(90, 90000)));
    ASSERT_TRUE(ra);
    EXPECT_EQ(ra->result()->resultDisplay(), "won");
    EXPECT_EQ(ra->result()->Rank(), 1);
    EXPECT_EQ(ra->result()->rewardList()->Virtual()->Key(), "key_gems");
    EXPECT_EQ(ra->result()->rewardList()->Virtual()->Value(), 90);
    EXPECT_EQ(ra->result()->replayData()->interval(), "95000");
    EXPECT_EQ(ra->delayInResultDisplay(), 5) << "the reference run lasts 5 s longer";
    EXPECT_EQ(ra->LeaderRecords().size(), 2u);
    auto again =
        serviceError(client->SubmitDuelScore(a.token, ja->LeaderBoardID(), 80, "01:20", replayOf(80, 80000)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ErrorCode, 409);

    // B meets A's recorded run, replay and all, and loses with 100 s.
    auto jb = ok(client->JoinDuel(b.token, duel));
    ASSERT_TRUE(jb);
    EXPECT_NE(jb->LeaderBoardID(), ja->LeaderBoardID());
    auto opp = jb->OpponenetData();
    EXPECT_EQ(opp->PlayerId(), a.id);
    EXPECT_EQ(opp->PlayerName(), "Alice");
    EXPECT_EQ(opp->ReplayData()->GameData().at("game_type"), "timedrace");
    ASSERT_EQ(opp->ReplayData()->IntervalData().size(), 3u);
    EXPECT_EQ(opp->ReplayData()->IntervalData()[0]->data(), "");
    EXPECT_EQ(opp->ReplayData()->IntervalData()[1]->interval(), "45000");
    EXPECT_EQ(opp->ReplayData()->IntervalData()[2]->data(), "90");
    auto foreign = serviceError(client->SubmitDuelScore(a.token, jb->LeaderBoardID(), 1, "1", std::nullopt));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->ErrorCode, 403);
    auto rb = ok(client->SubmitDuelScore(b.token, jb->LeaderBoardID(), 100, "01:40", replayOf(100, 100000)));
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->result()->resultDisplay(), "lose");
    EXPECT_EQ(rb->result()->Rank(), 2);
    EXPECT_EQ(rb->result()->rewardList()->Virtual()->Value(), 0);
    EXPECT_EQ(rb->delayInResultDisplay(), 0);

    // C: A (90) and B (100) are equally near the reference 95; the newer run, B's, is met. A draw pays.
    auto jc = ok(client->JoinDuel(c.token, duel));
    ASSERT_TRUE(jc);
    EXPECT_EQ(jc->OpponenetData()->PlayerId(), b.id);
    auto rc = ok(client->SubmitDuelScore(c.token, jc->LeaderBoardID(), 100, "01:40", replayOf(100, 100000)));
    ASSERT_TRUE(rc);
    EXPECT_EQ(rc->result()->resultDisplay(), "draw");
    EXPECT_EQ(rc->result()->rewardList()->Virtual()->Value(), 90);

    // The duel match's leaderboard and the completed duels, already paid.
    auto lb = ok(client->getLeaderBoard(b.token, jb->LeaderBoardID()));
    ASSERT_TRUE(lb);
    ASSERT_EQ(lb->LeaderRecords().size(), 2u);  // the player's own record, then the opponent's
    EXPECT_EQ(lb->LeaderRecords()[0]->PlayerId(), b.id);
    EXPECT_EQ(lb->LeaderRecords()[0]->Score(), 100);
    EXPECT_EQ(lb->LeaderRecords()[0]->Rank(), 2);
    EXPECT_EQ(lb->LeaderRecords()[1]->PlayerId(), a.id);
    EXPECT_EQ(lb->LeaderRecords()[1]->Score(), 90);
    EXPECT_EQ(lb->LeaderRecords()[1]->Rank(), 1);
    auto done = ok(client->getCompletedTourneyData(a.token, "2"));
    ASSERT_TRUE(done);
    ASSERT_EQ(done->CompTournaments().size(), 1u);
    EXPECT_EQ(done->CompTournaments()[0]->LeaderBoardID(), ja->LeaderBoardID());
    EXPECT_EQ(done->CompTournaments()[0]->RewardAmnt(), 90);
    EXPECT_TRUE(done->CompTournaments()[0]->isClaimed());
}

}  // namespace
}  // namespace e2e
