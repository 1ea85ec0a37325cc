// The communication controller against the real reference service (and, where a reply must be
// malformed, a recording server): every operation with its handlers, the network check, the
// re-authentication, and the failures that reach the error handler or are dropped.

#include <nlohmann/json.hpp>

#include "RecordingServer.h"
#include "ServiceFixture.h"
#include "tournament/client/TolvynException.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/UserDataContainer.h"

using namespace connectortest;
using namespace Tolvyn::Tourney::Data;
using Tolvyn::Common::TolvynController;

namespace {

// Each test drives `comm` through two helpers that supply the handlers `s` and `e`: `ok` hands
// back the reply of an operation meant to succeed, `call` the whole outcome, with reply, error and
// number of handler calls. The replies do not reach the cache by themselves here; a test passes
// them to the matching `cache.Update...` method.
class CommunicationTest : public ServiceFixture {
protected:
    // A reference to the shared instance, so the fixture neither creates nor clears it; a test
    // that reads the cache loads the list first.
    UserDataContainer& cache = UserDataContainer::Instance();

    /// The lobby's load: the list into the cache; the id of the live tournament named `name`.
    std::string loadAndFind(const std::string& name) {
        // Fetch, store, then search by display name, because the other operations take the id and
        // not the name. An empty string means failure, and ADD_FAILURE does not stop the test, so
        // callers must assert on the id before using it.
        auto list = ok<IApiTourneyList>([&](auto s, auto e) { return comm.GetTourneydetail(s, e); });
        if (!list) return "";
        cache.UpdateTourneyData(*list);
        for (const auto& [id, t] : *cache.UpdatedTourneyData)
            if (t->_tournament->TourneyName == name) return id;
        ADD_FAILURE() << name << " is not live";
        return "";
    }
    // Searches the duels in the cache, so `loadAndFind` has to run first. Like there, an empty
    // string means not found.
    std::string duelId(const std::string& name) {
        for (const auto& [id, d] : *cache.MyDuels)
            if (d->TourneyName == name) return id;
        ADD_FAILURE() << name << " is not listed";
        return "";
    }
    // Builds a recording with two intervals, the last one without a value. `run(90, 90000)` gives
    // {"45000", "45"} and {"90000", nothing}, so a round trip through the service also has to
    // preserve a missing value.
    static std::shared_ptr<ReplayData> run(int score, int ms) {
        auto r = std::make_shared<ReplayData>();
        r->gameData = {{"game_type", "timedrace"}};
        r->intervalData = {{std::to_string(ms / 2), std::to_string(score / 2)},
                           {std::to_string(ms), std::nullopt}};
        return r;
    }
};

TEST_F(CommunicationTest, TournamentFromTheListToTheLeaderboard) {
    signIn("user-a", "Ana");
    controller.UserLevel = "7";
    const std::string id = loadAndFind("Daily Drift Masters");
    ASSERT_FALSE(id.empty());
    // A reference into the cache, not a copy: the later checks through `entry` hold only if the
    // join, play and score updates change this same object in place. The double dereference relies
    // on the id having just been found there.
    const TourneyDetail& entry = **cache.UpdatedTourneyData->find(id);
    EXPECT_FALSE(entry.isJoined);
    EXPECT_EQ(entry._tournament->metadata->at("Race"), "DriftOne");

    auto join = ok<IAPIJoinTourney>([&](auto s, auto e) { return comm.JoinTourney(id, s, e); });
    ASSERT_TRUE(join);
    // The cache is keyed by the tournament id, which the caller passes along with the reply.
    cache.UpdateTourneyDataOnJoin(id, *join);
    EXPECT_TRUE(entry.isJoined);

    auto play = ok<IApiPlayTourney>([&](auto s, auto e) { return comm.PlayTourney(id, "free", s, e); });
    ASSERT_TRUE(play);
    // Scores and leaderboards are addressed by this id from the play reply, not by the tournament
    // id, so an empty one would make the rest of the test meaningless.
    ASSERT_FALSE(play->LeaderBoardID().empty());
    cache.UpdateTourneyDataOnPlay(id, *play);
    EXPECT_EQ(entry._joinedTourneyData->CurrentAttempt, 1);

    auto score = ok<IApiSubmitScore>(
        [&](auto s, auto e) { return comm.SubmitScore(play->LeaderBoardID(), 4200, "4200", s, e); });
    ASSERT_TRUE(score);
    EXPECT_EQ(score->MyRank(), 1);
    EXPECT_EQ(score->BestScore(), 4200);
    // Feeds the submitted result back into the entry; the two checks below show that both score
    // and rank are carried over.
    cache.UpdateTourneyDataOnScore(id, *score);
    EXPECT_EQ(entry._joinedTourneyData->Score, 4200);
    EXPECT_EQ(entry._joinedTourneyData->MyRank, 1);

    auto lb = ok<IApiLeaderRecordList>(
        [&](auto s, auto e) { return comm.GetLeaderBoard(play->LeaderBoardID(), s, e); });
    ASSERT_TRUE(lb);
    // One player has submitted one score, so exactly one record is expected. The assert also
    // guards the `[0]` accesses that follow.
    ASSERT_EQ(lb->LeaderRecords().size(), 1u);
    EXPECT_EQ(lb->LeaderRecords()[0]->Score(), 4200);
    EXPECT_EQ(lb->LeaderRecords()[0]->PlayerId(), comm.getMyuserId());
    EXPECT_EQ(lb->LeaderRecords()[0]->Username(), "Ana");

    auto currencies = ok<IAPICurrencyList>([&](auto s, auto e) { return comm.GetCurrencyData(s, e); });
    ASSERT_TRUE(currencies);
    cache.UpdateCurrencyList(*currencies);
    // The name shown to players comes from the loaded list and need not resemble the key.
    EXPECT_EQ(cache.GetCurrencyName("key_gems"), "Coins");
    // The tournament is still running, so there is neither a reward to claim nor, further down, a
    // completed tournament to list.
    auto unclaimed = ok<IAPIUnclaimedRewards>([&](auto s, auto e) { return comm.UnclaimedRewards(s, e); });
    ASSERT_TRUE(unclaimed);
    EXPECT_TRUE(unclaimed->UnclaimedRewards().empty());
    auto done =
        ok<IAPICompTourneyList>([&](auto s, auto e) { return comm.GetCompletedTourneyData("1", s, e); });
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->CompTournaments().empty());
}

