/*
 * Plays duels through the HTTP interface: joining a duel opens a match against a recorded run, and
 * submitting a score with a replay settles it at once. A submitted run can become the opponent of
 * a later player, so the order of joins and submits decides who meets whom. The tests cover
 * pairing, results and prizes, access to matches, the limits on opening them, and the checks on
 * replays. Expiry and limits are tested by moving the server's clock forward.
 */
#include "ServiceFixture.h"

namespace tourney::test {
namespace {

class DuelTest : public ServiceFixture {
protected:
    // Builds a run of three samples at the start, the middle and the end, with times and data as
    // text. replay(90000, 90) has the times "0", "45000" and "90000" with the data "0", "45" and
    // null; the null marks the end of the run.
    static json replay(std::int64_t endMs, std::int64_t score) {
        return json{{"game_data", {{"game_type", "timedrace"}}},
                    {"time_type", true},
                    {"interval_data",
                     json::array({json{{"i", "0"}, {"d", "0"}},
                                  json{{"i", std::to_string(endMs / 2)}, {"d", std::to_string(score / 2)}},
                                  json{{"i", std::to_string(endMs)}, {"d", nullptr}}})}};
    }
    // Scores are sent as text. match is the leaderboard_id that joining returned, not the id of
    // the duel.
    static Reply submitDuel(Player& p, const std::string& match, std::int64_t score, const json& rep) {
        return p.post("/v1/submitduelscore/" + match, json{{"score", std::to_string(score)},
                                                           {"displayscore", std::to_string(score)},
                                                           {"replay_data", rep}});
    }
    static Reply joinDuel(Player& p, const std::string& id) {
        return p.post("/v1/joinduel/" + id, json{{"user_level", nullptr}});
    }
    // The defaults, with duels that pay their prize although no entry fee is charged.
    static Config paying(json overlay = json::object()) {
        Config c = config(overlay);
        // Changed on the finished config, so it applies to each duel whatever the overlay says.
        for (auto& d : c.duels) d.prizeWithoutFee = true;
        return c;
    }
};

// The players take their turns in a fixed order, because each pairing depends on the runs recorded
// before it. In this duel the score is a time in seconds and the lower one wins.
TEST_F(DuelTest, ASecondPlayerMeetsTheFirstPlayersRecordedRun) {
    startService(paying());
    auto alice = player("device-a", "Alice");
    auto bob = player("device-b", "Bob");
    auto cara = player("device-c", "Cara");
    const std::string duel = idOf(alice->list().body, "Rally Duel", "duellist");

    // Nobody has played yet: the reference run of the duel.
    Reply j = joinDuel(*alice, duel);
    ASSERT_EQ(j.status, 200) << j.body.dump();
    const std::string m1 = j.body["leaderboard_id"];
    // Refers into j.body, so it may be read only until j is assigned the next reply.
    const json& opp = j.body["opponent"];
    // The id "0" belongs to the reference run, which has no player behind it.
    EXPECT_EQ(opp["player_id"], "0");
    EXPECT_EQ(opp["player_name"], "Rival");
    // The metadata is JSON held as text and has to be parsed a second time.
    EXPECT_EQ(json::parse(opp["metadata"].get<std::string>())["Race"], "RaceDuel");
    EXPECT_EQ(opp["replay_data"]["time_type"], true);
    EXPECT_EQ(opp["replay_data"]["interval_data"].back()["i"], "95000");
    EXPECT_TRUE(opp["replay_data"]["interval_data"].back()["d"].is_null());

    // 90 s beats the reference 95 s; the reference run still goes on for 5 s.
    const json aliceRun = replay(90000, 90);
    Reply r = submitDuel(*alice, m1, 90, aliceRun);
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["game_result"]["result"], "won");
    EXPECT_EQ(r.body["game_result"]["rank"], 1);
    EXPECT_EQ(r.body["game_result"]["reward_info"]["virtual"],
              json::parse(R"({"key":"key_gems","value":90})"));
    EXPECT_EQ(r.body["delay"], 5);
    ASSERT_EQ(r.body["leaderboard"].size(), 2u);
    EXPECT_EQ(r.body["leaderboard"][0]["player_id"], alice->id());
    EXPECT_EQ(r.body["leaderboard"][0]["reward_info"]["virtual"]["value"], 90);
    EXPECT_EQ(r.body["leaderboard"][1]["player_id"], "0");
    EXPECT_EQ(r.body["leaderboard"][1]["reward_info"]["virtual"]["value"], 0);
    // A match takes one score; even a better time sent later is refused.
    EXPECT_EQ(submitDuel(*alice, m1, 80, aliceRun).status, 409);

