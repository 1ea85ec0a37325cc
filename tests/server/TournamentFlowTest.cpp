/*
 * Drives the running service through its HTTP replies, from signing in to being paid, and checks
 * status codes and JSON bodies. An id taken from the list goes into join, join gives the
 * leaderboard id that submit, leaderboard and claim need, and a play must be opened before a score
 * is taken. Time moves only when a test advances the server's clock, which stands at noon on
 * 2026-03-10 at the start, so the ends of tournaments are reached without waiting. Rewards become
 * claimable some time after the end, once late scores are no longer taken.
 */
#include "ServiceFixture.h"

namespace tourney::test {
namespace {

// Adds nothing to ServiceFixture; it gives these tests a suite name of their own.
class TournamentFlowTest : public ServiceFixture {};

// The Player is built here directly, so that the first sign-in is a call whose reply the test can
// check. Signing in again from the same device must find the same player but hand out new tokens.
TEST_F(TournamentFlowTest, AuthenticateCreatesThePlayerOnceAndReturnsFreshTokens) {
    startService(config());
    Player p(port_, "device-1");
    // The spaces around the name are there to be trimmed: the reply must say "Alice".
    Reply first = p.authenticate("  Alice  ");
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_TRUE(first.body["created"]);
    EXPECT_EQ(first.body["userName"], "Alice");
    EXPECT_EQ(first.body["avatar_group_id"], "robot");
    EXPECT_EQ(first.body["avatar_index_id"], 1);
    // Base64url carries 6 bits per character, so 128 bits need 128 / 6 = 21.3, rounded up to 22
    // characters.
    EXPECT_GE(first.body["token"].get<std::string>().size(), 22u);  // at least 128 bits of base64url
    Reply second = p.authenticate("Other");
    ASSERT_EQ(second.status, 200);
    EXPECT_FALSE(second.body["created"]);
    EXPECT_EQ(second.body["player_id"], first.body["player_id"]);
    EXPECT_EQ(second.body["userName"], "Alice");  // a stored name is not replaced by signing in
    EXPECT_NE(second.body["token"], first.body["token"]);
    EXPECT_NE(second.body["refresh_token"], first.body["refresh_token"]);
    // A known device with a different secret is turned away with 401; it neither signs in nor
    // makes a second player.
    EXPECT_EQ(p.authenticate("", "wrong-secret-0123456789").status, 401);
}

TEST_F(TournamentFlowTest, ListShowsTheLiveInstancesOfTheDefaultTemplates) {
    startService(config());
    auto p = player("device-1");
    Reply list = p->list();
    ASSERT_EQ(list.status, 200);
    ASSERT_EQ(list.body["tourneylist"].size(), 5u);
    ASSERT_EQ(list.body["duellist"].size(), 2u);
    EXPECT_TRUE(list.body["privatelist"].empty());
    // A set, because five tournaments are listed but only four distinct races are expected: two of
    // the tournaments share one.
    std::set<std::string> races;
    for (const auto& item : list.body["tourneylist"]) {
        const json& d = item["detail"];
        // The "joined" record appears only for a player who has joined, and this one has joined
        // nothing yet.
        EXPECT_FALSE(item.contains("joined"));
        EXPECT_EQ(d["category"], 1);
        EXPECT_EQ(d["status"], "live");
        // The metadata travels as a string that itself holds JSON, so it has to be parsed a second
        // time before "Race" can be read.
        races.insert(json::parse(d["metadata"].get<std::string>())["Race"].get<std::string>());
    }
    EXPECT_EQ(races, (std::set<std::string>{"RaceOne", "RaceTwo", "DriftOne", "DriftTwo"}));
    // Points into list.body, so that reply must stay alive and unchanged while sprint is in use.
    // The search goes by name because the order of the list is not relied on.
    const json* sprint = nullptr;
    for (const auto& item : list.body["tourneylist"])
        if (item["detail"]["name"] == "Daily Rally Sprint") sprint = &item["detail"];
    ASSERT_NE(sprint, nullptr);
    EXPECT_EQ((*sprint)["start_time"], "2026-03-10T00:00:00Z");
    EXPECT_EQ((*sprint)["end_time"], "2026-03-11T00:00:00Z");
    EXPECT_EQ((*sprint)["entry_fee"], 100);
    EXPECT_EQ((*sprint)["currency"], "key_gems");
    EXPECT_EQ((*sprint)["entry_type"], "paid");
    EXPECT_EQ((*sprint)["play_with_ads"], true);
    EXPECT_EQ((*sprint)["sort_order"], 1);
    EXPECT_EQ((*sprint)["operator"], 1);
    EXPECT_EQ((*sprint)["max_entry_count"], 5);
    const json& tier = (*sprint)["rewardlist"]["distribution"][0];
    EXPECT_EQ(tier["start"], 1);
    EXPECT_EQ(tier["end"], 1);
    EXPECT_EQ(tier["virtual"]["key"], "key_gems");
    EXPECT_EQ(tier["virtual"]["value"], 1000);
    // Duels carry their fields directly, without the "detail" object that wraps those of a
    // tournament.
    for (const auto& d : list.body["duellist"]) {
        const std::string race = json::parse(d["metadata"].get<std::string>())["Race"];
        EXPECT_TRUE(race == "RaceDuel" || race == "DriftDuel") << race;
        EXPECT_EQ(d["category"], 2);
    }
    Reply currencies = p->get("/v1/getcurrencylist");
    ASSERT_EQ(currencies.status, 200);
    EXPECT_EQ(currencies.body["currencylist"], json::parse(R"([{"name":"Coins","key":"key_gems"}])"));
}

// One long story whose steps depend on each other: three players share the sprint, where the lower
// score wins, and two of them also the drift, where the higher one wins. The payouts checked at
// the end follow from the ranks made at the start.
TEST_F(TournamentFlowTest, JoinPlaySubmitRankEndCompleteAndClaim) {
    startService(config());
    auto alice = player("device-a", "Alice");
    auto bob = player("device-b", "Bob");
    auto cara = player("device-c", "Cara");
    const json list = alice->list().body;
    const std::string sprint = idOf(list, "Daily Rally Sprint");
    const std::string drift = idOf(list, "Daily Drift Masters");

    Reply j = alice->join(sprint);
    ASSERT_EQ(j.status, 200) << j.body.dump();
    EXPECT_EQ(j.body["tourney_id"], sprint);
    // Rank "0" means no score yet. Join and play send their numbers as strings, while submit sends
    // real numbers, so the expected types differ on purpose.
    EXPECT_EQ(j.body["my_rank"], "0");
    EXPECT_EQ(j.body["totol_player"], "1");
    const std::string lb = j.body["lb_id"];
    EXPECT_EQ(bob->join(sprint).body["totol_player"], "2");
    EXPECT_EQ(cara->join(sprint).body["totol_player"], "3");
    // Joining twice is a conflict, and must not count Alice as a fourth player: curr_players is
    // still 3 below.
    EXPECT_EQ(alice->join(sprint).status, 409);

    Reply play = alice->play(sprint);
    ASSERT_EQ(play.status, 200) << play.body.dump();
    EXPECT_EQ(play.body["leaderboard_id"], lb);
    EXPECT_EQ(play.body["attempt_type"], "free");
    EXPECT_EQ(play.body["attempt_done"], "1");
    EXPECT_EQ(play.body["total_attempt"], "5");
    EXPECT_FALSE(play.body.contains("error"));
    Reply s = alice->submit(lb, 100);
    ASSERT_EQ(s.status, 200) << s.body.dump();
    EXPECT_EQ(s.body["curr_score"], 100);
    EXPECT_EQ(s.body["best_score"], 100);
    EXPECT_EQ(s.body["operator"], 1);
    EXPECT_EQ(s.body["rank"], 1);
    EXPECT_EQ(s.body["curr_players"], 3);
    EXPECT_EQ(s.body["leaderboard_id"], lb);
    EXPECT_EQ(s.body["entry_count"], 1);
    // The only play was used up by the 100. Had this 80 been stored, it would be Alice's best, so
    // the best score of 95 checked further down also shows that the refusal left nothing behind.
    EXPECT_EQ(alice->submit(lb, 80).status, 409) << "one score per play";

    ASSERT_EQ(bob->play(sprint).status, 200);
    EXPECT_EQ(bob->submit(lb, 90).body["rank"], 1);
    ASSERT_EQ(alice->play(sprint).status, 200);
    // Lower is better here, so 95 replaces 100 as the best score, yet Bob's 90 keeps Alice in
    // second place.
    s = alice->submit(lb, 95);
    EXPECT_EQ(s.body["best_score"], 95);
    EXPECT_EQ(s.body["rank"], 2);
    ASSERT_EQ(cara->play(sprint).status, 200);
    EXPECT_EQ(cara->submit(lb, 95).body["rank"], 3) << "a tie goes to the earlier score";

    Reply board = cara->leaderboard(lb);
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(board.body["leaderboard_id"], lb);
    EXPECT_EQ(board.body["headers"]["score"], "Time");
    const json& rows = board.body["leaderboard"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["player_name"], "Bob");
    EXPECT_EQ(rows[0]["reward_info"]["virtual"]["value"], 1000);
    EXPECT_EQ(rows[1]["player_name"], "Alice");
    // Both of Alice's accepted scores count as entries, though the board has a single row for her
    // with the better one.
    EXPECT_EQ(rows[1]["score_entry_count"], 2);
    EXPECT_EQ(rows[1]["reward_info"]["virtual"]["value"], 600);
    EXPECT_EQ(rows[2]["player_id"], cara->id());
    EXPECT_EQ(rows[2]["rank"], 3);
    EXPECT_EQ(rows[2]["display_score"], "95");
    EXPECT_TRUE(rows[2].contains("plauer_url"));

    // The joined record in the list reflects the player's state.
    const json itemList = alice->list().body["tourneylist"];
    // The list is first kept in a named variable: looping straight over a member of the temporary
    // reply could leave the loop with a dangling reference.
    for (const auto& item : itemList)
        if (item["detail"]["tourney_id"] == sprint) {
            EXPECT_EQ(item["joined"]["rank"], 2);
            EXPECT_EQ(item["joined"]["score"], 95);
            EXPECT_EQ(item["joined"]["curr_entry_count"], 2);
            EXPECT_EQ(item["joined"]["curr_players"], 3);
            EXPECT_EQ(item["joined"]["leaderboard_id"], lb);
        }

    // Drift (higher is better): Alice wins it.
    const std::string dlb = alice->join(drift).body["lb_id"];
    bob->join(drift);
    alice->play(drift);
    EXPECT_EQ(alice->submit(dlb, 5000).body["rank"], 1);
    bob->play(drift);
    EXPECT_EQ(bob->submit(dlb, 3000).body["rank"], 2);
    EXPECT_EQ(alice->leaderboard(dlb).body["headers"]["score"], "Points");

    // Nothing is completed or claimable while the tournaments run.
    EXPECT_TRUE(alice->completed("1").body["tourneylist"].empty());
    EXPECT_TRUE(alice->get("/v1/unclaimedrewards").body["unclaimed"].empty());
    EXPECT_EQ(alice->claim(lb).status, 409);

    // From noon this leads to 00:05:01 on the next day, 301 seconds after the end, when late
    // scores are over and rewards can be claimed.
    server_->clock().advance(12 * 3600 + 301);
    Reply done = alice->completed("1");
    ASSERT_EQ(done.status, 200);
    ASSERT_EQ(done.body["tourneylist"].size(), 2u);
    for (const auto& c : done.body["tourneylist"]) {
        EXPECT_FALSE(c["is_claimed"]);
        EXPECT_EQ(c["end_time"], "2026-03-11T00:00:00Z");
        // The two completed tournaments may come in either order, so they are told apart by
        // leaderboard id; the other one is the drift, which Alice won.
        if (c["leaderboard_id"] == lb) {
            EXPECT_EQ(c["rank"], 2);
            EXPECT_EQ(c["joined_player_count"], 3);
            EXPECT_EQ(c["score"], 95);
            EXPECT_EQ(c["value"], 600);
            EXPECT_EQ(c["key"], "key_gems");
            EXPECT_EQ(c["tourney_name"], "Daily Rally Sprint");
        } else {
            EXPECT_EQ(c["rank"], 1);
            EXPECT_EQ(c["value"], 500);
        }
    }
    // The ended instances are gone from the list; the new day's are there.
    const json nextDayList = alice->list().body["tourneylist"];
    for (const auto& item : nextDayList) EXPECT_NE(item["detail"]["tourney_id"], sprint);
    EXPECT_EQ(alice->join(sprint).status, 409);

    Reply unclaimed = alice->get("/v1/unclaimedrewards");
    ASSERT_EQ(unclaimed.body["unclaimed"].size(), 2u);
    EXPECT_EQ(unclaimed.body["unclaimed"][0]["end_time"], "2026-03-11T00:00:00Z");

    Reply one = alice->claim(lb);
    ASSERT_EQ(one.status, 200) << one.body.dump();
    EXPECT_EQ(one.body["reward_info"]["virtual"]["key"], "key_gems");
    EXPECT_EQ(one.body["reward_info"]["virtual"]["value"], 600);
    // A reward already taken from a known leaderboard gives 409, whereas a claim of all with
    // nothing left gives 404 further down.
    EXPECT_EQ(alice->claim(lb).status, 409);
    EXPECT_EQ(alice->get("/v1/unclaimedrewards").body["unclaimed"].size(), 1u);
    Reply all = alice->claim("all");
    ASSERT_EQ(all.status, 200);
    // Only the drift's 500 is left, because the 600 from the sprint was paid by the claim before.
    EXPECT_EQ(all.body["reward_info"]["virtual"]["value"], 500);
    EXPECT_EQ(alice->claim("all").status, 404);
    const json cList = alice->completed("1").body["tourneylist"];
    for (const auto& c : cList) EXPECT_TRUE(c["is_claimed"]);
    // The wallet is also JSON inside a string. It holds both claims: 600 + 500 = 1100.
    EXPECT_EQ(json::parse(alice->get("/v2/account").body["wallet"].get<std::string>())["key_gems"], 1100);

    // Bob: first (1000) and second (250) of the same currency in one claim of all.
    Reply bobAll = bob->claim("all");
    EXPECT_EQ(bobAll.body["reward_info"]["virtual"]["value"], 1250);
    // Cara's third place pays 400; a player outside the tournament has nothing to claim.
    EXPECT_EQ(cara->claim(lb).body["reward_info"]["virtual"]["value"], 400);
    auto dan = player("device-d");
    EXPECT_EQ(dan->claim(lb).status, 404);
}

TEST_F(TournamentFlowTest, JoinRefusesFullUpcomingAndUnknownTournaments) {
    // The tournaments given here take the place of the default ones, which is why the list below
    // has a single entry while "Later" has not started.
    const json overlay = json::parse(R"({"tournaments": [
        {"key": "small", "name": "Small", "max_players": 2},
        {"key": "later", "name": "Later", "anchor": "2026-03-10T18:00:00Z", "period_hours": 24, "duration_hours": 2}]})");
    startService(config(overlay));
    auto a = player("device-a");
    auto b = player("device-b");
    auto c = player("device-c");
    const json list = a->list().body;
    ASSERT_EQ(list["tourneylist"].size(), 1u) << "an instance is listed from its start";
    const std::string small = idOf(list, "Small");
    EXPECT_EQ(a->join(small).status, 200);
    EXPECT_EQ(b->join(small).status, 200);
    // Two places, both taken: the third player is refused with 409.
    EXPECT_EQ(c->join(small).status, 409);
    server_->clock().advance(6 * 3600 + 60);  // 18:01: "Later" runs until 20:00
    const std::string later = idOf(c->list().body, "Later");
    EXPECT_EQ(c->join(later).status, 200);
    // Now 20:01, one minute after "Later" ended, so joining is a conflict. An id that never
    // existed gives 404 instead.
    server_->clock().advance(2 * 3600);
    EXPECT_EQ(b->join(later).status, 409);
    EXPECT_EQ(b->join("t424242").status, 404);
}

