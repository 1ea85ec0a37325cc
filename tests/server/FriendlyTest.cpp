/*
 * These tests follow player-made tournaments from creation to their end over HTTP, and check the
 * clean-up of typed join codes directly. The creator gets a code, others enter with it, and
 * everyone then plays and submits through the same routes as in other tournaments. The long test
 * is one story whose steps depend on each other: counts, attempts and the moved clock carry over
 * from one step to the next.
 */
#include "ServiceFixture.h"

#include "tourney/FriendlyService.h"

namespace tourney::test {
namespace {

class FriendlyTest : public ServiceFixture {
protected:
    // The fields are taken as JSON values, not as strings and integers, so that a test can also
    // send a wrong type, such as "2" for the attempts.
    static Reply create(Player& p, const json& name, const json& attempts, const json& duration) {
        return p.post("/v1/createtournament",
                      json{{"name", name}, {"duration", duration}, {"attempts", attempts}});
    }
};

TEST_F(FriendlyTest, CreatedByOneJoinedByCodeByAnotherPlayedByBoth) {
    startService(config());
    auto alice = player("device-a", "Alice");
    auto bob = player("device-b", "Bob");
    auto cara = player("device-c", "Cara");
    Reply c = create(*alice, "  Sunday Cup ", 2, 24);
    ASSERT_EQ(c.status, 200) << c.body.dump();
    EXPECT_EQ(c.body["name"], "Sunday Cup");
    EXPECT_EQ(c.body["category"], 3);
    EXPECT_EQ(c.body["max_entry_count"], 2);
    EXPECT_EQ(c.body["entry_fee"], 0);
    // The creator is a member from the start, so the count is 1 here and 2 once Bob has joined.
    EXPECT_EQ(c.body["current_players"], 1);
    EXPECT_EQ(c.body["start_time"], "2026-03-10T12:00:00Z");
    EXPECT_EQ(c.body["end_time"], "2026-03-11T12:00:00Z");
    EXPECT_TRUE(c.body["rewardlist"].is_array() && c.body["rewardlist"].empty());
    EXPECT_TRUE(json::parse(c.body["metadata"].get<std::string>()).contains("Race"));
    const std::string id = c.body["tourney_id"];
    const std::string code = c.body["join_code"];
    ASSERT_EQ(code.size(), 8u);
    // Characters that are easily mistaken for one another do not occur in a code.
    EXPECT_EQ(code.find_first_of("01OIL"), std::string::npos);

    // The code is found whatever the letter case and surrounding spaces.
    std::string typed = "  " + code + " ";
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (auto& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Reply j = bob->post("/v1/joinprivatetournament", json{{"code", typed}});
    ASSERT_EQ(j.status, 200) << j.body.dump();
    EXPECT_EQ(j.body["leaderboard"][0]["reward_amt"], "Sunday Cup");
    // A second entry by the same player is a conflict, and so is one by the creator, who is
    // already in.
    EXPECT_EQ(bob->post("/v1/joinprivatetournament", json{{"code", code}}).status, 409);
    EXPECT_EQ(alice->post("/v1/joinprivatetournament", json{{"code", code}}).status, 409);
    EXPECT_EQ(bob->post("/v1/joinprivatetournament", json{{"code", "ZZZZZZ"}}).status, 404);
    EXPECT_EQ(bob->post("/v1/joinprivatetournament", json{{"code", "   "}}).status, 400);
    EXPECT_EQ(cara->join(id).status, 403) << "friendly tournaments are joined by code only";

    for (auto* p : {alice.get(), bob.get()}) {
        const json priv = p->list().body["privatelist"];
        ASSERT_EQ(priv.size(), 1u);
        EXPECT_EQ(priv[0]["detail"]["tourney_id"], id);
        EXPECT_EQ(priv[0]["joined"]["join_code"], code);
        EXPECT_EQ(priv[0]["detail"]["current_players"], 2);
    }
    EXPECT_TRUE(cara->list().body["privatelist"].empty());

    const std::string lb = "lb" + id.substr(1);
    // The friendly client path plays with no body at all.
    ASSERT_EQ(alice->post("/v1/playtournament/" + id, nullptr).status, 200);
    EXPECT_EQ(alice->submit(lb, 120).status, 200);
    ASSERT_EQ(bob->play(id).status, 200);
    EXPECT_EQ(bob->submit(lb, 150).status, 200);
    // Bob has used one of his two attempts. This refused play does not cost him the second,
    // because the plain play after it still succeeds and only the next one hits the limit.
    EXPECT_EQ(bob->play(id, "adv").status, 409);
    ASSERT_EQ(bob->play(id).status, 200);
    EXPECT_EQ(bob->play(id).status, 409) << "two attempts";
    Reply board = alice->leaderboard(lb);
    ASSERT_EQ(board.status, 200);
    ASSERT_EQ(board.body["leaderboard"].size(), 2u);
    EXPECT_EQ(cara->leaderboard(lb).status, 403);

    // The tournament lasts 24 hours, so this lands 301 seconds after its end_time.
    server_->clock().advance(24 * 3600 + 301);
    for (auto* p : {alice.get(), cara.get()})
        ASSERT_EQ(p->authenticate().status, 200);  // day-old sessions expired
    // The ended tournament is still known by its code: the answer is 409, not the 404 of an
    // unknown code.
    EXPECT_EQ(cara->post("/v1/joinprivatetournament", json{{"code", code}}).status, 409);
    EXPECT_TRUE(alice->list().body["privatelist"].empty());
    const json done = alice->completed("3").body["tourneylist"];
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["value"], 0) << "friendly tournaments pay no rewards";
    EXPECT_TRUE(alice->get("/v1/unclaimedrewards").body["unclaimed"].empty());
}

// The accepted values mark the edges of the ranges: 1 to 20 attempts and 1 to 168 hours, with 0,
// 21 and 169 just outside.
TEST_F(FriendlyTest, CreationIsValidated) {
    startService(config());
    auto p = player("device-a");
    EXPECT_EQ(create(*p, "Cup", 1, 1).status, 200);
    EXPECT_EQ(create(*p, "Cup", 20, 168).status, 200);
    EXPECT_EQ(create(*p, "   ", 2, 24).status, 400);
    EXPECT_EQ(create(*p, std::string(25, 'x'), 2, 24).status, 400);
    EXPECT_EQ(create(*p, "Cup\n", 2, 24).status, 200) << "surrounding white space is trimmed";
    EXPECT_EQ(create(*p, "C\x01up", 2, 24).status, 400);
    EXPECT_EQ(create(*p, "Cup", 0, 24).status, 400);
    EXPECT_EQ(create(*p, "Cup", 21, 24).status, 400);
    EXPECT_EQ(create(*p, "Cup", 2, 0).status, 400);
    EXPECT_EQ(create(*p, "Cup", 2, 169).status, 400);
    EXPECT_EQ(create(*p, "Cup", "2", 24).status, 400);
    EXPECT_EQ(create(*p, 5, 2, 24).status, 400);
    // Three creations succeeded above, so these seven bring the player to ten, and the eleventh is
    // refused with 409.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(create(*p, "More", 1, 1).status, 200);
    EXPECT_EQ(create(*p, "One too many", 1, 1).status, 409);
}

// A code is put in upper case and loses its spaces and tabs. Any other character that is not part
// of a code makes the whole result empty instead of being skipped, so "AB-3" gives "" and not
// "AB3".
TEST(FriendlyCodeTest, TypedCodesAreNormalized) {
    EXPECT_EQ(FriendlyService::normalizeCode(" ab3De9 "), "AB3DE9");
    EXPECT_EQ(FriendlyService::normalizeCode("ab3 De9"), "AB3DE9") << "spaces inside a code";
    EXPECT_EQ(FriendlyService::normalizeCode("\tAB3\tDE9  "), "AB3DE9");
    EXPECT_EQ(FriendlyService::normalizeCode("AB3\nDE9"), "") << "only spaces and tabs are dropped";
    EXPECT_EQ(FriendlyService::normalizeCode("    "), "");
    EXPECT_EQ(FriendlyService::normalizeCode("AB-3"), "");
    EXPECT_EQ(FriendlyService::normalizeCode(""), "");
    EXPECT_EQ(FriendlyService::normalizeCode("' OR 1=1 --"), "");
}

}  // namespace
}  // namespace tourney::test
