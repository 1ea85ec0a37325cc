// A scheduled tournament from the list to the claimed reward, for every scoring operator with
// both sort orders, through the game's client against the real service.

#include <algorithm>
#include <map>
#include <set>

#include "EndToEndFixture.h"

namespace e2e {
namespace {

using namespace Tolvyn::Tourney::Data;

// Players A, B and C submit, in this order: A 30, B 20, C 5, A 10, C 35.
struct Case {
    // How several runs become one score: 1 keeps the best, 2 adds them up, 3 keeps the latest.
    int op;
    // Sort order: 0 puts the higher score first, 1 the lower.
    int so;
    // The score each player holds after the five runs. For operator 1 with order 0, A keeps 30 out
    // of 30 and 10, B has only 20, and C keeps 35 out of 5 and 35.
    int kept[3];  // A, B, C
    // Indexed by player, not by place: {2, 3, 1} means that A is second, B third and C first.
    int rank[3];
};
// The sums tie at 40: A gets there with 30 + 10 in the fourth run, C with 5 + 35 in the fifth. The
// earlier one ranks ahead in both sort orders, so with lower first the places are B, A, C.
const Case kCases[] = {
    {1, 0, {30, 20, 35}, {2, 3, 1}},                                   // best, higher is better
    {1, 1, {10, 20, 5}, {2, 3, 1}},                                    // best, lower is better
    {2, 0, {40, 20, 40}, {1, 3, 2}},                                   // sum: A reached 40 before C
    {2, 1, {40, 20, 40}, {2, 1, 3}}, {3, 0, {10, 20, 35}, {3, 2, 1}},  // latest
    {3, 1, {10, 20, 35}, {1, 2, 3}},
};
// player is an index into players. The order matters twice: A's second run comes before C's, which
// decides the tie between the sums, and the last run belongs to C, as the final checks in
// playRound() expect.
const struct {
    int player;
    int score;
} kRuns[] = {{0, 30}, {1, 20}, {2, 5}, {0, 10}, {2, 35}};

// The prizes the test templates give for places 1 to 3. Third place pays in another currency,
// which gives the claim test two currencies to deal with.
int rewardOf(int rank) {
    return rank == 1 ? 100 : rank == 2 ? 50 : 7;
}
const char* currencyOf(int rank) {
    return rank == 3 ? "key_stars" : "key_gems";
}

class TournamentFlowTest : public EndToEndFixture {
protected:
    // Ordered A, B, C, to match the arrays in Case and the indexes in kRuns.
    Player players[3];
    // Filled by playRound(), so a test has to call that before it looks up a leaderboard here.
    std::map<std::string, std::string> lbOf;  // template name -> leaderboard id