    // Bob is paired with Alice's recorded run and loses to it.
    j = joinDuel(*bob, duel);
    ASSERT_EQ(j.status, 200);
    EXPECT_EQ(j.body["opponent"]["player_id"], alice->id());
    EXPECT_EQ(j.body["opponent"]["player_name"], "Alice");
    // The run comes back exactly as Alice sent it, not rebuilt or shortened.
    EXPECT_EQ(j.body["opponent"]["replay_data"], aliceRun);
    const std::string m2 = j.body["leaderboard_id"];
    r = submitDuel(*bob, m2, 100, replay(100000, 100));
    EXPECT_EQ(r.body["game_result"]["result"], "lose");
    EXPECT_EQ(r.body["game_result"]["rank"], 2);
    EXPECT_EQ(r.body["game_result"]["reward_info"]["virtual"]["value"], 0);
    // Alice's run ended at 90 seconds and Bob's at 100, so nothing is left to wait for. In the
    // first match the delay was 95 - 90 = 5.
    EXPECT_EQ(r.body["delay"], 0);
    EXPECT_EQ(r.body["leaderboard"][1]["player_id"], alice->id());
    EXPECT_EQ(r.body["leaderboard"][1]["reward_info"]["virtual"]["value"], 90)
        << "the loser sees the winner's prize";

    // Cara: runs of 90 (Alice) and 100 (Bob) are equally near the reference 95; the newer one is taken.
    j = joinDuel(*cara, duel);
    EXPECT_EQ(j.body["opponent"]["player_id"], bob->id());
    // Cara equals Bob's 100 seconds, which makes a draw. Both rows then show the full prize of 90;
    // it is not split.
    r = submitDuel(*cara, j.body["leaderboard_id"], 100, replay(100000, 100));
    EXPECT_EQ(r.body["game_result"]["result"], "draw");
    EXPECT_EQ(r.body["game_result"]["reward_info"]["virtual"]["value"], 90);
    EXPECT_EQ(r.body["leaderboard"][0]["reward_info"]["virtual"]["value"], 90);
    EXPECT_EQ(r.body["leaderboard"][1]["reward_info"]["virtual"]["value"], 90);

    // Alice again: never her own run; the nearest to her last score (90) among the others.
    j = joinDuel(*alice, duel);
    // Her own run of 90 would be the nearest to her last score, so this fails if the search does
    // not leave it out.
    EXPECT_NE(j.body["opponent"]["player_id"], alice->id());

    // Only the match's player sees or submits it.
    EXPECT_EQ(bob->leaderboard(m1).status, 403);
    // The match is Alice's new one and still open, so the refusal is about who submits and not
    // about a match already settled.
    EXPECT_EQ(submitDuel(*bob, j.body["leaderboard_id"], 1, nullptr).status, 403);
    EXPECT_EQ(alice->leaderboard(m1).body["leaderboard"].size(), 2u);
    // An unknown match gives 404, unlike the 403 for a match of another player.
    EXPECT_EQ(submitDuel(*alice, "m999999", 1, nullptr).status, 404);

