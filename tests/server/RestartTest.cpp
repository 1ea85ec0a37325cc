/*
 * Checks what the database carries across two restarts of the service. The test builds up a scored
 * tournament, an open attempt, a duel run with a replay and a private tournament, then stops and
 * starts the service on the same dbPath_ and carries on from there. After a claim it restarts once
 * more to see that the claim still counts. Players are created anew after a restart, since a
 * Player keeps the port it was built with.
 */
#include "ServiceFixture.h"

namespace tourney::test {
namespace {

class RestartTest : public ServiceFixture {};

TEST_F(RestartTest, ARestartInTheMiddleKeepsPlayersScoresClaimsAndReplays) {
    // The same Config serves all three starts, so state seen after a restart comes from the
    // database.
    Config c = config();
    for (auto& d : c.duels) d.prizeWithoutFee = true;
    startService(c);
    auto alice = player("device-a", "Alice");
    auto bob = player("device-b", "Bob");
    const json list = alice->list().body;
    const std::string sprint = idOf(list, "Daily Rally Sprint");
    const std::string lb = alice->join(sprint).body["lb_id"];
    bob->join(sprint);
    alice->play(sprint);
    alice->submit(lb, 80);
    alice->play(sprint);  // left open across the restart
    const std::string duel = idOf(list, "Rally Duel", "duellist");
    const std::string match = alice->post("/v1/joinduel/" + duel, json::object()).body["leaderboard_id"];
    // Kept in a variable because the replay handed to a later opponent is compared with it as a
    // whole, including the null in the last interval.
    const json run = {
        {"game_data", {{"game_type", "timedrace"}}},
        {"time_type", true},
        {"interval_data", json::array({json{{"i", "0"}, {"d", "0"}}, json{{"i", "70000"}, {"d", nullptr}}})}};
    ASSERT_EQ(alice
                  ->post("/v1/submitduelscore/" + match,
                         json{{"score", "70"}, {"displayscore", "70"}, {"replay_data", run}})
                  .status,
              200);
    const std::string code =
        alice->post("/v1/createtournament", json{{"name", "Cup"}, {"duration", 48}, {"attempts", 3}})
            .body["join_code"];

    stopService();
    startService(c);
    alice = std::make_unique<Player>(port_, "device-a");
    Player bobAgain(port_, "device-b");
    // Bob does not authenticate again: his token from before the restart is reused, which is what
    // tests the stored session.
    bobAgain.setToken(bob->token());
    Reply re = alice->authenticate();
    EXPECT_FALSE(re.body["created"]);
    EXPECT_EQ(re.body["userName"], "Alice");
    EXPECT_EQ(bobAgain.get("/healthcheck").status, 200) << "sessions survive the restart";

    // The open attempt survived; scores before and after the restart count together.
    EXPECT_EQ(alice->submit(lb, 75).body["best_score"], 75);
    // Lower is better here: Alice's 75 replaced her 80, so Bob's 90 comes second.
    bobAgain.play(sprint);
    EXPECT_EQ(bobAgain.submit(lb, 90).body["rank"], 2);
    EXPECT_EQ(alice->leaderboard(lb).body["leaderboard"].size(), 2u);

    // Alice's duel run is there for a new player.
    auto cara = player("device-c");
    Reply j = cara->post("/v1/joinduel/" + duel, json::object());
    EXPECT_EQ(j.body["opponent"]["player_id"], alice->id());
    EXPECT_EQ(j.body["opponent"]["replay_data"], run);
    EXPECT_EQ(cara->post("/v1/joinprivatetournament", json{{"code", code}}).status, 200);

    // Noon plus 13 hours is 01:00 the next day, past the end of the daily tournament, so its
    // reward can be claimed.
    server_->clock().advance(13 * 3600);
    EXPECT_EQ(alice->claim(lb).body["reward_info"]["virtual"]["value"], 1000);
    stopService();
    startService(c);
    // startService() sets the clock back to kNoon, so the time has to be moved past the end again.
    server_->clock().advance(13 * 3600);
    alice = std::make_unique<Player>(port_, "device-a");
    alice->authenticate();
    EXPECT_EQ(alice->claim(lb).status, 409) << "a claim survives the restart";
    Player bobLater(port_, "device-b");
    bobLater.setToken(bob->token());
    EXPECT_EQ(bobLater.claim("all").body["reward_info"]["virtual"]["value"], 600);
    // The wallet is a JSON text inside the JSON reply and needs a second parse. The total holds
    // the 1000 gems once; a repeated payout would have made it 2090.
    EXPECT_EQ(json::parse(alice->get("/v2/account").body["wallet"].get<std::string>())["key_gems"], 1090);
}

}  // namespace
}  // namespace tourney::test
