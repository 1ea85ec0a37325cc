/*
 * These tests run two servers on one shared database and check that they behave as one service. A
 * player signed in at the first uses the same token at the second, and requests are split between
 * the two or sent to both at the same moment. What must hold is that each change takes effect once
 * and that both sides then give the same answer. The expected totals are collected by the clients
 * from the replies they received.
 */
#include "ServiceFixture.h"

#include "tourney/Database.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <thread>

namespace tourney::test {
namespace {

// Two service instances on one PostgreSQL database, as behind a load balancer.
class MultiInstanceTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before anything else is decided.
        if (!IsSkipped() && !onPostgres()) GTEST_SKIP() << "instances share a PostgreSQL database only";
    }
    // Starts another server on the fixture's database but on a port of its own. Each server has
    // its own clock, so this one is also set to kNoon; otherwise the two would disagree about
    // sessions and tournament times.
    std::unique_ptr<Server> second(const Config& c) {
        ServerOptions o;
        o.dbPath = dbPath_;
        o.config = c;
        o.log = nullptr;
        o.threads = 16;
        o.keepAliveSeconds = 2;
        auto s = std::make_unique<Server>(std::move(o));
        s->clock().setFixed(kNoon);
        s->start("127.0.0.1", 0);
        return s;
    }
    // The entry limit of a million is far beyond what the timed run can use up, so no play is
    // refused for lack of attempts.
    static Config loadConfig() {
        return config(json{{"tournaments", json::array({json{{"key", "load"},
                                                             {"name", "Load"},
                                                             {"max_players", 1000},
                                                             {"max_entry_count", 1000000},
                                                             {"operator", 2},
                                                             {"metadata", {{"Race", "DriftOne"}}}}})}});
    }
};

TEST_F(MultiInstanceTest, UnderLoadEverySubmissionCountsOnceAndBothAgreeOnRanks) {
    const Config c = loadConfig();
    startService(c);
    auto b = second(c);
    constexpr int kClients = 12;
    struct Client {
        std::unique_ptr<Player> a, b;
        // Only submissions answered with 200 are added here, and the board is later compared with
        // these sums.
        std::int64_t ackedSum = 0;
        int acked = 0;
    };
    std::vector<Client> clients(kClients);
    std::string id, lb;
    for (int i = 0; i < kClients; ++i) {
        auto& cl = clients[static_cast<std::size_t>(i)];
        cl.a = player("racer-" + std::to_string(i));
        cl.b = std::make_unique<Player>(b->port(), "racer-" + std::to_string(i));
        // Taking over the token makes both objects the same signed-in player, one on each
        // instance.
        cl.b->setToken(cl.a->token());
        if (id.empty()) id = idOf(cl.a->list().body, "Load");
        // Joins go to both instances at once: exactly one of each pair gets in.
        Reply ja, jb;
        std::thread other([&] { jb = cl.b->join(id); });
        ja = cl.a->join(id);
        // The thread writes jb, so it must have ended before jb is read.
        other.join();
        // Adding the two comparisons counts how many replies have that status: one must be 200 and
        // the other 409.
        EXPECT_EQ((ja.status == 200) + (jb.status == 200), 1) << ja.body.dump() << jb.body.dump();
        EXPECT_EQ((ja.status == 409) + (jb.status == 409), 1);
        lb = "lb" + id.substr(1);
    }
    // The barrier lets all twelve threads begin together, so that their requests overlap from the
    // first round.
    std::barrier start(kClients);
    std::vector<std::thread> threads;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            auto& cl = clients[static_cast<std::size_t>(i)];
            start.arrive_and_wait();
            for (int k = 0; std::chrono::steady_clock::now() < until; ++k) {
                // Plays through one instance, scores through the other, alternating.
                Player& plays = k % 2 ? *cl.a : *cl.b;
                Player& scores = k % 2 ? *cl.b : *cl.a;
                // A refused play is not an error here: the next round tries again with the two
                // instances swapped.
                if (plays.play(id).status != 200) continue;
                // Scores run through 1 to 5, so a lost or doubled submission changes the sum as
                // well as the count.
                const std::int64_t score = 1 + (k % 5);
                if (scores.submit(lb, score).status == 200) {
                    cl.ackedSum += score;
                    ++cl.acked;
                }
            }
        });
    for (auto& t : threads) t.join();

    const json fromA = clients[0].a->leaderboard(lb).body["leaderboard"];
    const json fromB = clients[0].b->leaderboard(lb).body["leaderboard"];
    EXPECT_EQ(fromA, fromB) << "both instances rank the same way";
    ASSERT_EQ(fromA.size(), static_cast<std::size_t>(kClients));
    int total = 0;
    for (const auto& row : fromA) {
        // The board is ordered by rank and not by client number, so each row is matched by player
        // id.
        for (const auto& cl : clients)
            if (cl.a->id() == row["player_id"]) {
                EXPECT_EQ(row["score"], cl.ackedSum) << "every acknowledged score is counted once";
                EXPECT_EQ(row["score_entry_count"], cl.acked);
                total += cl.acked;
            }
    }
    for (std::size_t r = 1; r < fromA.size(); ++r) {
        // Ranks go up by one from row to row, even where two players have equal scores.
        EXPECT_EQ(fromA[r]["rank"], static_cast<int>(r) + 1);
        EXPECT_GE(fromA[r - 1]["score"].get<std::int64_t>(), fromA[r]["score"].get<std::int64_t>());
    }
    std::printf("%d submissions acknowledged through two instances\n", total);
    // At least 121 submissions are required, so a run in which almost nothing got through does not
    // pass.
    EXPECT_GT(total, kClients * 10);
    // Tie order needs one sequence for all instances.
    auto db = Database::open(dbPath_, {});
    // This reads the table directly, past both servers. Rows without a score_seq are left out. If
    // the number of distinct values equals the number of rows, no two scores share a place in the
    // order.
    const auto [scored, distinct] = db->read([](Database& d) {
        auto q =
            d.query("SELECT COUNT(*), COUNT(DISTINCT score_seq) FROM attempts WHERE score_seq IS NOT NULL");
        q.next();
        return std::make_pair(q.integer(0), q.integer(1));
    });
    EXPECT_EQ(scored, total);
    EXPECT_EQ(distinct, scored);
    b->stop();
}

