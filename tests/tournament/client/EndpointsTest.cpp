// Every tournament operation's exact request (method, path, headers in order, body bytes) and
// its reply record, against the recording server.

#include <functional>
#include <string>

#include "ClientFixture.h"
#include "tournament/client/CommonClient.h"
#include "tournament/client/TolvynException.h"
#include "tournament/client/TournamentClient.h"

using namespace Tolvyn::Tourney::Data;
using Tolvyn::Common::CommonClient;
using Tolvyn::Tourney::Server::TournamentClient;
using H = std::vector<std::pair<std::string, std::string>>;

namespace {

// Builds a client on the recording server for each test. The server belongs to the base class and
// so exists before its address is read here, and the base client is declared ahead of the
// tournament client that is constructed from it.
class EndpointsTest : public clienttest::ClientFixture {
protected:
    CommonClient base{"http", server.hostPort(), 0, "secret"};
    TournamentClient client{base};

    // The result is compared as a vector, so order counts: the optional extra header belongs
    // between userid and version. An empty extraName means there is none. The version and platform
    // values are those the fixture sets.
    static H expectHeaders(const std::string& token, const std::string& extraName = {},
                           const std::string& extraValue = {}) {
        H h = {{"Accept", "application/json"}, {"Authorization", "Bearer " + token}, {"userid", token}};
        if (!extraName.empty()) h.emplace_back(extraName, extraValue);
        h.emplace_back("version", "1.4.2");
        h.emplace_back("platform", "Android");
        return h;
    }
    // The recorded headers without Host and Content-Length, which HTTP itself needs.
    static H callerHeaders(const testnet::RecordedRequest& r) {
        H out;
        for (const auto& kv : r.headers)
            if (kv.first != "Host" && kv.first != "Content-Length") out.push_back(kv);
        return out;
    }
};

// One row of the operation table: the call to make, the request it must produce and the reply the
// server gives. Keeping the call as a function lets operations with different reply types share
// one loop.
struct Expected {
    std::string name;
    std::function<engine::Task<bool>(TournamentClient&)> call;  // yields whether the reply read right
    std::string method;
    std::string path;
    std::string extraName, extraValue;
    // With nullopt the recorded body must be empty, and a GET must not carry Content-Length
    // either. A string must match byte for byte.
    std::optional<std::string> body;
    std::string reply;
};

// Turns a task for some reply record into a task for a yes or no. The task and the predicate are
// taken by value, so they live in the coroutine while it is suspended. A null record gives false
// without calling the predicate.
template <class T, class F>
engine::Task<bool> check(engine::Task<std::shared_ptr<T>> t, F predicate) {
    std::shared_ptr<T> r = co_await t;
    co_return r&& predicate(*r);
}

}  // namespace