// Plays two tournaments, lets both end by moving the clock, then claims with a single request and
// tries one of them again.
TEST_F(CommunicationTest, EndedTournamentsAreCompletedAndClaimedAllAtOnce) {
    signIn("user-a", "Ana");
    std::vector<std::string> lbs;
    for (const char* name : {"Rally Two Open", "Daily Drift Masters"}) {
        const std::string id = loadAndFind(name);
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(ok<IAPIJoinTourney>([&](auto s, auto e) { return comm.JoinTourney(id, s, e); }));
        auto play = ok<IApiPlayTourney>([&](auto s, auto e) { return comm.PlayTourney(id, "free", s, e); });
        ASSERT_TRUE(play);
        ASSERT_TRUE(ok<IApiSubmitScore>(
            [&](auto s, auto e) { return comm.SubmitScore(play->LeaderBoardID(), 100, "100", s, e); }));
        // Kept because a single claim is made by leaderboard id; the first one is used for the
        // repeated claim at the end.
        lbs.push_back(play->LeaderBoardID());
    }
    // 13 hours, or 46800 seconds. The jump has to come after both scores, since joining and
    // playing need live tournaments.
    advance(13 * 3600);  // past the end of both and the grace period
    auto unclaimed = ok<IAPIUnclaimedRewards>([&](auto s, auto e) { return comm.UnclaimedRewards(s, e); });
    ASSERT_TRUE(unclaimed);
    ASSERT_EQ(unclaimed->UnclaimedRewards().size(), 2u);
    auto done =
        ok<IAPICompTourneyList>([&](auto s, auto e) { return comm.GetCompletedTourneyData("1", s, e); });
    ASSERT_TRUE(done);
    cache.UpdateCompTourneyData(*done);
    EXPECT_EQ(cache.CompletedTourney->size(), 2u);

    // The word "all" takes the place of a leaderboard id and covers both unclaimed rewards.
    auto all = ok<IAPIClaimData>([&](auto s, auto e) { return comm.GetClaim("all", s, e); });
    ASSERT_TRUE(all);
    EXPECT_EQ(all->RewardInfo()->Virtual()->Key(), "key_gems");
    // Only the sign of the amount is checked, so the test does not depend on the exact prize.
    EXPECT_GT(all->RewardInfo()->Virtual()->Value(), 0);
    auto after = ok<IAPIUnclaimedRewards>([&](auto s, auto e) { return comm.UnclaimedRewards(s, e); });
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->UnclaimedRewards().empty()) << "one request claimed everything";

    // Claiming again: the service refuses, and the error handler hears it.
    auto again = call<IAPIClaimData>([&](auto s, auto e) { return comm.GetClaim(lbs[0], s, e); });
    EXPECT_FALSE(again.reply);
    // Guards the dereferences below: without an error the optional is empty.
    ASSERT_TRUE(again.error);
    EXPECT_EQ(again.error->first, 409);
    EXPECT_FALSE(again.error->second.empty());
    // The log carries the fixed text, the code and the name of the operation. The match is
    // literal, so the two spaces before "StackTrace" count.
    EXPECT_TRUE(
        loggedContaining("Exception caught Hit >>>> Message : Our servers are not responding. Please try "
                         "after sometime. errorCode : 409  StackTrace : GetClaim"));
}

