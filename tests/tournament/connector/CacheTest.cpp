// The data cache: every map and list from the service's replies, their updates, the end-time
// comparison in UTC, balances and money events, and the display texts.

#include <climits>

#include <nlohmann/json.hpp>

#include "ConnectorFixture.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/UserDataContainer.h"

using namespace connectortest;
using namespace Tolvyn::Tourney::Data;
using nlohmann::json;

namespace {

// 2026-06-01T12:00:00Z.
constexpr std::int64_t kNow = 1780315200;
// Turns sample JSON into wire records, feeds them to the shared UserDataContainer and checks the
// maps, lists, balances, events and log lines that follow. Tests of single updates call loadList()
// first, because updates made before the first list do nothing. Results that depend on time are
// repeatable because this function replaces the clock with noon UTC, while times without a zone
// are read in the fixture's zone, UTC+1. The last two tests check the metadata and time readers by
// themselves.
std::int64_t fixedNow() {
    return kNow;
}

// Only the id, name and end time vary; the other values are fixed so that tests can expect them
// literally. The second reward tier has no ingame part, and the entry type is paid, which a test
// changes where it needs another.
json tournament(const std::string& id, const std::string& name, const std::string& endTime) {
    return json{
        {"tourney_id", id},
        {"name", name},
        {"max_players", 50},
        {"entry_fee", 10},
        {"currency", "key_gems"},
        {"start_time", "2026-06-01T00:00:00Z"},
        {"end_time", endTime},
        {"status", "live"},
        {"max_entry_count", 3},
        {"description", "desc " + name},
        {"current_players", 7},
        {"category", 1},
        {"entry_type", "paid"},
        {"play_with_ads", true},
        {"sort_order", 0},
        {"operator", 2},
        {"metadata", R"({"Race":"DriftOne"})"},
        {"rewardlist",
         {{"distribution",
           json::array(
               {json{{"start", 1},
                     {"end", 1},
                     {"virtual", {{"key", "key_gems"}, {"value", 100}}},
                     {"ingame", {{"key", "skin"}, {"value", 2}}}},
                json{{"start", 2}, {"end", 5}, {"virtual", {{"key", "key_gems"}, {"value", 20}}}}})}}}};
}

// The leaderboard id is derived from the tournament id, and attempts goes out as curr_entry_count,
// which the cache keeps as CurrentAttempt.
json joined(const std::string& id, int attempts) {
    return json{{"tourney_id", id},
                {"rank", 3},
                {"curr_players", 9},
                {"score", 1500},
                {"subscore", 4},
                {"curr_entry_count", attempts},
                {"leaderboard_id", "lb-" + id},
                {"join_code", "ABC123"}};
}

template <class Record>
std::shared_ptr<Record> read(const json& j) {
    // Goes through text so that the sample passes the same reader, with the same type checks, as
    // JSON text from the service.
    return Tolvyn::Wire::Read<Record>(j.dump());
}

class CacheTest : public ConnectorFixture {
protected:
    // One instance serves the whole process, so state left by one test would be seen by the next
    // unless it is reset in between.
    UserDataContainer& cache = UserDataContainer::Instance();
    // Holds the arguments of each money event in the order of arrival: amount, key and whether it
    // was an increase.
    std::vector<std::tuple<int, std::string, bool>> money;

    CacheTest() {
        // Has to be in place before a list is loaded, since the cache compares end times with the
        // current time while it fills the maps.
        SetUtcNowSource(&fixedNow);
        ArenaSDKEvent::Instance().UserMoneyUpdate.Subscribe(
            [this](int a, const std::string& k, bool inc) { money.emplace_back(a, k, inc); });
    }