// Runs each row against the same client, so state carries over from row to row and the order of
// the table matters: the level "5" given to the list call is what both join rows expect to send.
TEST_F(EndpointsTest, EveryOperationSendsItsExactRequest) {
    const std::string tok = "tok";
    // An ordered_json keeps its keys in insertion order, which the byte comparison of the
    // submit-duel body depends on.
    nlohmann::ordered_json replay = {{"game_data", {{"car", "1"}}},
                                     {"time_type", true},
                                     {"interval_data", nlohmann::ordered_json::array()}};
    const std::vector<Expected> table = {
        {"list",
         [&](TournamentClient& c) {
             // The "5" does not show in this request, which has no query and no extra header; the
             // client keeps it for the join calls.
             return check(c.GetTourneyList(tok, std::string("5")),
                          [](auto& r) { return r.Duels().size() == 1; });
         },
         "GET", "/v1/gettournamentdetails", "", "", std::nullopt, R"({"duellist":[{"tourney_id":"d"}]})"},
        {"join",
         [&](TournamentClient& c) {
             // The space and the slash in the ID must be escaped. A bare slash would split "t 1/x"
             // into two path segments; "t%201%2Fx" stays one.
             return check(c.JoinTournament(tok, "t 1/x"), [](auto& r) { return r.LeaderBoardID() == "lb9"; });
         },
         "POST", "/v1/jointournament/t%201%2Fx", "", "", R"({"user_level":"5"})", R"({"lb_id":"lb9"})"},
        {"join-duel",
         [&](TournamentClient& c) {
             return check(c.JoinDuel(tok, "d1"),
                          [](auto& r) { return r.OpponenetData()->PlayerName() == "Bo"; });
         },
         "POST", "/v1/joinduel/d1", "", "", R"({"user_level":"5"})", R"({"opponent":{"player_name":"Bo"}})"},
        {"play",
         [&](TournamentClient& c) {
             return check(c.PlayTourney(tok, "t1", "adv"),
                          [](auto& r) { return r.LeaderRecords().size() == 1; });
         },
         "POST", "/v1/playtournament/t1", "", "", R"({"buy_type":"adv"})", R"({"leaderboard":[{"rank":1}]})"},
        {"submit",
         [&](TournamentClient& c) {
             // 5000000000 does not fit in 32 bits, so a narrowed score would show up here. The
             // score goes out as a JSON string, and missing replay data is sent as null, not left
             // out.
             return check(c.SubmitScore(tok, "lb1", 5000000000LL, "5,000,000,000", std::nullopt),
                          [](auto& r) { return r.BestScore() == 7; });
         },
         "POST", "/v1/submitscore/lb1", "", "",
         R"({"score":"5000000000","displayscore":"5,000,000,000","replay_data":null})",
         R"({"best_score":7})"},
        {"submit-duel",
         [&](TournamentClient& c) {
             // Replay data that is present goes in as a nested JSON object, not as an escaped
             // string.
             return check(c.SubmitDuelScore(tok, "m1", 12, "12", replay),
                          [](auto& r) { return r.result()->resultDisplay() == "won"; });
         },
         "POST", "/v1/submitduelscore/m1", "", "",
         R"({"score":"12","displayscore":"12","replay_data":{"game_data":{"car":"1"},"time_type":true,"interval_data":[]}})",
         R"({"game_result":{"result":"won"}})"},
        {"leaderboard",
         [&](TournamentClient& c) {
             // The same ID takes two forms: escaped as "lb%202" in the path, unchanged as "lb 2"
             // in the header.
             return check(c.getLeaderBoard(tok, "lb 2"),
                          [](auto& r) { return r.LeaderBoardHeaders()->ScoreText() == "Pts"; });
         },
         "GET", "/v1/leaderboard/lb%202", "LeaderBoardId", "lb 2", std::nullopt,
         R"({"headers":{"score":"Pts"}})"},
        {"completed",
         [&](TournamentClient& c) {
             // The category travels in a header, not in the path or a query. An empty reply object
             // must read as an empty list.
             return check(c.getCompletedTourneyData(tok, "2"),
                          [](auto& r) { return r.CompTournaments().empty(); });
         },
         "GET", "/v1/completedtournaments", "category", "2", std::nullopt, "{}"},
        {"claim-all",
         [&](TournamentClient& c) {
             // A POST without a body: "all" is carried by both the path and the header.
             return check(c.GetClaimData(tok, "all"),
                          [](auto& r) { return r.RewardInfo()->Virtual()->Value() == 3; });
         },
         "POST", "/v1/claimreward/all", "LeaderBoardId", "all", std::nullopt,
         R"({"reward_info":{"virtual":{"value":3}}})"},
        {"create-friendly",
         [&](TournamentClient& c) {
             // The arguments are attempts, then duration, while the body has duration first: 3 and
             // 24 become "duration":24,"attempts":3. The quotes in the name check JSON escaping.
             return check(c.CreateFriendly(tok, "Cup \"A\"", 3, 24),
                          [](auto& r) { return r.Rewards().size() == 1; });
         },
         "POST", "/v1/createtournament", "", "", R"({"name":"Cup \"A\"","duration":24,"attempts":3})",
         R"({"rewardlist":[{"key":"g","value":1}]})"},
        {"join-friendly",
         [&](TournamentClient& c) {
             return check(c.JoinFriendly(tok, "ABC"),
                          [](auto& r) { return r.friendlyTournamentDetails().empty(); });
         },
         "POST", "/v1/joinprivatetournament", "", "", R"({"code":"ABC"})", "{}"},
        {"friendly-details",
         [&](TournamentClient& c) {
             // Sends the same request as the list row, but reads another key of the reply. An
             // empty object in the array still counts as one entry.
             return check(c.GetFriendlyDetails(tok),
                          [](auto& r) { return r.friendlyTournaments().size() == 1; });
         },
         "GET", "/v1/gettournamentdetails", "", "", std::nullopt, R"({"friendlyTournaments":[{}]})"},
        {"play-friendly",
         [&](TournamentClient& c) {
             // Shares its path form with the play row but sends no buy_type and no body.
             return check(c.PlayFriendlyTourney(tok, "f1"), [](auto& r) { return r.AttemptDone() == "1"; });
         },
         "POST", "/v1/playtournament/f1", "", "", std::nullopt, R"({"attempt_done":"1"})"},
        {"currencies",
         [&](TournamentClient& c) {
             return check(c.GetCurrencyData(tok),
                          [](auto& r) { return r.CurrencyList().at(0)->CurrentKey() == "key_gems"; });
         },
         "GET", "/v1/getcurrencylist", "", "", std::nullopt,
         R"({"currencylist":[{"name":"Gems","key":"key_gems"}]})"},
        {"unclaimed",
         [&](TournamentClient& c) {
             return check(c.UnclaimedRewards(tok),
                          [](auto& r) { return r.UnclaimedRewards().at(0)->TourneyName() == "W"; });
         },
         "GET", "/v1/unclaimedrewards", "", "", std::nullopt, R"({"unclaimed":[{"name":"W"}]})"},
    };
    for (const auto& e : table) {
        // Drops the previous row's request; the check for exactly one request relies on it.
        server.clear();
        server.setResponder(clienttest::answer(200, e.reply));
        engine::Task<bool> t = e.call(client);
        run(t);
        // Stops the test at the first failed task, because result() is read on the next line.
        ASSERT_FALSE(t.failed()) << e.name;
        EXPECT_TRUE(t.result()) << e.name << ": reply record";
        auto reqs = server.requests();
        ASSERT_EQ(reqs.size(), 1u) << e.name;
        const auto& r = reqs[0];
        EXPECT_EQ(r.method, e.method) << e.name;
        EXPECT_EQ(r.target, e.path) << e.name << ": empty query, nothing after the path";
        EXPECT_EQ(callerHeaders(r), expectHeaders(tok, e.extraName, e.extraValue)) << e.name;
        if (e.body) {
            EXPECT_EQ(r.body, *e.body) << e.name;
        } else {
            EXPECT_TRUE(r.body.empty()) << e.name;
            // Only a GET is held to having no Content-Length; a POST without a body may carry one.
            if (e.method == "GET") {
                EXPECT_FALSE(r.hasHeader("Content-Length")) << e.name << ": no body at all";
            }
        }
    }
}