// Two players take the same duel in turn, and the second is matched against what the first one
// recorded. The lower score wins here: 90 beats the first opponent, and 120 then loses to 90.
TEST_F(CommunicationTest, SecondDuelPlayerMeetsTheFirstPlayersRecordedRun) {
    signIn("duel-a", "Ana");
    // The tournament itself is not used; the call fills the cache that `duelId` reads on the next
    // line.
    ASSERT_FALSE(loadAndFind("Daily Drift Masters").empty());
    const std::string duel = duelId("Rally Duel");
    auto ja = ok<IAPIJoinDuel>([&](auto s, auto e) { return comm.JoinDuel(duel, s, e); });
    ASSERT_TRUE(ja);
    EXPECT_EQ(ja->OpponenetData()->PlayerName(), "Rival");
    // Kept in a local because it is compared with the copy that the second player receives.
    auto mine = run(90, 90000);
    auto ra = ok<IApiSubmitDuelScore>(
        [&](auto s, auto e) { return comm.SubmitDuelScore(ja->LeaderBoardID(), 90, "01:30", s, e, mine); });
    ASSERT_TRUE(ra);
    EXPECT_EQ(ra->result()->resultDisplay(), "won");

    // Switches the same controller to another user. The duel id stays valid, but each player
    // submits with the leaderboard id from their own join reply.
    signIn("duel-b", "Bo");
    auto jb = ok<IAPIJoinDuel>([&](auto s, auto e) { return comm.JoinDuel(duel, s, e); });
    ASSERT_TRUE(jb);
    EXPECT_EQ(jb->OpponenetData()->PlayerName(), "Ana");
    // Converts the opponent's replay from its wire form back into the type that was submitted, so
    // both sides can be compared field by field.
    auto theirs = ReplayData::FromWire(*jb->OpponenetData()->ReplayData());
    // Must be an assert, because the loop indexes both lists by the length of `mine`.
    ASSERT_EQ(theirs->intervalData.size(), mine->intervalData.size());
    for (size_t k = 0; k < mine->intervalData.size(); ++k) {
        EXPECT_EQ(theirs->intervalData[k].i, mine->intervalData[k].i);
        EXPECT_EQ(theirs->intervalData[k].d, mine->intervalData[k].d);
    }
    EXPECT_EQ(theirs->gameData, mine->gameData);

    // A duel submitted without a recording is accepted with no replay.
    auto rb = ok<IApiSubmitDuelScore>([&](auto s, auto e) {
        return comm.SubmitDuelScore(jb->LeaderBoardID(), 120, "02:00", s, e, nullptr);
    });
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->result()->resultDisplay(), "lose");
}