    Reply done = alice->completed("2");
    // Alice has joined two matches but submitted in one; the open match is not listed as
    // completed.
    ASSERT_EQ(done.body["tourneylist"].size(), 1u);
    EXPECT_EQ(done.body["tourneylist"][0]["rank"], 1);
    EXPECT_EQ(done.body["tourneylist"][0]["value"], 90);
    // The prize was paid when the score was submitted, so nothing is left to claim.
    EXPECT_EQ(done.body["tourneylist"][0]["is_claimed"], true);
    EXPECT_EQ(done.body["tourneylist"][0]["leaderboard_id"], m1);
    // Cara's share of the draw is in her wallet although she never made a claim.
    EXPECT_EQ(json::parse(cara->get("/v2/account").body["wallet"].get<std::string>())["key_gems"], 90);
}

TEST_F(DuelTest, DriftDuelsAreWonByTheHigherScoreAndMatchesExpire) {
    startService(config());
    auto p = player("device-a");
    const std::string duel = idOf(p->list().body, "Drift Duel", "duellist");
    Reply j = joinDuel(*p, duel);
    // This duel accepts a score with no replay.
    EXPECT_EQ(submitDuel(*p, j.body["leaderboard_id"], 4500, nullptr).body["game_result"]["result"], "won");
    j = joinDuel(*p, duel);
    // One second more than an hour: the match has expired, and a score for it gives 409.
    server_->clock().advance(3601);
    EXPECT_EQ(submitDuel(*p, j.body["leaderboard_id"], 4500, nullptr).status, 409);
    EXPECT_EQ(joinDuel(*p, "d999").status, 404);
    // The id exists but belongs to a tournament, so joining it as a duel is answered like an
    // unknown id.
    EXPECT_EQ(joinDuel(*p, idOf(p->list().body, "Daily Rally Sprint")).status, 404);
}

TEST_F(DuelTest, ByDefaultAWonDuelPaysNothingAndMatchesAreLimitedPerHour) {
    // Uses config() and not paying(), so the default rule holds: no entry fee, no prize.
    startService(config(json{{"limits", {{"duel_matches_per_hour", 3}}}}));
    auto p = player("device-a");
    const std::string duel = idOf(p->list().body, "Drift Duel", "duellist");
    for (int i = 0; i < 3; ++i) {
        Reply j = joinDuel(*p, duel);
        ASSERT_EQ(j.status, 200) << j.body.dump();
        Reply r = submitDuel(*p, j.body["leaderboard_id"], 4500, nullptr);
        EXPECT_EQ(r.body["game_result"]["result"], "won");
        EXPECT_EQ(r.body["game_result"]["reward_info"]["virtual"]["value"], 0) << "no fee was charged";
        EXPECT_EQ(r.body["leaderboard"][0]["reward_info"]["virtual"]["value"], 0);
    }
    // The fourth join within the hour exceeds the limit of three, although the earlier matches are
    // already settled.
    EXPECT_EQ(joinDuel(*p, duel).status, 409);
    // The currency is missing from the wallet altogether; no entry of 0 is left behind.
    EXPECT_FALSE(json::parse(p->get("/v2/account").body["wallet"].get<std::string>()).contains("key_gems"));
    server_->clock().advance(3601);
    EXPECT_EQ(joinDuel(*p, duel).status, 200) << "a new hour";
}

TEST_F(DuelTest, MatchesPerInstanceAreLimitedByDefault) {
    // A value of 0 turns the hourly limit off, so the limit for each instance is the one that
    // stops the joins.
    startService(config(json{{"limits", {{"duel_matches_per_hour", 0}}}}));
    auto p = player("device-a");
    const std::string duel = idOf(p->list().body, "Rally Duel", "duellist");
    // The bound of 100 ends the loop even if no limit applies; the count would then be 100 and not
    // 20.
    int opened = 0;
    while (opened < 100 && joinDuel(*p, duel).status == 200) ++opened;
    EXPECT_EQ(opened, 20);
    // The loop ends on any status but 200, so this confirms that the reason was the limit.
    EXPECT_EQ(joinDuel(*p, duel).status, 409);
    // The next instance counts its own matches only.
    server_->clock().advance(24 * 3600);
    ASSERT_EQ(p->authenticate().status, 200);  // the day's session has ended
    // A day later the duel has a new instance with its own id, so the list has to be read again.
    const std::string next = idOf(p->list().body, "Rally Duel", "duellist");
    ASSERT_NE(next, duel);
    opened = 0;
    while (opened < 100 && joinDuel(*p, next).status == 200) ++opened;
    EXPECT_EQ(opened, 20);
}

TEST_F(DuelTest, RecordedRunsAreChecked) {
    // Five samples are allowed, so the row with six below is one too many.
    startService(config(json{{"limits", {{"replay_max_samples", 5}}}}));
    auto p = player("device-a");
    const std::string duel = idOf(p->list().body, "Rally Duel", "duellist");
    auto sample = [](const char* i, json d) { return json{{"i", i}, {"d", d}}; };
    auto run = [&](json samples, json timeType = true) {
        return json{
            {"game_data", {{"game_type", "timedrace"}}}, {"time_type", timeType}, {"interval_data", samples}};
    };
    // Each row is a replay and the status its submit must get. With time_type false the keys are
    // seconds: "1,5" and "2/5" are 1500 and 2500 ms and so in rising order. 99999999 ms is almost
    // 28 hours. The last row lacks time_type.
    const std::vector<std::pair<json, int>> cases = {
        {run(json::array({sample("0", "0"), sample("1000", nullptr)})), 200},
        {run(json::array({sample("1,5", "3"), sample("2/5", nullptr)}), false),
         200},  // decimal marks of other cultures
        {run(json::array({sample("abc", "0")})), 400},
        {run(json::array({sample("2000", "0"), sample("1000", nullptr)})), 400},  // time going back
        {run(json::array({sample("0", 5)})), 400},                                // data must be text
        {run(json::array()), 400},
        {run(json::array({sample("0", "0"), sample("1", "0"), sample("2", "0"), sample("3", "0"),
                          sample("4", "0"), sample("5", nullptr)})),
         400},                                                   // more samples than allowed
        {run(json::array({sample("99999999", nullptr)})), 400},  // longer than an hour
        {json("not a replay"), 400},
        {json{{"interval_data", json::array({sample("0", nullptr)})}, {"game_data", {{"k", 1}}}}, 400},
    };
    for (const auto& [rep, status] : cases) {
        // A match takes one score, so each row opens its own. The ten rows stay below the 20
        // matches allowed for an instance; keep that in mind when adding more.
        Reply j = joinDuel(*p, duel);
        EXPECT_EQ(submitDuel(*p, j.body["leaderboard_id"], 90, rep).status, status) << rep.dump();
    }
}

}  // namespace
}  // namespace tourney::test