    // Signs in three players, joins each of them into every test tournament and plays kRuns.
    void playRound() {
        players[0] = signIn("user-a", "Alice");
        players[1] = signIn("user-b", "Bruno");
        players[2] = signIn("user-c", "Chen");
        ASSERT_FALSE(players[2].token.empty());
        ASSERT_NE(players[0].token, players[1].token);

        for (const Case& c : kCases) {
            const std::string name = templateName(c.op, c.so);
            SCOPED_TRACE(name);
            // Looked up before anyone joins, because the check for empty joined data below holds
            // only until then.
            auto listed = findTournament(players[0], name);
            ASSERT_TRUE(listed) << "not in the list";
            auto d = listed->TourneyDetail();
            EXPECT_EQ(d->Category(), 1);
            EXPECT_EQ(d->SortOrder(), c.so);
            EXPECT_EQ(d->ScoringMode(), c.op);
            EXPECT_EQ(d->EntryFee(), 10);
            EXPECT_EQ(d->Currency(), "key_gems");
            EXPECT_EQ(d->MaxEntry(), 3);
            EXPECT_EQ(d->StartTime(), "2026-03-10T00:00:00Z");
            EXPECT_EQ(d->EndTime(), "2026-03-11T00:00:00Z");
            // The metadata tells the two kinds apart: lower-is-better templates name RaceOne, the
            // others DriftOne.
            EXPECT_NE(d->MetaData().find(c.so == 1 ? "RaceOne" : "DriftOne"), std::string::npos)
                << d->MetaData();
            ASSERT_EQ(d->RewardList()->RewardsDistribution().size(), 3u);
            EXPECT_EQ(d->RewardList()->RewardsDistribution()[0]->VirtualRewards()->Value(), 100);
            EXPECT_EQ(d->RewardList()->RewardsDistribution()[2]->VirtualRewards()->Key(), "key_stars");
            EXPECT_TRUE(listed->JoinedData()->Tourneyid().empty()) << "not joined yet";

            const std::string tid = d->Tourneyid();
            for (int p = 0; p < 3; ++p) {
                auto j = ok(client->JoinTournament(players[p].token, tid));
                ASSERT_TRUE(j);
                EXPECT_EQ(j->TourneyId(), tid);
                // The count arrives as text and grows with each join: "1", "2", "3".
                EXPECT_EQ(j->TotalPlayer(), std::to_string(p + 1));
                ASSERT_FALSE(j->LeaderBoardID().empty());
                lbOf[name] = j->LeaderBoardID();
            }
            // Counts each player's runs in this tournament only; it starts again from zero for the
            // next case.
            int plays[3] = {0, 0, 0};
            std::shared_ptr<IApiSubmitScore> last;
            for (const auto& run : kRuns) {
                const Player& pl = players[run.player];
                // Each score needs an attempt opened first, so play and submit come in pairs.
                auto play = ok(client->PlayTourney(pl.token, tid, "free"));
                ASSERT_TRUE(play);
                ++plays[run.player];
                EXPECT_EQ(play->LeaderBoardID(), lbOf[name]);
                EXPECT_EQ(play->AttemptType(), "free");
                // For A's second run this expects "2", while the total stays at "3" free attempts.
                EXPECT_EQ(play->AttemptDone(), std::to_string(plays[run.player]));
                EXPECT_EQ(play->TotalAttempt(), "3");
                last = ok(client->SubmitScore(pl.token, lbOf[name], run.score, std::to_string(run.score),
                                              std::nullopt));
                ASSERT_TRUE(last);
                EXPECT_EQ(last->CurrentScore(), run.score);
                EXPECT_EQ(last->Operator(), c.op);
                EXPECT_EQ(last->LeaderBoardID(), lbOf[name]);
                // Counts the player's own submissions, not the whole board's: after the fifth run
                // C has 2.
                EXPECT_EQ(last->EntryCount(), plays[run.player]);
                // Already 3 on the first run, as it counts those who joined and not those who have
                // a score.
                EXPECT_EQ(last->CurrentPlayer(), 3);
            }
            // The last run was C's second one.
            EXPECT_EQ(last->BestScore(), c.kept[2]);
            // The best score in the reply is the kept value, whatever the operator. For a sum, C's
            // last reply shows 35 as the current score but 40 here.
            EXPECT_EQ(last->MyRank(), c.rank[2]);
        }
    }
};

TEST_F(TournamentFlowTest, RanksFollowTheOperatorAndTheSortOrder) {
    // A fatal assertion inside playRound() leaves only that function, so this wrapper is what
    // stops the test when the setup failed.
    ASSERT_NO_FATAL_FAILURE(playRound());
    for (const Case& c : kCases) {
        const std::string name = templateName(c.op, c.so);
        SCOPED_TRACE(name);
        // Read with B's token, while the expected records are the same whoever asks.
        auto lb = ok(client->getLeaderBoard(players[1].token, lbOf[name]));
        ASSERT_TRUE(lb);
        EXPECT_EQ(lb->leaderboardId(), lbOf[name]);
        EXPECT_EQ(lb->LeaderBoardHeaders()->ScoreText(), c.so == 1 ? "Time" : "Points");
        EXPECT_EQ(lb->LeaderBoardHeaders()->RankText(), "Rank");
        ASSERT_EQ(lb->LeaderRecords().size(), 3u);
        for (size_t row = 0; row < 3; ++row) {
            const auto& r = lb->LeaderRecords()[row];
            EXPECT_EQ(r->Rank(), static_cast<int>(row) + 1);
            // Turns the table round, from rank to player. With {2, 3, 1}, rank 1 is found at index
            // 2, so the first row has to be C. A rank that is not in the table gives 3, which the
            // next assertion catches before players is indexed.
            const int p = static_cast<int>(std::find(c.rank, c.rank + 3, r->Rank()) - c.rank);
            ASSERT_LT(p, 3);
            EXPECT_EQ(r->PlayerId(), players[p].id);
            EXPECT_EQ(r->Username(), players[p].name);
            EXPECT_EQ(r->Score(), c.kept[p]);
            EXPECT_EQ(r->rewardList()->Virtual()->Value(), rewardOf(r->Rank()));
            EXPECT_EQ(r->rewardList()->Virtual()->Key(), currencyOf(r->Rank()));
        }
        // Each player's own record in the list.
        for (int p = 0; p < 3; ++p) {
            auto mine = findTournament(players[p], name);
            ASSERT_TRUE(mine);
            EXPECT_EQ(mine->JoinedData()->MyRank(), c.rank[p]);
            EXPECT_EQ(mine->JoinedData()->Score(), c.kept[p]);
            EXPECT_EQ(mine->JoinedData()->LeaderBoardID(), lbOf[name]);
            // B ran once, A and C twice.
            EXPECT_EQ(mine->JoinedData()->CurrentAttempt(), p == 1 ? 1 : 2);
            EXPECT_EQ(mine->TourneyDetail()->CurrentPlayers(), 3);
        }
    }
}

// Takes player A from a running tournament to a wallet holding the prizes. The order of the claims
// matters: one single claim, then the rest by currency, then further claims that have to be
// refused.
TEST_F(TournamentFlowTest, EndedTournamentsAreCompletedAndTheirRewardsClaimedOnce) {
    ASSERT_NO_FATAL_FAILURE(playRound());
    const Player& a = players[0];
    const std::string firstLb = lbOf[templateName(1, 0)];

    // Running: nothing completed, nothing to claim yet.
    auto early = serviceError(client->GetClaimData(a.token, firstLb));
    ASSERT_TRUE(early);
    EXPECT_EQ(early->ErrorCode, 409);
    auto none = ok(client->getCompletedTourneyData(a.token, "1"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->CompTournaments().empty());

    // Moves the service's clock past the common end of the six tournaments, so no real time has to
    // pass.
    server->clock().advance(kPastDayEnd);

    // The ended instances are gone from the live list (the next day's ones replace them).
    auto next = findTournament(a, templateName(1, 0));
    ASSERT_TRUE(next);
    // The same template name now leads to a new instance, with another start time and without A in
    // it.
    EXPECT_NE(next->TourneyDetail()->StartTime(), "2026-03-10T00:00:00Z");
    EXPECT_TRUE(next->JoinedData()->Tourneyid().empty());

    auto done = ok(client->getCompletedTourneyData(a.token, "1"));
    ASSERT_TRUE(done);
    ASSERT_EQ(done->CompTournaments().size(), 6u);
    // Sums up A's prizes by currency. Over the six cases A is placed 2, 2, 1, 2, 3, 1, which gives
    // 50 + 50 + 100 + 50 + 100 = 350 in key_gems and 7 in key_stars.
    int expectGems = 0, expectStars = 0;
    for (const Case& c : kCases) {
        const std::string name = templateName(c.op, c.so);
        SCOPED_TRACE(name);
        auto it = std::find_if(done->CompTournaments().begin(), done->CompTournaments().end(),
                               [&](const auto& t) { return t->TourneyName() == name; });
        ASSERT_NE(it, done->CompTournaments().end());
        const auto& t = *it;
        EXPECT_EQ(t->LeaderBoardID(), lbOf[name]);
        EXPECT_EQ(t->Rank(), c.rank[0]);
        EXPECT_EQ(t->Score(), c.kept[0]);
        EXPECT_EQ(t->JoinedPlayer(), 3);
        EXPECT_EQ(t->RewardAmnt(), rewardOf(c.rank[0]));
        EXPECT_EQ(t->RewardCurrency(), currencyOf(c.rank[0]));
        EXPECT_EQ(t->RewardInfo()->Virtual()->Value(), rewardOf(c.rank[0]));
        EXPECT_FALSE(t->isClaimed());
        EXPECT_EQ(t->EndTime(), "2026-03-11T00:00:00Z");
        EXPECT_EQ(t->RewardList()->RewardsDistribution().size(), 3u);
        (c.rank[0] == 3 ? expectStars : expectGems) += rewardOf(c.rank[0]);
    }

    auto unclaimed = ok(client->UnclaimedRewards(a.token));
    ASSERT_TRUE(unclaimed);
    EXPECT_EQ(unclaimed->UnclaimedRewards().size(), 6u);

    // Claim one: best-high, where A came second.
    auto one = ok(client->GetClaimData(a.token, firstLb));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->RewardInfo()->Virtual()->Key(), "key_gems");
    EXPECT_EQ(one->RewardInfo()->Virtual()->Value(), 50);
    // The single claim is taken out of the expected sum, so 300 remains for the claims with "all".
    // The wallet check at the end adds the 50 back.
    expectGems -= 50;
    auto twice = serviceError(client->GetClaimData(a.token, firstLb));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->ErrorCode, 409);
    // The exception text is the general one; the service's own reason is found in ErrorMsg.
    EXPECT_EQ(twice->what(), Tolvyn::Server::TolvynException::DefaultMessage);
    EXPECT_FALSE(twice->ErrorMsg.empty());