// The host creates the tournament and obtains its join code; the guest enters with that code but
// plays by tournament id.
TEST_F(CommunicationTest, FriendlyTournamentCreatedJoinedAndPlayed) {
    signIn("host", "Hana");
    auto created =
        ok<IAPICreateFriendly>([&](auto s, auto e) { return comm.CreateFriendly("Cup", 2, 3, s, e); });
    ASSERT_TRUE(created);
    const std::string id = created->Tourneyid();
    auto details = ok<IAPIFriendlyTourneyList>([&](auto s, auto e) { return comm.GetFriendlyDetails(s, e); });
    ASSERT_TRUE(details);
    ASSERT_EQ(details->friendlyTournaments().size(), 1u);
    EXPECT_EQ(details->friendlyTournaments()[0]->TournamentName(), "Cup");
    auto list = ok<IApiTourneyList>([&](auto s, auto e) { return comm.GetTourneydetail(s, e); });
    cache.UpdateTourneyData(*list);
    ASSERT_TRUE(cache.UpdatedFriendlyData->find(id));
    // The code is read from the host's cache entry and copied to a local before the guest signs
    // in.
    const std::string code = (*cache.UpdatedFriendlyData->find(id))->_joinedTourneyData->JoinCode;
    ASSERT_FALSE(code.empty());

    signIn("guest", "Gil");
    auto joined = ok<IAPIJoinFriendly>([&](auto s, auto e) { return comm.JoinFriendly(code, s, e); });
    ASSERT_TRUE(joined);
    auto play =
        ok<IApiPlayFriendlyTourney>([&](auto s, auto e) { return comm.PlayFriendlyTourney(id, s, e); });
    ASSERT_TRUE(play);
    auto score = ok<IApiSubmitScore>(
        [&](auto s, auto e) { return comm.SubmitScore(play->LeaderBoardID(), 77, "77", s, e); });
    ASSERT_TRUE(score);
    // The guest is the only one to have submitted a score, hence rank 1.
    EXPECT_EQ(score->MyRank(), 1);
}

TEST_F(CommunicationTest, ServiceErrorsReachTheErrorHandlerAlsoFromTheSuccessHandler) {
    signIn("user-a", "Ana");
    auto unknown = call<IAPIJoinTourney>([&](auto s, auto e) { return comm.JoinTourney("t-nope", s, e); });
    EXPECT_FALSE(unknown.reply);
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->first, 404);
    // One call in total: the error handler ran once and the success handler did not run as well.
    EXPECT_EQ(unknown.calls, 1);

    // A success handler that raises the service's exception gets its error handler called too.
    std::vector<std::string> seen;
    // Called directly instead of through `call`, because the success handler itself has to throw.
    // The returned task is then stepped by hand until it is ready.
    auto t = comm.GetCurrencyData(
        [&](std::shared_ptr<IAPICurrencyList>) {
            seen.push_back("ok");
            throw Tolvyn::Server::TolvynException(77, "the handler refused");
        },
        [&](int code, std::string msg) { seen.push_back(std::to_string(code) + " " + msg); });
    ASSERT_TRUE(stepUntil([&] { return t.ready(); }));
    // The order matters: success handler first, then the error handler with the code and message
    // of the exception itself, 77 and its text.
    EXPECT_EQ(seen, (std::vector<std::string>{"ok", "77 the handler refused"}));

    // Null handlers: the request is sent and its reply dropped.
    auto quiet = comm.JoinTourney("t-nope", nullptr, nullptr);
    ASSERT_TRUE(stepUntil([&] { return quiet.ready(); }));
    // A refused request without handlers still ends normally; the error does not surface as a
    // failed task.
    EXPECT_FALSE(quiet.failed());
    auto plain = comm.GetCurrencyData(nullptr, nullptr);
    ASSERT_TRUE(stepUntil([&] { return plain.ready(); }));
    EXPECT_FALSE(plain.failed());

    // Any other failure of a success handler is dropped: no error handler.
    auto other = call<IAPICurrencyList>([&](auto, auto e) {
        // The real error handler `e` is passed on, so a wrongly forwarded exception would show up
        // in `other.error`.
        return comm.GetCurrencyData(
            [](std::shared_ptr<IAPICurrencyList>) { throw std::runtime_error("bug"); }, e);
    });
    EXPECT_FALSE(other.error);
}