// Free and advert plays are counted apart, each against its own limit, but both kinds allow one
// score each.
TEST_F(TournamentFlowTest, AttemptsAndAdvertPlaysAreCounted) {
    startService(config());
    auto p = player("device-a");
    const json list = p->list().body;
    const std::string sprint = idOf(list, "Daily Rally Sprint");  // 5 free, 3 advert plays
    const std::string open = idOf(list, "Rally Two Open");        // 3 free, no advert plays
    const std::string advert = idOf(list, "Drift Showdown");      // advert entry: 10 advert plays, no free
    EXPECT_EQ(p->play(sprint).status, 403) << "play needs a join";
    p->join(sprint);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(p->play(sprint).body["attempt_done"], std::to_string(i));
    EXPECT_EQ(p->play(sprint).status, 409);
    for (int i = 1; i <= 3; ++i) {
        // The free plays are used up by now, yet advert plays still go through, and total_attempt
        // gives the limit of the kind asked for: 3, not 5 or 8.
        Reply r = p->play(sprint, "adv");
        EXPECT_EQ(r.body["attempt_type"], "adv");
        EXPECT_EQ(r.body["total_attempt"], "3");
    }
    EXPECT_EQ(p->play(sprint, "adv").status, 409);
    // An unknown kind of play is a bad request (400), unlike a known kind whose limit is reached
    // (409).
    EXPECT_EQ(p->play(sprint, "gems").status, 400);
    p->join(open);
    EXPECT_EQ(p->play(open, "adv").status, 409);
    p->join(advert);
    EXPECT_EQ(p->play(advert).status, 409);
    EXPECT_EQ(p->play(advert, "adv").status, 200);

    // Eight plays are open on the sprint: eight scores are taken, the ninth is refused.
    const std::string lb = "lb" + sprint.substr(1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p->submit(lb, 100 - i).status, 200);
    EXPECT_EQ(p->submit(lb, 1).status, 409);
    const json itemList = p->list().body["tourneylist"];
    for (const auto& item : itemList)
        if (item["detail"]["tourney_id"] == sprint) {
            // 5 free and 3 advert plays make 8 entries; the refused ninth score is not counted.
            EXPECT_EQ(item["joined"]["curr_entry_count"], 8);
        }
}