// Follows the stored user level through three states. Before any list call it is an empty string
// and is sent as "". A list call with nullopt replaces it, and the next join sends a JSON null.
TEST_F(EndpointsTest, JoinBeforeAnyListSendsEmptyLevelAndListStoresTheLevel) {
    server.setResponder(clienttest::answer(200, "{}"));
    auto j = client.JoinTournament("t", "x");
    run(j);
    EXPECT_EQ(lastRequest().body, R"({"user_level":""})");
    EXPECT_EQ(client.apiClient().userLevel(), std::optional<std::string>(""));
    auto l = client.GetTourneyList("t", std::nullopt);
    run(l);
    auto d = client.JoinDuel("t", "x");
    run(d);
    EXPECT_EQ(lastRequest().body, R"({"user_level":null})");
}

// Two operations answer a reply of the wrong shape with a null record instead of a failure: the
// duel score, given an array for game_result, and the completed list, given a string for
// tourneylist. An error reported by the service must still fail the task.
TEST_F(EndpointsTest, GuardedReadersYieldNullButServiceErrorsStillFail) {
    server.setResponder(clienttest::answer(200, R"({"game_result":[1]})"));
    auto duel = client.SubmitDuelScore("t", "m", 1, "1", std::nullopt);
    run(duel);
    ASSERT_FALSE(duel.failed());
    EXPECT_EQ(duel.result(), nullptr);

    server.setResponder(clienttest::answer(200, R"({"tourneylist":"nope"})"));
    auto comp = client.getCompletedTourneyData("t", "1");
    run(comp);
    ASSERT_FALSE(comp.failed());
    EXPECT_EQ(comp.result(), nullptr);

    // The same bytes that gave the completed list a null record make this operation fail, so the
    // leniency belongs to the operation and not to the reply.
    server.setResponder(clienttest::answer(200, R"({"tourneylist":"nope"})"));
    auto list = client.GetTourneyList("t", std::string());
    run(list);
    EXPECT_TRUE(list.failed()) << "other readers fail";

    // The status is 200, so it is the error in the body that marks the failure, even for an
    // operation that tolerates misshapen replies.
    server.setResponder(clienttest::answer(200, R"({"error":"closed","errorcode":44})"));
    auto duel2 = client.SubmitDuelScore("t", "m", 1, "1", std::nullopt);
    run(duel2);
    // This assertion is what proves the failure; the try block below only looks at its contents.
    ASSERT_TRUE(duel2.failed());
    try {
        duel2.result();
    } catch (const Tolvyn::Server::TolvynException& e) {
        EXPECT_EQ(e.ErrorCode, 44);
        EXPECT_EQ(e.ErrorMsg, "closed");
    }
}

