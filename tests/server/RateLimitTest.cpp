#include "ServiceFixture.h"

namespace tourney::test {
namespace {

class RateLimitTest : public ServiceFixture {
protected:
    // The status and Retry-After of a join by code from `p`.
    std::pair<int, std::string> joinByCode(Player& p, const std::string& code) {
        httplib::Client c("127.0.0.1", port_);
        auto r = c.Post("/v1/joinprivatetournament", {{"Authorization", "Bearer " + p.token()}},
                        json{{"code", code}}.dump(), "application/json");
        if (!r) return {-1, ""};
        return {r->status, r->get_header_value("Retry-After")};
    }
};

TEST_F(RateLimitTest, JoinCodeGuessesAreLimitedPerPlayerAndPerAddress) {
    startService(config(json{{"limits", {{"failure_limit", 5}, {"failure_window_seconds", 60}}}}));
    auto owner = player("device-owner");
    const std::string code =
        owner->post("/v1/createtournament", json{{"name", "Cup"}, {"duration", 48}, {"attempts", 3}})
            .body["join_code"];
    auto guesser = player("device-a");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(joinByCode(*guesser, "ZZZZ2345").first, 404) << i;
    const auto [status, retry] = joinByCode(*guesser, "ZZZZ2345");
    EXPECT_EQ(status, 429);
    EXPECT_FALSE(retry.empty());
    EXPECT_GT(std::atoi(retry.c_str()), 0);
    EXPECT_LE(std::atoi(retry.c_str()), 60);
    EXPECT_EQ(joinByCode(*guesser, code).first, 429) << "while blocked, a right code is refused too";
    auto neighbour = player("device-b");
    EXPECT_EQ(joinByCode(*neighbour, code).first, 429) << "the same address is blocked";
    server_->clock().advance(61);
    EXPECT_EQ(joinByCode(*guesser, code).first, 200) << "the window has passed";
    // A full or ended tournament is no guess: it does not count.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(joinByCode(*guesser, code).first, 409);
}

TEST_F(RateLimitTest, FailedAuthenticationsAreLimited) {
    startService(config(json{{"limits", {{"failure_limit", 5}, {"failure_window_seconds", 60}}}}));
    Player p(port_, "device-a");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.authenticate("", "wrong-secret-0123456789").status, 401) << i;
    Reply r = p.authenticate("", "wrong-secret-0123456789");
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.body["errorcode"], 429);
    EXPECT_EQ(p.authenticate().status, 429) << "blocked for the window";
    server_->clock().advance(61);
    EXPECT_EQ(p.authenticate().status, 200);
}

}  // namespace
}  // namespace tourney::test