TEST_F(TournamentFlowTest, ARunStartedBeforeTheEndMayBeSubmittedWithinTheGracePeriod) {
    startService(config());
    auto p = player("device-a");
    const std::string sprint = idOf(p->list().body, "Daily Rally Sprint");
    const std::string lb = p->join(sprint).body["lb_id"];
    ASSERT_EQ(p->play(sprint).status, 200);
    // A second play is opened so that one is still unused at the last submit. That refusal then
    // comes from the time being up and not from a missing play.
    ASSERT_EQ(p->play(sprint).status, 200);
    server_->clock().advance(12 * 3600 + 10);  // ended 10 s ago
    // Once the tournament has ended no new run may start, even though one already started can
    // still be submitted.
    EXPECT_EQ(p->play(sprint).status, 409);
    EXPECT_EQ(p->submit(lb, 70).status, 200);
    EXPECT_EQ(p->claim(lb).status, 409) << "rewards wait until late runs are in";
    server_->clock().advance(300);
    EXPECT_EQ(p->submit(lb, 60).status, 409);
    // The late 70 counted: as the only player with a score, this one is first and gets 1000.
    EXPECT_EQ(p->claim(lb).body["reward_info"]["virtual"]["value"], 1000);
}

// A reply has room for one currency, so a claim of all must leave rewards in other currencies
// unclaimed for the next call instead of dropping them.
TEST_F(TournamentFlowTest, ClaimAllPaysOneCurrencyPerReplyAndKeepsTheOthers) {
    const json overlay = json::parse(R"({
      "currencies": [{"key": "key_gems", "name": "Coins"}, {"key": "key_stars", "name": "Stars"}],
      "tournaments": [
        {"key": "a", "name": "A", "metadata": {"Race": "RaceOne"},
         "rewards": [{"start": 1, "end": 1, "virtual": {"key": "key_gems", "value": 100}}]},
        {"key": "b", "name": "B", "metadata": {"Race": "RaceOne"},
         "rewards": [{"start": 1, "end": 1, "virtual": {"key": "key_stars", "value": 7}}]},
        {"key": "c", "name": "C", "metadata": {"Race": "RaceOne"},
         "rewards": [{"start": 1, "end": 1, "virtual": {"key": "key_gems", "value": 50}}]}
      ]})");
    startService(config(overlay));
    auto p = player("device-a");
    const json list = p->list().body;
    for (const char* name : {"A", "B", "C"}) {
        const std::string id = idOf(list, name);
        const std::string lb = p->join(id).body["lb_id"];
        p->play(id);
        ASSERT_EQ(p->submit(lb, 10).status, 200);
    }
    server_->clock().advance(13 * 3600);
    EXPECT_EQ(p->get("/v1/unclaimedrewards").body["unclaimed"].size(), 3u);
    Reply first = p->claim("all");
    // A and C pay the same currency and are added up: 100 + 50 = 150. B's 7 stars stay behind,
    // which is the one entry still unclaimed.
    EXPECT_EQ(first.body["reward_info"]["virtual"], json::parse(R"({"key":"key_gems","value":150})"));
    ASSERT_EQ(p->get("/v1/unclaimedrewards").body["unclaimed"].size(), 1u);
    Reply second = p->claim("all");
    EXPECT_EQ(second.body["reward_info"]["virtual"], json::parse(R"({"key":"key_stars","value":7})"));
    EXPECT_EQ(p->claim("all").status, 404);
    // Nothing was lost or paid twice over the three claims: the wallet holds exactly both sums.
    EXPECT_EQ(json::parse(p->get("/v2/account").body["wallet"].get<std::string>()),
              json::parse(R"({"key_gems":150,"key_stars":7})"));
}

