/*
 * Follows one session from login through refresh to logout. The refresh endpoint is called with a
 * plain HTTP client, because it takes the game's id and secret as Basic credentials where Player
 * sends its bearer token. Player p then probes /healthcheck with whichever token it holds, to show
 * which sessions are alive.
 */
#include "ServiceFixture.h"

namespace tourney::test {
namespace {

std::string basic(const std::string& user, const std::string& password) {
    return basicAuth(user, password);
}

class SessionTest : public ServiceFixture {};

TEST_F(SessionTest, RefreshReplacesTheSessionAndLogoutEndsIt) {
    startService(config());
    Player p(port_, "device-a");
    const Reply auth = p.authenticate("Alice");
    const std::string oldToken = auth.body["token"];
    const std::string refresh = auth.body["refresh_token"];
    httplib::Client http("127.0.0.1", port_);
    const json body = {{"token", refresh}, {"vars", json::object()}};
    // The refused call sends the same refresh token as the next one, so the 200 below also shows
    // that a wrong secret does not use the token up.
    auto wrong = http.Post("/v1/account/session/refresh", {{"Authorization", basic(kGameId, "nope")}},
                           body.dump(), "application/json");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    auto ok = http.Post("/v1/account/session/refresh", {{"Authorization", basic(kGameId, kSecret)}},
                        body.dump(), "application/json");
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->status, 200) << ok->body;
    const json renewed = json::parse(ok->body);
    EXPECT_EQ(renewed["player_id"], auth.body["player_id"]);
    EXPECT_EQ(renewed["userName"], "Alice");
    EXPECT_EQ(p.get("/healthcheck").status, 401) << "the refreshed session's token is gone";
    auto again = http.Post("/v1/account/session/refresh", {{"Authorization", basic(kGameId, kSecret)}},
                           body.dump(), "application/json");
    EXPECT_EQ(again->status, 401) << "a refresh token works once";

    // Until here p still held the token from its login, which is why the check above got 401.
    p.setToken(renewed["token"]);
    EXPECT_EQ(p.get("/healthcheck").status, 200);
    Reply account = p.get("/v2/account");
    EXPECT_EQ(account.body["custom_id"], "device-a");
    EXPECT_EQ(account.body["user"]["display_name"], "Alice");
    EXPECT_EQ(account.body["user"]["id"], auth.body["player_id"]);
    EXPECT_EQ(
        p.post("/v1/session/logout", json{{"token", p.token()}, {"refresh_token", renewed["refresh_token"]}})
            .status,
        200);
    // Logout does not change the Player, so this sends the token that was just ended.
    EXPECT_EQ(p.get("/healthcheck").status, 401);
    // The credentials are right, so the 401 is due to the refresh token, which ended with its
    // session though it was never used.
    auto afterLogout = http.Post("/v1/account/session/refresh", {{"Authorization", basic(kGameId, kSecret)}},
                                 json{{"token", renewed["refresh_token"]}}.dump(), "application/json");
    EXPECT_EQ(afterLogout->status, 401);
    // The first token must stay dead after the later refresh and logout too.
    p.setToken(oldToken);
    EXPECT_EQ(p.get("/healthcheck").status, 401);
}

}  // namespace
}  // namespace tourney::test
