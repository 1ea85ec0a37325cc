/*
 * Sends requests from many threads at the same moment and checks that the totals come out exact:
 * no join or score is lost and no reward is paid twice. The threads put their results into vectors
 * sized beforehand, each in its own slot, so no lock is needed. The main thread makes the checks
 * after together() has joined the threads. Steps that must come first, such as playing before
 * submitting, run in an earlier round or in a plain loop.
 */
#include "ServiceFixture.h"

#include <barrier>
#include <thread>

namespace tourney::test {
namespace {

class ConcurrencyTest : public ServiceFixture {};

// Runs `work(i)` on `n` threads released at the same moment.
template <class F>
void together(int n, F work) {
    // The barrier counts the n workers and not the calling thread, so the last worker to arrive
    // releases the others. With fewer than n threads they would wait forever.
    std::barrier start(n);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it; start and work are captured by
    // reference and outlive the threads.
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            work(i);
        });
    // Joining before the return keeps those references valid and makes the results visible to the
    // caller.
    for (auto& t : threads) t.join();
}

TEST_F(ConcurrencyTest, FiftyPlayersJoiningAndSubmittingAtOnceAreAllCounted) {
    constexpr int kPlayers = 50;
    startService(config());
    std::vector<std::unique_ptr<Player>> players(kPlayers);
    together(kPlayers,
             [&](int i) { players[static_cast<std::size_t>(i)] = player("device-" + std::to_string(i)); });
    const std::string id = idOf(players[0]->list().body, "Daily Drift Masters");
    // Distinct int elements may be written from different threads at once. A vector<bool> would
    // not allow that, since its elements share bytes.
    std::vector<int> joinStatus(kPlayers), playStatus(kPlayers), submitStatus(kPlayers);
    std::string lb;
    together(kPlayers, [&](int i) {
        Reply r = players[static_cast<std::size_t>(i)]->join(id);
        joinStatus[static_cast<std::size_t>(i)] = r.status;
        // Only thread 0 writes lb, and it is read after the join. All fifty players then submit to
        // this one leaderboard.
        if (i == 0) lb = r.body["lb_id"];
    });
    together(kPlayers, [&](int i) {
        playStatus[static_cast<std::size_t>(i)] = players[static_cast<std::size_t>(i)]->play(id).status;
    });
    together(kPlayers, [&](int i) {
        submitStatus[static_cast<std::size_t>(i)] =
            players[static_cast<std::size_t>(i)]->submit(lb, 1000 + i).status;
    });
    for (int i = 0; i < kPlayers; ++i) {
        EXPECT_EQ(joinStatus[static_cast<std::size_t>(i)], 200);
        EXPECT_EQ(playStatus[static_cast<std::size_t>(i)], 200);
        EXPECT_EQ(submitStatus[static_cast<std::size_t>(i)], 200);
    }
    const json rows = players[0]->leaderboard(lb).body["leaderboard"];
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kPlayers));
    for (int r = 0; r < kPlayers; ++r) {
        EXPECT_EQ(rows[static_cast<std::size_t>(r)]["rank"], r + 1);
        // Player i scores 1000 + i, so the order is reversed: rank 1 has 1049, from player 49, and
        // rank 50 has 1000, from player 0.
        EXPECT_EQ(rows[static_cast<std::size_t>(r)]["score"], 1000 + kPlayers - 1 - r);
    }
    // Player 0 has played once and submitted once; a further score without a new play is a
    // conflict.
    EXPECT_EQ(players[0]->submit(lb, 1).status, 409);
    const json itemList = players[7]->list().body["tourneylist"];
    for (const auto& item : itemList)
        if (item["detail"]["tourney_id"] == id) {
            EXPECT_EQ(item["detail"]["current_players"], kPlayers);
        }
}

TEST_F(ConcurrencyTest, ParallelRunsOfOnePlayerAllAddUp) {
    constexpr int kRuns = 20;
    startService(config());
    auto owner = player("device-a");
    const std::string id = idOf(owner->list().body, "Weekly Drift Marathon");  // sum of all runs
    const std::string lb = owner->join(id).body["lb_id"];
    // All twenty plays are made in advance, so each parallel submit has a play of its own to count
    // against.
    for (int i = 0; i < kRuns; ++i) ASSERT_EQ(owner->play(id).status, 200);
    // The same session on twenty connections.
    std::vector<std::unique_ptr<Player>> lanes;
    // Each lane is a separate client object given the owner's token, so the threads share a
    // session but no connection.
    for (int i = 0; i < kRuns; ++i) {
        lanes.push_back(std::make_unique<Player>(port_, "device-a"));
        lanes.back()->setToken(owner->token());
    }
    std::vector<int> status(kRuns);
    together(kRuns, [&](int i) {
        status[static_cast<std::size_t>(i)] = lanes[static_cast<std::size_t>(i)]->submit(lb, i + 1).status;
    });
    for (int s : status) EXPECT_EQ(s, 200);
    const json rows = owner->leaderboard(lb).body["leaderboard"];
    ASSERT_EQ(rows.size(), 1u);
    // The scores 1 to 20 add up to 210. If two submits read the same old sum, one of them would be
    // lost and the total would be smaller.
    EXPECT_EQ(rows[0]["score"], kRuns * (kRuns + 1) / 2);
    EXPECT_EQ(rows[0]["score_entry_count"], kRuns);
}

TEST_F(ConcurrencyTest, ClaimingAllFromManyConnectionsPaysOnce) {
    startService(config());
    auto p = player("device-a");
    const json list = p->list().body;
    // Two tournaments are entered so that a claim for "all" has more than one reward to gather.
    for (const char* name : {"Daily Rally Sprint", "Daily Drift Masters"}) {
        const std::string id = idOf(list, name);
        const std::string lb = p->join(id).body["lb_id"];
        p->play(id);
        p->submit(lb, 50);
    }
    // Thirteen hours later both daily tournaments have ended and their rewards can be claimed.
    server_->clock().advance(13 * 3600);
    constexpr int kLanes = 10;
    std::vector<std::unique_ptr<Player>> lanes;
    for (int i = 0; i < kLanes; ++i) {
        lanes.push_back(std::make_unique<Player>(port_, "device-a"));
        lanes.back()->setToken(p->token());
    }
    std::vector<Reply> replies(kLanes);
    together(kLanes, [&](int i) {
        replies[static_cast<std::size_t>(i)] = lanes[static_cast<std::size_t>(i)]->claim("all");
    });
    std::int64_t paid = 0;
    int ok = 0;
    for (const auto& r : replies) {
        if (r.status == 200) {
            ++ok;
            paid += r.body["reward_info"]["virtual"]["value"].get<std::int64_t>();
        } else {
            // The claims that come too late find nothing left and get 404.
            EXPECT_EQ(r.status, 404);
        }
    }
    EXPECT_EQ(ok, 1);
    // The one successful reply has to hold the rewards of both tournaments together.
    EXPECT_EQ(paid, 1500);
    // The wallet is JSON stored as text inside the reply, hence the second parse. It shows that
    // the amount was also credited just once.
    EXPECT_EQ(json::parse(p->get("/v2/account").body["wallet"].get<std::string>())["key_gems"], 1500);
}

}  // namespace
}  // namespace tourney::test
