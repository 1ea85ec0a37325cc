// Reading and writing the wire records: tolerant reading, exact keys, views that never return a
// missing value, wrong-typed values, the written request records.

#include <gtest/gtest.h>

#include "tournament/client/CommonRecords.h"
#include "tournament/client/TourneyRecords.h"

using namespace Tolvyn::Tourney::Data;
using Tolvyn::Wire::Read;
using Tolvyn::Wire::WireFormatError;

// Feeds JSON text to Read and checks the records through their getters, then checks the text that
// Write makes from request records. Reading is lenient about what is absent: missing keys, nulls
// and unknown keys give empty values or are skipped, and a nested getter still returns a record,
// so callers can chain getters. It is strict about what is present: a value of the wrong type
// fails the whole read with an error that names its path.
TEST(WireRecordsTest, EmptyReplyGivesEmptyViewsNeverMissingOnes) {
    auto list = Read<ApiTourneyList>("{}");
    EXPECT_TRUE(list->Tournaments().empty());
    EXPECT_TRUE(list->Duels().empty());
    EXPECT_TRUE(list->PrivateTourney().empty());

    // The second entry is an empty object; it keeps its place in the list, so indexes match the
    // reply.
    auto one = Read<ApiTourneyList>(R"({"tourneylist":[{"detail":{"tourney_id":"t1"}}, {}]})");
    ASSERT_EQ(one->Tournaments().size(), 2u);
    auto detail = one->Tournaments()[0]->TourneyDetail();
    EXPECT_EQ(detail->Tourneyid(), "t1");
    ASSERT_TRUE(detail->RewardList());
    EXPECT_TRUE(detail->RewardList()->RewardsDistribution().empty()) << "missing rewardlist reads as empty";
    auto second = one->Tournaments()[1];
    ASSERT_TRUE(second->TourneyDetail());
    EXPECT_EQ(second->TourneyDetail()->Tourneyid(), "");
    // The entry had no joined key, so a record being present here does not tell whether the player
    // has joined.
    ASSERT_TRUE(second->JoinedData());
    EXPECT_EQ(second->JoinedData()->MyRank(), 0);
}

TEST(WireRecordsTest, KeysAreTheProtocolsOwnSpellings) {
    // Both spellings are sent with different values to show which one is read. Correcting the key
    // totol_player in the record would lose the value.
    auto join = Read<APIJoinTourney>(R"({"tourney_id":"7","totol_player":"12","total_player":"99"})");
    EXPECT_EQ(join->TourneyId(), "7");
    EXPECT_EQ(join->TotalPlayer(), "12");

    auto row = Read<ApiLeaderRecord>(R"({"player_url":"right","plauer_url":"wire","rank":3,"Rank":9})");
    EXPECT_EQ(row->AvatarUrl(), "wire");
    EXPECT_EQ(row->Rank(), 3) << "letter case counts";

    auto t = Read<ApiTournamnetData>(
        R"({"operator":2,"sort_order":1,"play_with_ads":true,"metadata":"{\"Race\":\"3\"}"})");
    // The same wire key, operator, is read through ScoringMode here and through Operator in the
    // score record below.
    EXPECT_EQ(t->ScoringMode(), 2);
    EXPECT_EQ(t->SortOrder(), 1);
    EXPECT_TRUE(t->PlayWithAd());
    EXPECT_EQ(t->MetaData(), "{\"Race\":\"3\"}");
    // An unknown key is skipped whatever its value holds, here a mixed array.
    auto s = Read<ApiSubmitScore>(R"({"operator":3,"replay_data":{"i":"1","d":"x"},"unknown":[1,{}]})");
    EXPECT_EQ(s->Operator(), 3);
    EXPECT_EQ(s->replayData()->interval(), "1");
    EXPECT_EQ(s->replayData()->data(), "x");
}

TEST(WireRecordsTest, NestedRecordsListsAndMaps) {
    auto duel = Read<APIJoinDuel>(R"({"leaderboard_id":"lb","opponent":{"player_name":"Ana",
        "replay_data":{"game_data":{"car":"2","skin":"1"},"time_type":true,
        "interval_data":[{"i":"0.5","d":"1,2"},{"i":"1.0","d":"3,4"}]}}})");
    EXPECT_EQ(duel->LeaderBoardID(), "lb");
    auto opp = duel->OpponenetData();
    EXPECT_EQ(opp->PlayerName(), "Ana");
    auto replay = opp->ReplayData();
    EXPECT_EQ(replay->GameData().at("car"), "2");
    EXPECT_TRUE(replay->TimeInMilliseconds());
    ASSERT_EQ(replay->IntervalData().size(), 2u);
    EXPECT_EQ(replay->IntervalData()[1]->data(), "3,4");

    // Without an opponent, the chain still gives real records two levels down, ending in an empty
    // map.
    auto none = Read<APIJoinDuel>("{}");
    ASSERT_TRUE(none->OpponenetData());
    ASSERT_TRUE(none->OpponenetData()->ReplayData());
    EXPECT_TRUE(none->OpponenetData()->ReplayData()->GameData().empty());

    // The amount and currency appear both at the top and inside reward_info, and each getter reads
    // its own place. There is no ingame part, so its key reads as an empty text.
    auto comp = Read<APICompTourneyList>(R"({"tourneylist":[{"value":50,"key":"key_gems","is_claimed":true,
        "reward_info":{"virtual":{"key":"key_gems","value":50}}}]})");
    auto c = comp->CompTournaments().at(0);
    EXPECT_EQ(c->RewardAmnt(), 50);
    EXPECT_EQ(c->RewardCurrency(), "key_gems");
    EXPECT_EQ(c->RewardInfo()->Virtual()->Value(), 50);
    EXPECT_EQ(c->RewardInfo()->InGame()->Key(), "");
}