TEST_F(CommunicationTest, WithoutNetworkTheDialogueOpensAndNoHandlerIsCalled) {
    signIn("user-a", "Ana");
    // Set after the sign-in, so that only the join meets the missing network.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    auto o = call<IAPIJoinTourney>([&](auto s, auto e) { return comm.JoinTourney("t1", s, e); });
    EXPECT_EQ(o.calls, 0);
    const ScreenCall* d = screens.last("ShowPanel");
    // `last` returns null when no panel was opened, so this has to hold before `d` is used.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->panel, Panels::DialoguePanel);
    EXPECT_EQ(d->prev, Panels::None);
    // The whole map is compared, so an additional entry, such as a second button, would fail as
    // well as a missing one.
    EXPECT_EQ(d->meta,
              (PanelMetadata{{"Header", "Server Error"},
                             {"DialogBody",
                              "You don't have active internet connection. Please check your internet "
                              "connection and try again."},
                             {"Btn1Name", "Home"}}));
    EXPECT_FALSE(d->checkUnclaimed);
}

TEST_F(CommunicationTest, AMissingSessionIsRefreshedOnceBeforeTheRequest) {
    signIn("user-a", "Ana");
    // Remembered so that the refreshed token can be shown to be a new one and not the old one
    // restored.
    const std::string first = controller.getAuthToken();
    controller.setAuthToken("");  // the token is dropped
    auto a = ok<IAPICurrencyList>([&](auto s, auto e) { return comm.GetCurrencyData(s, e); });
    EXPECT_TRUE(a);
    EXPECT_FALSE(controller.getAuthToken().empty());
    EXPECT_NE(controller.getAuthToken(), first) << "a new authentication";

    // Goes further than an empty token: the accessors must cope with no session and answer with
    // nothing and an empty string.
    controller.CurrentSession.reset();  // no session at all
    EXPECT_EQ(comm.getMyuserId(), std::nullopt);
    EXPECT_EQ(comm.getAuthToken(), "");
    auto b = ok<IAPIUnclaimedRewards>([&](auto s, auto e) { return comm.UnclaimedRewards(s, e); });
    EXPECT_TRUE(b);
    // The user id is back although the test did not sign in again; the request did it.
    EXPECT_TRUE(comm.getMyuserId().has_value());

    // A refresh that fails (the service does not know the secret) drops the request silently.
    connect("127.0.0.1:" + std::to_string(service->port()), "wrong-secret");
    // The session is dropped after connecting with the wrong secret, so the next request has to
    // authenticate with it and fails.
    controller.CurrentSession.reset();
    auto c = call<IAPICurrencyList>([&](auto s, auto e) { return comm.GetCurrencyData(s, e); });
    EXPECT_EQ(c.calls, 0);
    EXPECT_FALSE(TolvynController::ChechkForSession());
}

TEST_F(CommunicationTest, OperationsBeforeInitCallNoHandler) {
    // Without the client there is nothing to send through, and the operation must still end with
    // neither handler called.
    comm._client.reset();
    signIn("user-a", "Ana");
    auto o = call<IAPICurrencyList>([&](auto s, auto e) { return comm.GetCurrencyData(s, e); });
    EXPECT_EQ(o.calls, 0);
}

/// Replies the service could never have sent: each ends in a defined way.
class BadReplyTest : public ServiceFixture {
protected:
    testnet::RecordingServer peer;
    // `body`, `status` and `delay` are read by the responder at each request, so a test sets them
    // before its call. Authentication ignores them.
    std::string body;
    int status = 200;
    std::chrono::milliseconds delay{0};