TEST_F(MultiInstanceTest, SessionsEndedThroughOneInstanceAreRefusedByTheOther) {
    const Config c = config();
    startService(c);
    auto b = second(c);
    auto onA = player("device-a");
    Player onB(b->port(), "device-a");
    onB.setToken(onA->token());
    ASSERT_EQ(onB.get("/healthcheck").status, 200);
    ASSERT_EQ(onA->post("/v1/session/logout", json::object()).status, 200);
    EXPECT_EQ(onB.get("/healthcheck").status, 401) << "logged out through A, refused by B at once";

    // A refresh token works once, even when both instances get it at the same moment.
    Reply signedIn = onA->authenticate();
    const std::string refresh = signedIn.body["refresh_token"];
    // Called from two threads at once, so each call makes its own client. When no reply comes it
    // returns -1, which counts as neither 200 nor 401 and fails the checks below.
    auto refreshOn = [&](int port) {
        httplib::Client cl("127.0.0.1", port);
        const std::string basic = basicAuth(kGameId, kSecret);
        auto r = cl.Post("/v1/account/session/refresh", {{"Authorization", basic}},
                         json{{"token", refresh}}.dump(), "application/json");
        return r ? r->status : -1;
    };
    int sa = 0, sb = 0;
    std::thread t([&] { sb = refreshOn(b->port()); });
    sa = refreshOn(port_);
    t.join();
    EXPECT_EQ((sa == 200) + (sb == 200), 1) << sa << " " << sb;
    EXPECT_EQ((sa == 401) + (sb == 401), 1);
    // onA still holds the token from the sign-in whose refresh token was just used, and that use
    // ended the old session.
    EXPECT_EQ(onA->get("/healthcheck").status, 401) << "the refreshed session ended";
    b->stop();
}

}  // namespace
}  // namespace tourney::test
