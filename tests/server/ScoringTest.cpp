#include "ServiceFixture.h"

namespace tourney::test {
namespace {

struct ScoringCase {
    int scoringOperator;
    int sortOrder;
    std::vector<std::pair<int, std::int64_t>> runs;  // (player, score) in the order they are sent
    std::vector<int> order;                          // players by rank
    std::vector<std::int64_t> scores;                // their leaderboard scores
};

// Each case runs with the rank counted in the write, and with it counted after the write for
// every player but the first (no scores ahead counted in the write).
class ScoringTest : public ServiceFixture,
                    public ::testing::WithParamInterface<std::tuple<ScoringCase, int>> {};

TEST_P(ScoringTest, OperatorAndSortOrderDecideScoresAndRanks) {
    const ScoringCase& c = std::get<0>(GetParam());
    json tmpl = {
        {"key", "t"},
        {"name", "T"},
        {"max_entry_count", 10},
        {"operator", c.scoringOperator},
        {"sort_order", c.sortOrder},
        {"metadata", {{"Race", "RaceOne"}}},
        {"rewards", json::parse(R"([{"start":1,"end":1,"virtual":{"key":"key_gems","value":10}}])")}};
    startService(config(json{{"tournaments", json::array({tmpl})},
                             {"limits", {{"rank_count_in_write", std::get<1>(GetParam())}}}}));
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 3; ++i)
        players.push_back(player("device-" + std::to_string(i), "P" + std::to_string(i)));
    const std::string id = idOf(players[0]->list().body, "T");
    std::string lb;
    for (auto& p : players) lb = p->join(id).body["lb_id"];
    for (const auto& [who, score] : c.runs) {
        ASSERT_EQ(players[static_cast<std::size_t>(who)]->play(id).status, 200);
        Reply r = players[static_cast<std::size_t>(who)]->submit(lb, score);
        ASSERT_EQ(r.status, 200) << r.body.dump();
        EXPECT_EQ(r.body["curr_score"], score);
        EXPECT_EQ(r.body["operator"], c.scoringOperator);
        // The rank replied is the one the leaderboard shows right after.
        const json now = players[0]->leaderboard(lb).body["leaderboard"];
        int shown = 0;
        for (const auto& row : now)
            if (row["player_id"] == players[static_cast<std::size_t>(who)]->id()) shown = row["rank"];
        EXPECT_EQ(r.body["rank"], shown) << "after player " << who << " sent " << score;
        EXPECT_EQ(r.body["curr_players"], 3);
    }
    const json rows = players[0]->leaderboard(lb).body["leaderboard"];
    ASSERT_EQ(rows.size(), c.order.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["player_id"], players[static_cast<std::size_t>(c.order[i])]->id())
            << "rank " << i + 1;
        EXPECT_EQ(rows[i]["rank"], static_cast<int>(i) + 1);
        EXPECT_EQ(rows[i]["score"], c.scores[i]) << "rank " << i + 1;
    }
    // Each player's own rank in the list matches the leaderboard.
    for (std::size_t i = 0; i < c.order.size(); ++i) {
        const json itemList = players[static_cast<std::size_t>(c.order[i])]->list().body["tourneylist"];
        for (const auto& item : itemList) EXPECT_EQ(item["joined"]["rank"], static_cast<int>(i) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllOperators, ScoringTest,
    ::testing::Combine(::testing::Values(
                           // best, higher is better: an equal later score does not pass the earlier one
                           ScoringCase{1, 0, {{0, 50}, {1, 70}, {0, 80}, {2, 80}}, {0, 2, 1}, {80, 80, 70}},
                           // best, lower is better (times)
                           ScoringCase{1, 1, {{0, 50}, {1, 40}, {0, 60}, {2, 40}}, {1, 2, 0}, {40, 40, 50}},
                           // sum of all runs, higher is better: P0 reaches 80 before P2 does
                           ScoringCase{2, 0, {{0, 50}, {1, 70}, {0, 30}, {2, 80}}, {0, 2, 1}, {80, 80, 70}},
                           // sum, lower is better
                           ScoringCase{2, 1, {{0, 10}, {1, 15}, {0, 10}, {2, 20}}, {1, 0, 2}, {15, 20, 20}},
                           // latest run, higher is better: P0's worse last run counts
                           ScoringCase{3, 0, {{0, 90}, {1, 70}, {0, 40}, {2, 60}}, {1, 2, 0}, {70, 60, 40}},
                           // latest run, lower is better
                           ScoringCase{3, 1, {{0, 30}, {1, 50}, {0, 60}, {2, 50}}, {1, 2, 0}, {50, 50, 60}}),
                       ::testing::Values(256, 0)));

class SumLimitTest : public ServiceFixture {};

TEST_F(SumLimitTest, ASumStopsAtTheLargestWireInteger) {
    json tmpl = {{"key", "t"}, {"name", "T"}, {"max_entry_count", 10}, {"operator", 2}, {"sort_order", 0}};
    startService(config(json{{"tournaments", json::array({tmpl})}}));
    auto p = player("device-a");
    const std::string id = idOf(p->list().body, "T");
    const std::string lb = p->join(id).body["lb_id"];
    p->play(id);
    p->submit(lb, 2000000000);
    p->play(id);
    EXPECT_EQ(p->submit(lb, 2000000000).body["best_score"], 2147483647);
}

}  // namespace
}  // namespace tourney::test