    // Claim all: one currency per claim, the other stays for the next one; nothing twice.
    std::map<std::string, int> paid;
    // Two rounds, because A's prizes are in two currencies. Which one is paid first is left open,
    // so the amounts are stored by currency.
    for (int claim = 0; claim < 2; ++claim) {
        auto all = ok(client->GetClaimData(a.token, "all"));
        ASSERT_TRUE(all);
        const std::string key = all->RewardInfo()->Virtual()->Key();
        EXPECT_EQ(paid.count(key), 0u) << key << " paid twice";
        paid[key] = all->RewardInfo()->Virtual()->Value();
        auto left = ok(client->UnclaimedRewards(a.token));
        ASSERT_TRUE(left);
        // The currency just paid has to be gone from the unclaimed list as a whole.
        for (const auto& u : left->UnclaimedRewards()) EXPECT_NE(u->RewardInfo()->Virtual()->Key(), key);
    }
    EXPECT_EQ(paid["key_gems"], expectGems);
    EXPECT_EQ(paid["key_stars"], expectStars);
    auto nothing = serviceError(client->GetClaimData(a.token, "all"));
    ASSERT_TRUE(nothing);
    // With nothing left, "all" answers 404, whereas claiming one reward a second time gives 409.
    EXPECT_EQ(nothing->ErrorCode, 404);