// The last rewarded rank is paid and the one after it is not, in a claim by leaderboard, in
// a claim of all and in the unclaimed list.
TEST_F(TournamentFlowTest, ClaimsPayDownToTheLastRewardedRankAndNoFurther) {
    const json overlay = json::parse(R"({"tournaments": [
        {"key": "t", "name": "T", "metadata": {"Race": "RaceOne"},
         "rewards": [{"start": 1, "end": 1, "virtual": {"key": "key_gems", "value": 90}},
                     {"start": 2, "end": 3, "virtual": {"key": "key_gems", "value": 20}}]}]})");
    startService(config(overlay));
    std::vector<std::unique_ptr<Player>> players;
    std::string id, lb;
    for (int i = 0; i < 5; ++i) {
        players.push_back(player("device-" + std::to_string(i)));
        // The id is looked up once, through the first player, so that all five join the same
        // instance and are ranked against each other.
        if (id.empty()) id = idOf(players[0]->list().body, "T");
        lb = players.back()->join(id).body["lb_id"];
        players.back()->play(id);
        ASSERT_EQ(players.back()->submit(lb, 100 - i).status, 200);  // ranks 1..5 in order
    }
    server_->clock().advance(13 * 3600);
    // What each rank earns, by index: rank 1 falls in the first tier, ranks 2 and 3 in the second,
    // ranks 4 and 5 in none.
    const std::vector<std::int64_t> paid = {90, 20, 20, 0, 0};
    for (std::size_t i = 0; i < players.size(); ++i) {
        auto& p = *players[i];
        // Read before the claim, since a successful claim would take the entry off this list.
        EXPECT_EQ(p.get("/v1/unclaimedrewards").body["unclaimed"].size(), paid[i] ? 1u : 0u)
            << "rank " << i + 1;
        // Even indexes (ranks 1, 3 and 5) claim by leaderboard, odd ones (ranks 2 and 4) claim
        // all.
        Reply r = i % 2 ? p.claim("all") : p.claim(lb);
        if (paid[i]) {
            EXPECT_EQ(r.status, 200) << "rank " << i + 1;
            EXPECT_EQ(r.body["reward_info"]["virtual"]["value"], paid[i]) << "rank " << i + 1;
        } else {
            // Without a reward the two ways of claiming fail differently: rank 4 finds nothing to
            // claim at all (404), while rank 5 names a leaderboard it did play on (409).
            EXPECT_EQ(r.status, i % 2 ? 404 : 409) << "rank " << i + 1;
        }
    }
}

}  // namespace
}  // namespace tourney::test