    // The base set-up runs first, then the connection is pointed at the recording server. The
    // responder must be in place before the sign-in, which already sends a request to it.
    void SetUp() override {
        ServiceFixture::SetUp();
        peer.setResponder([this](const testnet::RecordedRequest& r) {
            testnet::Reply out;
            // Authentication gets a good answer whatever the test has set, so only the operation
            // under test meets the bad reply.
            if (r.path == "/v1/authenticate") {
                out.body = R"({"player_id":"p-1","token":"tk-1","userName":"Ana"})";
                return out;
            }
            out.status = status;
            out.body = body;
            out.delay = delay;
            return out;
        });
        connect(peer.hostPort());
        signIn("user-a", "Ana");
    }
};

TEST_F(BadReplyTest, MalformedWrongTypedAndCutOffRepliesCallNoHandler) {
    // Each row pairs a reply with its expected end. An error body counts even under status 200
    // (403, "banned"); a 503 with an empty body gives -1 and the fixed text; an `errorcode` sent
    // as the string "400" is still reported as the number 400.
    const struct {
        const char* name;
        int status;
        const char* body;
        std::optional<int> errorCode;  // none: dropped without a handler
        const char* message;
    } cases[] = {
        {"not JSON", 200, "<html>busy</html>", std::nullopt, ""},
        {"cut off", 200, R"({"tourneylist":[{"detail":{"tourney_id":"t1","na)", std::nullopt, ""},
        {"wrong type", 200, R"({"tourneylist":5})", std::nullopt, ""},
        {"wrong nested type", 200, R"({"tourneylist":[{"detail":{"max_players":"fifty"}}]})", std::nullopt,
         ""},
        {"empty", 200, "", std::nullopt, ""},
        {"array", 200, "[]", std::nullopt, ""},
        {"error in a success reply", 200, R"({"error":"banned","errorcode":403})", 403, "banned"},
        {"error status without body", 503, "", -1,
         "Our servers are not responding. Please try after sometime."},
        {"error status with a JSON error", 400, R"({"error":"bad id","errorcode":"400"})", 400, "bad id"},
    };
    for (const auto& c : cases) {
        // Adds the name of the case to any failure message, as the rows share the same checks.
        SCOPED_TRACE(c.name);
        status = c.status;
        body = c.body;
        auto o = call<IApiTourneyList>([&](auto s, auto e) { return comm.GetTourneydetail(s, e); });
        EXPECT_FALSE(o.reply);
        // With a code, the error handler must have received exactly this code and text; without
        // one, neither handler may have run.
        if (c.errorCode) {
            ASSERT_TRUE(o.error);
            EXPECT_EQ(o.error->first, *c.errorCode);
            EXPECT_EQ(o.error->second, c.message);
        } else {
            EXPECT_EQ(o.calls, 0);
        }
    }
}

TEST_F(BadReplyTest, RequestsWhoseUnreadableReplyIsNoReplyCallNoHandler) {
    // Valid JSON with the wrong shapes: an object where a list belongs and a list where an object
    // belongs. One body serves both requests, each failing on its own field.
    body = R"({"tourneylist":{"a":1},"game_result":[]})";
    auto done =
        call<IAPICompTourneyList>([&](auto s, auto e) { return comm.GetCompletedTourneyData("1", s, e); });
    EXPECT_EQ(done.calls, 0);
    auto duel = call<IApiSubmitDuelScore>(
        [&](auto s, auto e) { return comm.SubmitDuelScore("m1", 5, "5", s, e, nullptr); });
    EXPECT_EQ(duel.calls, 0);
    // The log line is the only trace the caller gets, and it names the operation.
    EXPECT_TRUE(loggedContaining("SubmitDuelScore ended without a reply: the reply does not read"));
}

TEST_F(BadReplyTest, AServiceThatNeverAnswersEndsTheRequestWithoutAHandler) {
    // A timeout of 1 runs out well before the reply, which is held back for 4 seconds.
    comm._client->apiClient().Timeout = 1;
    delay = std::chrono::milliseconds(4000);
    // The body is well formed, so the delay is the only reason for the missing reply.
    body = R"({"currencylist":[]})";
    auto o = call<IAPICurrencyList>([&](auto s, auto e) { return comm.GetCurrencyData(s, e); }, 10);
    EXPECT_EQ(o.calls, 0);
    EXPECT_TRUE(loggedContaining("GetCurrencyData ended without a reply"));
}

}  // namespace
