/*
 * Drives the service's failure limits over HTTP with wrong join codes and wrong secrets until it
 * answers 429. Every test sets a small failure_limit and a 60-second window in its config, spends
 * the limit on failures, then checks who is refused. The fixture's clock stands still, so the
 * window passes when a test advances it by hand. The last test starts the service twice on one
 * database, with and without a trusted proxy, to see which address the failures are counted
 * against.
 */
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
        // No response at all gives -1, which matches none of the expected statuses, so a dropped
        // connection fails the test instead of passing as a refusal.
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
    // The failure that reaches the limit is still answered as a wrong code: guesses 1 to 5 get 404
    // and the sixth gets 429.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(joinByCode(*guesser, "ZZZZ2345").first, 404) << i;
    const auto [status, retry] = joinByCode(*guesser, "ZZZZ2345");
    EXPECT_EQ(status, 429);
    EXPECT_FALSE(retry.empty());
    EXPECT_GT(std::atoi(retry.c_str()), 0);
    EXPECT_LE(std::atoi(retry.c_str()), 60);
    EXPECT_EQ(joinByCode(*guesser, code).first, 429) << "while blocked, a right code is refused too";
    // player() expects a 200 from authentication, so this also shows that an address blocked for
    // join codes can still sign in.
    auto neighbour = player("device-b");
    EXPECT_EQ(joinByCode(*neighbour, code).first, 429) << "the same address is blocked";
    // One second more than the 60-second window, so the failures above have aged out.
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
    // The default arguments send the right secret here, so the refusal comes from the block and
    // not from the credentials.
    EXPECT_EQ(p.authenticate().status, 429) << "blocked for the window";
    server_->clock().advance(61);
    EXPECT_EQ(p.authenticate().status, 200);
}

// Behind a trusted balancer the failures count against the client the balancer names, so one
// guesser does not block everyone behind it; from anywhere else the header is not believed.
TEST_F(RateLimitTest, BehindATrustedBalancerTheForwardedClientIsCounted) {
    // startService() has no parameter for trusted proxies, so the options are built here. The port
    // is read after start(), because port 0 lets the system choose one.
    auto startWithProxies = [&](std::vector<std::string> proxies) {
        ServerOptions o;
        o.dbPath = dbPath_;
        o.config = config(json{{"limits", {{"failure_limit", 3}, {"failure_window_seconds", 60}}}});
        o.log = nullptr;
        o.trustedProxies = std::move(proxies);
        server_ = std::make_unique<Server>(std::move(o));
        server_->clock().setFixed(kNoon);
        server_->start("127.0.0.1", 0);
        port_ = server_->port();
    };
    auto join = [&](Player& p, const std::string& forwardedFor) {
        httplib::Client c("127.0.0.1", port_);
        auto r = c.Post("/v1/joinprivatetournament",
                        {{"Authorization", "Bearer " + p.token()}, {"X-Forwarded-For", forwardedFor}},
                        json{{"code", "ZZZZ2345"}}.dump(), "application/json");
        return r ? r->status : -1;
    };
    startWithProxies({"127.0.0.1"});
    auto a = player("device-a");
    auto b = player("device-b");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(join(*a, "203.0.113.7"), 404);
    EXPECT_EQ(join(*a, "203.0.113.7"), 429);
    EXPECT_EQ(join(*b, "10.1.1.1, 198.51.100.9"), 404) << "another client behind the balancer";
    // Both runs use the same dbPath_, so the first service has to let go of it before the second
    // one starts.
    stopService();

    startWithProxies({});
    auto c = player("device-c");
    auto d = player("device-d");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(join(*c, "203.0.113." + std::to_string(i)), 404);
    EXPECT_EQ(join(*d, "198.51.100.9"), 429) << "without a trusted balancer the header changes nothing";
}

}  // namespace
}  // namespace tourney::test
