// The service's refusals as the client sees them: a TolvynException whose ErrorCode is the
// status and whose ErrorMsg is the service's own text; the general message stays the default.

#include <functional>

#include "EndToEndFixture.h"

namespace e2e {
namespace {

using namespace Tolvyn::Tourney::Data;
using Tolvyn::Server::TolvynException;

class ErrorTest : public EndToEndFixture {
protected:
    Player a;
    std::string tid, lb, duel, friendly;

    void SetUp() override {
        EndToEndFixture::SetUp();
        a = signIn("err-a", "Alice");
        auto t = findTournament(a, templateName(1, 0));
        ASSERT_TRUE(t);
        tid = t->TourneyDetail()->Tourneyid();
        auto list = ok(client->GetTourneyList(a.token, std::string("1")));
        ASSERT_TRUE(list);
        ASSERT_FALSE(list->Duels().empty());
        duel = list->Duels()[0]->Tourneyid();
        auto f = ok(client->CreateFriendly(a.token, "Errors Cup", 1, 1));
        ASSERT_TRUE(f);
        friendly = f->Tourneyid();
        auto j = ok(client->JoinTournament(a.token, tid));
        ASSERT_TRUE(j);
        lb = j->LeaderBoardID();
    }
};

struct Refusal {
    const char* what;
    int code;
    const char* message;  // the service's words, or "" when only the code is fixed
};

TEST_F(ErrorTest, EveryErrorClassReachesTheClientWithCodeAndMessage) {
    using Op = std::function<engine::Task<void>()>;
    auto run = [](auto task) -> engine::Task<void> { (void)co_await task; };
    const std::string bad = "not-a-session-token";
    const std::vector<std::pair<Refusal, Op>> cases = {
        {{"list, unknown token", 401, "the session token is unknown or has expired"},
         [&] { return run(client->GetTourneyList(bad, std::string("1"))); }},
        {{"leaderboard, no token", 401, "a bearer token is required"},
         [&] { return run(client->getLeaderBoard("", lb)); }},
        {{"unclaimed, unknown token", 401, "the session token is unknown or has expired"},
         [&] { return run(client->UnclaimedRewards(bad)); }},
        {{"join an unknown tournament", 404, "no tournament with id t999999"},
         [&] { return run(client->JoinTournament(a.token, "t999999")); }},
        {{"leaderboard of nothing", 404, "no leaderboard with id lb999999"},
         [&] { return run(client->getLeaderBoard(a.token, "lb999999")); }},
        {{"an id with a slash and a space", 404, ""},
         [&] { return run(client->JoinTournament(a.token, "t1/x y")); }},
        {{"claim of nothing", 404, ""}, [&] { return run(client->GetClaimData(a.token, "lb999999")); }},
        {{"join twice", 409, "you have already joined this tournament"},
         [&] { return run(client->JoinTournament(a.token, tid)); }},
        {{"score without a play", 409, "no open attempt: start a play before submitting a score"},
         [&] { return run(client->SubmitScore(a.token, lb, 10, "10", std::nullopt)); }},
        {{"negative score", 400, ""},
         [&] { return run(client->SubmitScore(a.token, lb, -5, "-5", std::nullopt)); }},
        {{"score beyond 32 bits", 400, ""},
         [&] { return run(client->SubmitScore(a.token, lb, 1LL << 40, "big", std::nullopt)); }},
        {{"unknown attempt type", 400, "\"buy_type\" must be \"free\" or \"adv\""},
         [&] { return run(client->PlayTourney(a.token, tid, "gold")); }},
        {{"a duel joined as a tournament", 400, "duels are joined with joinduel"},
         [&] { return run(client->JoinTournament(a.token, duel)); }},
        {{"completed of an unknown category", 400, "\"category\" must be 1, 2 or 3"},
         [&] { return run(client->getCompletedTourneyData(a.token, "9")); }},
        {{"replay time keys going back", 400, "replay time keys must not decrease"},
         [&] {
             nlohmann::ordered_json r = {
                 {"game_data", nlohmann::ordered_json::object()},
                 {"time_type", true},
                 {"interval_data", {{{"i", "500"}, {"d", "1"}}, {{"i", "100"}, {"d", "2"}}}}};
             return run(client->SubmitScore(a.token, lb, 10, "10", r));
         }},
        {{"a body over 1 MiB", 413, ""},
         [&] {
             nlohmann::ordered_json r = {{"game_data", {{"game_type", "timedrace"}}}, {"time_type", true}};
             r["interval_data"] =
                 nlohmann::ordered_json::array({{{"i", "0"}, {"d", std::string(1200 * 1024, 'x')}}});
             return run(client->SubmitScore(a.token, lb, 10, "10", r));
         }},
        {{"friendly without a name", 400, ""},
         [&] { return run(client->CreateFriendly(a.token, "   ", 2, 3)); }},
        {{"friendly with no attempts", 400, ""},
         [&] { return run(client->CreateFriendly(a.token, "Cup", 0, 3)); }},
        {{"friendly for a month", 400, ""},
         [&] { return run(client->CreateFriendly(a.token, "Cup", 2, 720)); }},
        {{"empty friendly code", 400, ""}, [&] { return run(client->JoinFriendly(a.token, "  ")); }},
        {{"play without a join", 403, "join the tournament before playing"},
         [&] { return run(client->PlayTourney(signIn("err-b", "Bruno").token, tid, "free")); }},
        {{"a friendly joined as a tournament", 403, "friendly tournaments are joined with their code"},
         [&] { return run(client->JoinTournament(a.token, friendly)); }},
    };
    for (const auto& [want, op] : cases) {
        SCOPED_TRACE(want.what);
        auto e = serviceError(op());
        ASSERT_TRUE(e);
        EXPECT_EQ(e->ErrorCode, want.code);
        if (*want.message)
            EXPECT_EQ(e->ErrorMsg, want.message);
        else
            EXPECT_FALSE(e->ErrorMsg.empty());
        EXPECT_EQ(std::string(e->what()), TolvynException::DefaultMessage);
    }
}

TEST_F(ErrorTest, AWrongAppSecretGetsNoSession) {
    auto direct = serviceError(controller->BaseClient()->AuthenticateUser(
        kGameId, "err-c", "Chen", "wrong-secret-0123456789", "", false));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->ErrorCode, 401);
    EXPECT_EQ(direct->ErrorMsg, "invalid game id or app secret");

    // Through the session controller: the failure ends StartSession unreported, no session.
    controller->SetupSDKVariable(kGameId, "wrong-secret-0123456789", "ad-e2e");
    controller->CurrentSession.reset();
    auto t = controller->StartSession("Chen", std::string("err-c"), false);
    ASSERT_TRUE(await(t));
    EXPECT_TRUE(t.failed());
    EXPECT_FALSE(Tolvyn::Common::TolvynController::ChechkForSession());
    EXPECT_FALSE(controller->WaitForSession);
}

}  // namespace
}  // namespace e2e