TEST(WireRecordsTest, NullValuesReadAsEmpty) {
    // null is treated like a missing key for a text, a number and a nested record alike.
    auto t = Read<ApiTournamnetData>(R"({"tourney_id":null,"max_players":null,"rewardlist":null})");
    EXPECT_EQ(t->Tourneyid(), "");
    EXPECT_EQ(t->MaxPlayers(), 0);
    EXPECT_TRUE(t->RewardList()->RewardsDistribution().empty());
}

TEST(WireRecordsTest, WrongTypedValuesFailTheReadNamingTheKey) {
    struct Case {
        const char* json;
        const char* path;
    };
    // Nothing is converted: "12" is no number, 7 no text and 1 no boolean. 3000000000 is whole but
    // above 2147483647, the largest 32-bit int, so it is refused instead of wrapping. Paths
    // include list positions.
    const Case cases[] = {
        {R"({"tourneylist":[{"detail":{"max_players":"12"}}]})", "tourneylist[0].detail.max_players"},
        {R"({"tourneylist":[{"detail":{"tourney_id":7}}]})", "tourneylist[0].detail.tourney_id"},
        {R"({"tourneylist":[{"detail":{"entry_fee":2.5}}]})", "tourneylist[0].detail.entry_fee"},
        {R"({"tourneylist":[{"detail":{"entry_fee":3000000000}}]})", "tourneylist[0].detail.entry_fee"},
        {R"({"tourneylist":[{"detail":{"play_with_ads":1}}]})", "tourneylist[0].detail.play_with_ads"},
        {R"({"tourneylist":{"detail":{}}})", "tourneylist"},
        {R"({"duellist":[5]})", "duellist[0]"},
        {R"({"tourneylist":[{"detail":[]}]})", "tourneylist[0].detail"},
    };
    for (const auto& c : cases) {
        try {
            Read<ApiTourneyList>(c.json);
            // Reached only when the read wrongly succeeds.
            ADD_FAILURE() << "read " << c.json;
        } catch (const WireFormatError& e) {
            // The quotes are part of the search, so the expected path tourneylist cannot match the
            // start of a longer one such as tourneylist[0].detail.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.path + "\""), std::string::npos)
                << e.what();
        }
    }
    // The strictness covers map values too. A wrong root type and broken JSON end in the same
    // exception type, so callers need one handler.
    EXPECT_THROW(Read<APIReplayData>(R"({"game_data":{"car":2}})"), WireFormatError);
    EXPECT_THROW(Read<ApiTourneyList>("[]"), WireFormatError);
    EXPECT_THROW(Read<ApiTourneyList>("{broken"), WireFormatError);
}

TEST(WireRecordsTest, SettersOfTheTwoWritableInterfaces) {
    auto j = Read<ApiJoinedTourneyDetail>(R"({"tourney_id":"a","rank":4})");
    // Goes through the interface on purpose, since the setters have to be reachable without the
    // concrete record.
    IApiJoinedTourneyDetail& view = *j;
    view.SetMyRank(1);
    view.SetScore(900);
    view.SetTourneyid("b");
    view.SetCurrentPlayers(10);
    view.SetSubScore(2);
    EXPECT_EQ(view.MyRank(), 1);
    EXPECT_EQ(view.Score(), 900);
    EXPECT_EQ(view.Tourneyid(), "b");
    auto s = Read<Tolvyn::Common::ApiSession>(R"({"token":"t","avatar_index_id":3,"userName":"Zoe"})");
    s->SetToken("u");
    EXPECT_EQ(s->Token(), "u");
    EXPECT_EQ(s->AvatarIndex(), 3);
    EXPECT_EQ(s->Name(), "Zoe");
}

TEST(WireRecordsTest, RequestRecordsAreWrittenWithTheirKeysInOrder) {
    ApiSessionRefreshRequest r;
    r.fields.Token = "t";
    r.fields._vars = {{"a", "1"}};
    // Comparing the written text, not parsed values, makes the key order part of the check.
    EXPECT_EQ(Tolvyn::Wire::Write(r).dump(), R"({"token":"t","vars":{"a":"1"}})");
    ApiSessionLogoutRequest l;
    l.fields.RefreshToken = "r";
    l.fields.Token = "t";
    EXPECT_EQ(Tolvyn::Wire::Write(l).dump(), R"({"refresh_token":"r","token":"t"})");
}

TEST(WireRecordsTest, FriendlyRowsShareTheirKey) {
    auto f =
        Read<APIJoinFriendly>(R"({"leaderboard":[{"reward_amt":"Cup","reward_currency":"2024-01-01"}]})");
    // TournamentName reads reward_amt and EndTime reads reward_currency, so the sample puts a name
    // and a date under those keys.
    auto row = f->friendlyTournamentDetails().at(0);
    EXPECT_EQ(row->TournamentName(), "Cup");
    EXPECT_EQ(row->EndTime(), "2024-01-01");
    EXPECT_EQ(row->Attempts(), "");
}