    auto after = ok(client->getCompletedTourneyData(a.token, "1"));
    ASSERT_TRUE(after);
    for (const auto& t : after->CompTournaments()) EXPECT_TRUE(t->isClaimed()) << t->TourneyName();
    auto empty = ok(client->UnclaimedRewards(a.token));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->UnclaimedRewards().empty());

    // The wallet holds what was paid, once.
    auto account = ok(client->apiClient().GetAccountAsync(a.token));
    ASSERT_TRUE(account);
    auto wallet = nlohmann::json::parse(account->Wallet(), nullptr, false);
    // Parsing is told not to throw, so malformed text ends up here as something other than an
    // object, and the failure message shows the raw wallet.
    ASSERT_TRUE(wallet.is_object()) << account->Wallet();
    EXPECT_EQ(wallet.value("key_gems", 0), expectGems + 50);
    EXPECT_EQ(wallet.value("key_stars", 0), expectStars);

    // B's rewards are B's own and still unclaimed.
    auto bLeft = ok(client->UnclaimedRewards(players[1].token));
    ASSERT_TRUE(bLeft);
    // A's claims on the same six tournaments must leave B's rewards untouched.
    EXPECT_EQ(bLeft->UnclaimedRewards().size(), 6u);
}

// Uses up the three free attempts, then the single advert attempt, and checks that each kind is
// refused once it is spent.
TEST_F(TournamentFlowTest, AdvertPlaysFollowTheFreeAttempts) {
    Player a = signIn("adv-a", "Alice");
    auto t = findTournament(a, templateName(3, 1));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->TourneyDetail()->PlayWithAd());
    const std::string tid = t->TourneyDetail()->Tourneyid();
    ASSERT_TRUE(ok(client->GetTourneyList(a.token, std::nullopt)));  // the next join sends "user_level": null
    auto j = ok(client->JoinTournament(a.token, tid));
    ASSERT_TRUE(j);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(ok(client->PlayTourney(a.token, tid, "free")));
        // Submits 60, 59 and 58. This template keeps the latest score, so the board shows 58
        // afterwards.
        ASSERT_TRUE(ok(client->SubmitScore(a.token, j->LeaderBoardID(), 60 - k, "run", std::nullopt)));
    }
    auto noFree = serviceError(client->PlayTourney(a.token, tid, "free"));
    ASSERT_TRUE(noFree);
    EXPECT_EQ(noFree->ErrorCode, 409);
    EXPECT_EQ(noFree->ErrorMsg, "no attempts left in this tournament");

    auto adv = ok(client->PlayTourney(a.token, tid, "adv"));
    ASSERT_TRUE(adv);
    EXPECT_EQ(adv->AttemptType(), "adv");
    // Advert plays have a count of their own: this is 1 of 1 and not the fourth attempt of four.
    EXPECT_EQ(adv->AttemptDone(), "1");
    EXPECT_EQ(adv->TotalAttempt(), "1");
    ASSERT_EQ(adv->LeaderRecords().size(), 1u);
    EXPECT_EQ(adv->LeaderRecords()[0]->Score(), 58);
    nlohmann::ordered_json replay = {
        {"game_data", {{"game_type", "timedrace"}}},
        {"time_type", true},
        {"interval_data",
         nlohmann::ordered_json::array({{{"i", "0"}, {"d", "0"}}, {{"i", "41000"}, {"d", "41"}}})}};
    auto s = ok(client->SubmitScore(a.token, j->LeaderBoardID(), 41, "00:41", replay));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->BestScore(), 41);
    // Submissions are counted across both kinds, three free and one by advert.
    EXPECT_EQ(s->EntryCount(), 4);
    // The reply carries the last entry of the submitted interval_data, not the first one with its
    // zeros.
    EXPECT_EQ(s->replayData()->interval(), "41000");
    EXPECT_EQ(s->replayData()->data(), "41");
    auto noAdv = serviceError(client->PlayTourney(a.token, tid, "adv"));
    ASSERT_TRUE(noAdv);
    EXPECT_EQ(noAdv->ErrorCode, 409);
}

}  // namespace
}  // namespace e2e