// Calls the lower-level API object directly for account, session refresh, health check and logout,
// checking paths, authorization and bodies.
TEST_F(EndpointsTest, OperationsNoFlowCalls) {
    auto& api = client.apiClient();
    server.setResponder(clienttest::answer(200, R"({"custom_id":"c","user":{"online":true}})"));
    auto acc = api.GetAccountAsync("bt");
    run(acc);
    ASSERT_FALSE(acc.failed());
    EXPECT_TRUE(acc.result()->User()->Online());
    auto r = lastRequest();
    EXPECT_EQ(r.target, "/v2/account");
    // Account requests carry neither the userid header nor the version and platform headers of the
    // tournament operations.
    EXPECT_EQ(callerHeaders(r), (H{{"Accept", "application/json"}, {"Authorization", "Bearer bt"}}));

    auto nullBody = api.SessionRefreshAsync("u", "p", nullptr);
    // Checked without stepping the engine: the null argument is rejected during the call itself.
    ASSERT_TRUE(nullBody.ready() && nullBody.failed()) << "fails at once";
    try {
        nullBody.result();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "'body' is required but was null.");
    }

    server.setResponder(clienttest::answer(200, R"({"token":"new"})"));
    auto body = std::make_shared<ApiSessionRefreshRequest>();
    body->fields.Token = "old";
    auto ref = api.SessionRefreshAsync("user", "pass", body);
    run(ref);
    ASSERT_FALSE(ref.failed());
    EXPECT_EQ(ref.result()->Token(), "new");
    r = lastRequest();
    EXPECT_EQ(r.target, "/v1/account/session/refresh");
    // Refresh authorizes with Basic credentials made from its user and password arguments, unlike
    // the account call with its Bearer token.
    EXPECT_EQ(r.header("Authorization"), "Basic dXNlcjpwYXNz");
    // The vars field was not set, yet it is sent as an empty object.
    EXPECT_EQ(r.body, R"({"token":"old","vars":{}})");

    auto health = api.HealthcheckAsync("h");
    run(health);
    EXPECT_FALSE(health.failed());
    EXPECT_EQ(lastRequest().target, "/healthcheck");

    auto logout = std::make_shared<ApiSessionLogoutRequest>();
    logout->fields.Token = "a";
    logout->fields.RefreshToken = "b";
    auto lo = api.SessionLogoutAsync("h", logout);
    run(lo);
    EXPECT_EQ(lastRequest().target, "/v1/session/logout");
    // The keys come out in a fixed order, refresh_token first, whatever order the fields were
    // assigned in.
    EXPECT_EQ(lastRequest().body, R"({"refresh_token":"b","token":"a"})");
}

// The address is built from scheme and host alone. A port has to be part of the host text to reach
// the address, as it is in the recording server's host and port string.
TEST_F(EndpointsTest, BaseAddressUsesSchemeAndHostWithoutThePortField) {
    // 9999 must not turn up in the address. If it were appended, the result would hold two ports.
    CommonClient withPort("http", server.hostPort(), 9999, "k");
    EXPECT_EQ(withPort.BaseAddress(), "http://" + server.hostPort() + "/");
    CommonClient prod("https", "tourney.example.org", 0, "k");
    EXPECT_EQ(prod.BaseAddress(), "https://tourney.example.org/");
    // This constructor takes only the key and a flag; scheme, host, port and timeout come from
    // defaults.
    CommonClient byDefault("key", true);
    EXPECT_EQ(byDefault.Scheme(), "http");
    EXPECT_EQ(byDefault.Port(), 8100);
    EXPECT_EQ(byDefault.Host(), CommonClient::DefaultHost());
    EXPECT_EQ(byDefault.Timeout(), 15);
    // Timeout is overloaded: with an argument it sets the value, without one it reads it.
    byDefault.Timeout(30);
    EXPECT_EQ(byDefault.Timeout(), 30);
    TournamentClient c(withPort);
    EXPECT_EQ(c.apiClient().baseUri(), "http://" + server.hostPort() + "/");
    // Still 15, because the 30 was set on another CommonClient.
    EXPECT_EQ(c.apiClient().Timeout, 15);
}