    /// A list: t1 joined, ends in an hour; t2 ends now; t3 twice; t4 and t5 in local time (Berlin,
    /// UTC+1) half an hour after and before now; t6 unreadable; one duel; two friendly ones.
    void loadList() {
        json t3old = tournament("t3", "Old name", "2026-06-02T00:00:00Z");
        json t3 = tournament("t3", "New name", "2026-06-02T00:00:00Z");
        // Upper case on purpose, to show that the comparison of entry types ignores case. The
        // earlier t3 entry stays paid, so the flag also tells which of the two was kept.
        t3["entry_type"] = "ADV";
        json list = {
            {"tourneylist", json::array({json{{"detail", tournament("t1", "One", "2026-06-01T13:00:00Z")},
                                              {"joined", joined("t1", 2)}},
                                         json{{"detail", tournament("t2", "Two", "2026-06-01T12:00:00Z")}},
                                         json{{"detail", t3old}},
                                         json{{"detail", tournament("t4", "Four", "2026-06-01T13:30:00")}},
                                         json{{"detail", tournament("t5", "Five", "2026-06-01 12:30:00")}},
                                         json{{"detail", tournament("t6", "Six", "tomorrow")}},
                                         json{{"detail", t3}, {"joined", json{{"rank", 1}}}}})},
            {"duellist", json::array({tournament("d1", "Duel", "2026-06-02T00:00:00Z")})},
            {"privatelist",
             json::array({json{{"detail", tournament("f1", "Friends", "2026-06-03T00:00:00Z")},
                               {"joined", joined("f1", 1)}},
                          json{{"detail", tournament("f2", "Others", "2026-06-03T00:00:00Z")}}})}};
        // The joined part of the last t3 entry holds a rank but no id, and f2 has no joined part
        // at all; the two cases are treated differently.
        cache.UpdateTourneyData(*read<ApiTourneyList>(list));
    }
    // Returns the ids in the map's own order, so comparisons with a list also check the order of
    // entries.
    std::vector<std::string> ids(const UserDataContainer::ById<TourneyDetail>& m) {
        std::vector<std::string> out;
        for (const auto& [id, v] : *m) out.push_back(id);
        return out;
    }
};

TEST_F(CacheTest, MapsAreNoneBeforeTheFirstListAndUpdatesThenDoNothing) {
    // Before the first list the maps are null, which differs from the empty maps that an empty
    // reply leaves.
    EXPECT_FALSE(cache.MyTotalTourney);
    EXPECT_FALSE(cache.UpdatedTourneyData);
    EXPECT_FALSE(cache.CompletedTourney);
    cache.UpdateTourneyDataOnJoin("t1", *read<APIJoinTourney>(json{{"lb_id", "x"}}));
    cache.UpdateTourneyDataOnPlay("t1", *read<ApiPlayTourney>(json::object()));
    cache.UpdateTourneyDataOnScore("t1", *read<ApiSubmitScore>(json::object()));
    cache.UpdateFriendlyDataOnScore("t1", *read<ApiSubmitScore>(json::object()));
    cache.UpdateRewardsClaimed(std::make_shared<CompletedTourneyDetail>());
    // The calls above must neither touch the missing maps nor create them.
    EXPECT_FALSE(cache.UpdatedTourneyData);
}

TEST_F(CacheTest, TournamentListFillsEveryMap) {
    loadList();
    // Seven entries arrive, but two of them are t3, which leaves six ids.
    EXPECT_EQ(cache.MyTotalTourney->size(), 6u) << "every entry, ended ones included";
    // With now at 12:00 UTC, t1 ends at 13:00, t4 at 13:30 local, which is 12:30 UTC, and t3 the
    // next day. t2 ends exactly now and t5 at 12:30 local, which is 11:30 UTC, so both are left
    // out.
    EXPECT_EQ(ids(cache.UpdatedTourneyData), (std::vector<std::string>{"t1", "t3", "t4"}))
        << "ends strictly after now only; a local time counts in its zone; an unreadable one is not listed";
    EXPECT_TRUE(loggedContaining("Tournament t6 has an end time that is not a date and time"));

    // t3 listed twice: the later entry, in the first entry's place.
    const TourneyDetail& t3 = **cache.UpdatedTourneyData->find("t3");
    EXPECT_EQ(t3._tournament->TourneyName, "New name");
    EXPECT_TRUE(t3._tournament->JoinWithVideoAD) << "entry type compared ignoring case";
    EXPECT_FALSE(t3.isJoined) << "a joined record without an id is not joined";
    EXPECT_EQ(t3._joinedTourneyData, nullptr);

    const TourneyDetail& t1 = **cache.UpdatedTourneyData->find("t1");
    EXPECT_TRUE(t1.isJoined);
    // Both maps hold the same pointer, so a change made to this record through one is seen through
    // the other.
    EXPECT_EQ(t1._joinedTourneyData, *cache.MyJoinedTourney->find("t1")) << "one joined record, shared";
    EXPECT_EQ(t1._joinedTourneyData->CurrentAttempt, 2);
    EXPECT_EQ(t1._joinedTourneyData->JoinCode, "ABC123");
    // The tournament record, unlike the joined one, is not shared: a change to the live entry does
    // not show in the map of all tournaments.
    EXPECT_NE(t1._tournament, *cache.MyTotalTourney->find("t1")) << "the live entry has its own record";

    const TournamnetData& d = *t1._tournament;
    EXPECT_EQ(d.Tourneyid, "t1");
    EXPECT_EQ(d.TourneyName, "One");
    EXPECT_EQ(d.MaxPlayers, 50);
    EXPECT_EQ(d.EntryFee, 10);
    EXPECT_EQ(d.Currency, "key_gems");
    EXPECT_EQ(d.EndTime, "2026-06-01T13:00:00Z");
    EXPECT_EQ(d.Status, "live");
    EXPECT_EQ(d.MaxEntry, 3);
    EXPECT_EQ(d.Description, "desc One");
    EXPECT_EQ(d.CurrentPlayers, 7);
    EXPECT_EQ(d.Category, 1);
    // Joining by video depends on the entry type, here paid, while playing by video comes from
    // play_with_ads; the two flags are independent.
    EXPECT_FALSE(d.JoinWithVideoAD);
    EXPECT_TRUE(d.PlayWithVideoAD);
    EXPECT_EQ(d.SortOrder, 0);
    EXPECT_EQ(d.ScoringMode, 2);
    EXPECT_TRUE(d.LeaderBoardID.empty());
    // The service sends metadata as a JSON text inside a string, and the cache keeps it already
    // parsed into a map.
    ASSERT_TRUE(d.metadata);
    EXPECT_EQ(d.metadata->at("Race"), "DriftOne");
    ASSERT_EQ(d.RewardList.RewardsDistribution.size(), 2u);
    // The nested parts of a tier are flattened: virtual gives CurrencyType and WinAmount, ingame
    // gives InGameType and InGameAmount.
    const RewardDistribution& tier = d.RewardList.RewardsDistribution[0];
    EXPECT_EQ(tier.Start_Rank, 1);
    EXPECT_EQ(tier.End_Rank, 1);
    EXPECT_EQ(tier.CurrencyType, "key_gems");
    EXPECT_EQ(tier.WinAmount, 100);
    EXPECT_EQ(tier.InGameType, "skin");
    EXPECT_EQ(tier.InGameAmount, 2);
    EXPECT_EQ(d.RewardList.RewardsDistribution[1].End_Rank, 5);

    // Entries of duellist are bare tournaments without a detail or joined wrapper, so the map
    // holds tournament records directly.
    ASSERT_EQ(cache.MyDuels->size(), 1u);
    EXPECT_EQ((*cache.MyDuels->find("d1"))->TourneyName, "Duel");
    EXPECT_EQ(ids(cache.UpdatedFriendlyData), (std::vector<std::string>{"f1", "f2"}));
    const TourneyDetail& f2 = **cache.UpdatedFriendlyData->find("f2");
    // A friendly entry counts as joined even without a joined record, unlike t3 in the tournament
    // list.
    EXPECT_TRUE(f2.isJoined);
    ASSERT_TRUE(f2._joinedTourneyData) << "a friendly entry without a joined record gets an empty one";
    EXPECT_EQ(f2._joinedTourneyData->CurrentAttempt, 0);

    // A new list replaces everything.
    cache.UpdateTourneyData(*read<ApiTourneyList>(json::object()));
    // The reply has no lists at all, so the maps are emptied but not set back to null.
    EXPECT_TRUE(cache.UpdatedTourneyData->empty());
    EXPECT_TRUE(cache.MyDuels->empty());
}

TEST_F(CacheTest, JoinPlayAndScoreRepliesPatchSingleEntries) {
    loadList();
    cache.UpdateTourneyDataOnJoin("t4",
                                  *read<APIJoinTourney>(json{{"lb_id", "lb-new"}, {"totol_player", "99"}}));
    // t4 came without a joined record, so the join has to create one. The checks further down use
    // this same reference and therefore hold only if later updates change the entry in place.
    const TourneyDetail& t4 = **cache.UpdatedTourneyData->find("t4");
    EXPECT_TRUE(t4.isJoined);
    ASSERT_TRUE(t4._joinedTourneyData);
    // The reply's own count of 99 is ignored; the 7 comes from the tournament's current_players.
    EXPECT_EQ(t4._joinedTourneyData->CurrentPlayers, 7) << "the player count is not raised by the join";
    EXPECT_EQ(t4._joinedTourneyData->LeaderBoardID, "lb-new");
    // Joining uses up no attempt. The play reply below raises the count from 0 to 1 and replaces
    // the leaderboard id.
    EXPECT_EQ(t4._joinedTourneyData->CurrentAttempt, 0);
    EXPECT_EQ(t4._joinedTourneyData->Tourneyid, "t4");

    cache.UpdateTourneyDataOnPlay("t4", *read<ApiPlayTourney>(json{{"leaderboard_id", "lb-play"}}));
    EXPECT_EQ(t4._joinedTourneyData->CurrentAttempt, 1);
    EXPECT_EQ(t4._joinedTourneyData->LeaderBoardID, "lb-play");

    // The current and the best score differ so that the check can tell which one is stored.
    const json score = {{"curr_score", 800},  {"best_score", 1200},       {"rank", 2},
                        {"curr_players", 11}, {"leaderboard_id", "lb-s"}, {"entry_count", 3}};
    cache.UpdateTourneyDataOnScore("t4", *read<ApiSubmitScore>(score));
    EXPECT_EQ(t4._joinedTourneyData->MyRank, 2);
    // The best score, 1200, is kept, not the 800 just submitted.
    EXPECT_EQ(t4._joinedTourneyData->Score, 1200);
    EXPECT_EQ(t4._joinedTourneyData->CurrentPlayers, 11);
    EXPECT_EQ(t4._joinedTourneyData->LeaderBoardID, "lb-s");
    // The service's entry count replaces the local one, 1 becoming 3; it is not added to it.
    EXPECT_EQ(t4._joinedTourneyData->CurrentAttempt, 3);

    cache.UpdateFriendlyDataOnScore("f1", *read<ApiSubmitScore>(score));
    EXPECT_EQ((*cache.UpdatedFriendlyData->find("f1"))->_joinedTourneyData->Score, 1200);
    EXPECT_EQ((*cache.UpdatedTourneyData->find("t1"))->_joinedTourneyData->Score, 1500)
        << "other entries untouched";

    // Unknown ids and entries without a joined record change nothing.
    cache.UpdateTourneyDataOnPlay("t3", *read<ApiPlayTourney>(json{{"leaderboard_id", "x"}}));
    cache.UpdateTourneyDataOnScore("nope", *read<ApiSubmitScore>(score));
    // t1 exists among the tournaments but not among the friendly ones, so this update must not
    // find it.
    cache.UpdateFriendlyDataOnScore("t1", *read<ApiSubmitScore>(score));
    EXPECT_EQ((*cache.UpdatedTourneyData->find("t3"))->_joinedTourneyData, nullptr);
    EXPECT_EQ((*cache.UpdatedTourneyData->find("t1"))->_joinedTourneyData->Score, 1500);
}

TEST_F(CacheTest, CompletedListAndClaims) {
    const json list = {{"tourneylist", json::array({json{{"tourney_id", "c1"},
                                                         {"tourney_name", "Done"},
                                                         {"leaderboard_id", "lb-c1"},
                                                         {"rank", 1},
                                                         {"joined_player_count", 12},
                                                         {"score", 900},
                                                         {"subscore", 2},
                                                         {"reward_info",
                                                          {{"virtual", {{"key", "key_gems"}, {"value", 100}}},
                                                           {"ingame", {{"key", "skin"}, {"value", 1}}}}},
                                                         {"is_claimed", false},
                                                         {"end_time", "2026-05-31T00:00:00Z"}},
                                                    json{{"tourney_id", "c2"}, {"is_claimed", true}}})}};
    // Completed tournaments are kept as a list in the order of the reply, not as a map by id, so
    // the tests reach them by index.
    cache.UpdateCompTourneyData(*read<APICompTourneyList>(list));
    ASSERT_EQ(cache.CompletedTourney->size(), 2u);
    auto c1 = (*cache.CompletedTourney)[0];
    EXPECT_EQ(c1->Tourneyid, "c1");
    EXPECT_EQ(c1->TourneyName, "Done");
    EXPECT_EQ(c1->LeaderBoardID, "lb-c1");
    EXPECT_EQ(c1->MyRank, 1);
    EXPECT_EQ(c1->JoinedPlayer, 12);
    EXPECT_EQ(c1->Score, 900);
    EXPECT_EQ(c1->SubScore, 2);
    // The amount comes from the virtual part of reward_info; this sample has no value key at the
    // top of the entry.
    EXPECT_EQ(c1->RewardAmnt, 100);
    EXPECT_EQ(c1->RewardCurrency, "key_gems");
    EXPECT_EQ(c1->IngameItemCount, 1);
    EXPECT_EQ(c1->IngameItemType, "skin");
    EXPECT_FALSE(c1->IsClaimed);
    EXPECT_EQ(c1->EndTime, "2026-05-31T00:00:00Z");
    EXPECT_EQ((*cache.CompletedTourney)[1]->Tourneyid, "c2");

    // The copy has the same id and fields but is another object. Entries are matched by pointer,
    // so callers have to pass the very pointer they got from the cache.
    auto lookalike = std::make_shared<CompletedTourneyDetail>(*c1);
    cache.UpdateRewardsClaimed(lookalike);
    EXPECT_FALSE(c1->IsClaimed) << "only the same entry is marked";
    cache.UpdateRewardsClaimed(c1);
    EXPECT_TRUE(c1->IsClaimed);
}

TEST_F(CacheTest, CurrencyNamesAndTheBalanceText) {
    // A balance can be stored before its currency has a name; it is then missing from the display
    // text and a log line says so.
    cache.setUserMoney({{"key_gems", 250}});
    EXPECT_EQ(cache.GetDisplayCurrencyText(), "") << "no currency list yet";
    EXPECT_EQ(loggedCount("Currency key is not setup for the Game : key_gems"), 1);

    cache.UpdateCurrencyList(*read<APICurrencyList>(
        json{{"currencylist", json::array({json{{"key", "key_gems"}, {"name", "Gems"}},
                                           json{{"key", "key_stars"}, {"name", "Stars"}},
                                           json{{"key", "key_gems"}, {"name", "Coins"}}})}}));
    // The list names key_gems twice, first Gems and later Coins.
    EXPECT_EQ(cache.GetCurrencyName("key_gems"), "Coins") << "a repeated key keeps the later name";
    EXPECT_EQ(cache.GetCurrencyDisplayTextForKey("key_stars"), "Stars");
    // An unknown key gives an empty text and no exception.
    EXPECT_EQ(cache.GetCurrencyName("key_gold"), "");

    // The call merges into the stored balances: key_gems keeps its 250 from the first call,
    // although it is not named here.
    cache.setUserMoney({{"key_stars", 5}, {"key_gold", 9}});
    // The text is 250 followed by 5, with no separator. key_gold has no name, so its 9 is left out
    // and logged.
    EXPECT_EQ(cache.GetDisplayCurrencyText(), "2505") << "named balances run together in map order";
    EXPECT_TRUE(logged("Currency key is not setup for the Game : key_gold"));
    // A reply without a list clears the names instead of keeping the old ones.
    cache.UpdateCurrencyList(*read<APICurrencyList>(json::object()));
    EXPECT_TRUE(cache.currencyList.empty());
}

TEST_F(CacheTest, MoneyUpdatesChangeKnownBalancesAndAlwaysTellTheGame) {
    cache.setUserMoney({{"key_gems", 250}});
    // Each row gives a start balance, a change and the balance expected afterwards. In the
    // adwatched row, nothing is stored under the key and the update must not create it.
    const struct {
        std::int64_t start;
        std::int64_t val;
        const char* key;
        bool increase;
        std::optional<std::int64_t> stored;  // none: the key is not stored
    } cases[] = {
        {250, 10, "key_gems", false, 240},
        {5, 10, "key_gems", false, -5},  // no lower bound
        {0, 1, "adwatched", true, std::nullopt},
        {LLONG_MAX - 5, 10, "key_gems", true, LLONG_MAX},  // saturates instead of wrapping round
        {LLONG_MIN + 5, 10, "key_gems", false, LLONG_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + std::to_string(c.val));
        // Cleared for every row so that exactly one event per update can be demanded.
        money.clear();
        // Writes the start value straight into the map, so that only the update under test can
        // raise an event.
        if (c.stored) cache.userMoney.set("key_gems", c.start);
        // In the saturating rows, adding 10 to LLONG_MAX - 5 would pass the limit by 5, and signed
        // overflow is undefined in C++, so the sum has to be checked before it is formed.
        cache.UpdateUserMoney(c.val, c.key, c.increase);
        if (c.stored)
            EXPECT_EQ(*cache.userMoney.find(c.key), *c.stored);
        else
            EXPECT_FALSE(cache.userMoney.contains(c.key));
        ASSERT_EQ(money.size(), 1u);
        // The event carries the size of the change as an int with a separate direction flag, not
        // the new balance and not a signed amount.
        EXPECT_EQ(money[0], std::make_tuple(static_cast<int>(c.val), std::string(c.key), c.increase));
    }
    // The update is logged even for a key that has no stored balance.
    EXPECT_TRUE(logged("Updated User Money :\nKey : adwatched  Value : 1"));

    // A key that is already stored is overwritten, not added to.
    cache.setUserMoney({{"key_gems", 40}, {"key_stars", 2}});
    EXPECT_EQ(*cache.getUserMoney().find("key_gems"), 40);
    EXPECT_EQ(*cache.getUserMoney().find("key_stars"), 2);
}

TEST_F(CacheTest, MetadataTexts) {
    using M = std::map<std::string, std::string>;
    // Numbers and booleans turn into text, and a null value is dropped without spoiling the rest.
    // A nested object, an array at the root, plain words or a cut-off text make the whole result
    // nullopt; no partial map is returned.
    const struct {
        const char* text;
        std::optional<M> expected;
    } cases[] = {{"", std::nullopt},
                 {R"({"Race":"RaceOne"})", M{{"Race", "RaceOne"}}},
                 {R"({"Race":"RaceOne","laps":3,"night":true,"x":null})",
                  M{{"Race", "RaceOne"}, {"laps", "3"}, {"night", "true"}}},
                 {"RaceOne", std::nullopt},
                 {R"(["RaceOne"])", std::nullopt},
                 {R"({"Race":{"id":1}})", std::nullopt},
                 {R"({"Race":"Ra)", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ReadMetadataText(c.text), c.expected) << c.text;
}

TEST_F(CacheTest, TimesReadAsUtcWithLocalTimeWhenNoZoneIsGiven) {
    // Local zone of the fixture: UTC+1.
    const struct {
        // An offset is taken off to reach UTC: 14:00+02:00 and 09:30-0230 both give 12:00.
        // Fractions of a second are cut, so .750 still gives the same second. A date alone means
        // local midnight, 23:00 UTC the day before, which is 13 hours before now.
        const char* text;
        // nullopt marks a text that must be refused. Dates are checked against the calendar, so 29
        // February is accepted in 2024 but not in 2026, and characters left over after a valid
        // time make it invalid.
        std::optional<std::int64_t> utc;
    } cases[] = {{"2026-06-01T12:00:00Z", kNow},
                 {"2026-06-01T12:00:00.750Z", kNow},
                 {"2026-06-01T14:00:00+02:00", kNow},
                 {"2026-06-01T09:30:00-0230", kNow},
                 {"2026-06-01T13:00:00", kNow},
                 {"2026-06-01 13:00", kNow},
                 {"2026-06-01", kNow - 12 * 3600 - 3600},
                 {"2024-02-29T00:00:00Z", 1709164800},
                 {"2026-02-29T00:00:00Z", std::nullopt},
                 {"2026-13-01T00:00:00Z", std::nullopt},
                 {"2026-06-01T25:00:00Z", std::nullopt},
                 {"2026-06-01T12:00:00Zjunk", std::nullopt},
                 {"tomorrow", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseTimeToUtc(c.text), c.utc) << c.text;
}

}  // namespace
