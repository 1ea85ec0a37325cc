// A friendly tournament created by one player, joined by its code by another, played by both.

#include "EndToEndFixture.h"

namespace e2e {
namespace {

using namespace Tolvyn::Tourney::Data;

class FriendlyTest : public EndToEndFixture {};

TEST_F(FriendlyTest, CreatedJoinedByCodeAndPlayedByBoth) {
    Player host = signIn("friend-a", "Alice");
    Player guest = signIn("friend-b", "Bruno");
    Player stranger = signIn("friend-c", "Chen");

    auto created = ok(client->CreateFriendly(host.token, "  Weekend Cup ", 2, 3));
    ASSERT_TRUE(created);
    const std::string tid = created->Tourneyid();
    EXPECT_EQ(tid.rfind("f", 0), 0u) << tid;
    EXPECT_EQ(created->TourneyName(), "Weekend Cup");
    EXPECT_EQ(created->Category(), 3);
    EXPECT_EQ(created->MaxEntry(), 2);
    EXPECT_EQ(created->CurrentPlayers(), 1);
    EXPECT_EQ(created->StartTime(), "2026-03-10T12:00:00Z");
    EXPECT_EQ(created->EndTime(), "2026-03-10T15:00:00Z");
    EXPECT_TRUE(created->Rewards().empty());
    EXPECT_FALSE(created->MetaData().empty());

    // The creator finds the code in the private list.
    auto list = ok(client->GetTourneyList(host.token, std::string("1")));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->PrivateTourney().size(), 1u);
    auto mine = list->PrivateTourney()[0];
    EXPECT_EQ(mine->TourneyDetail()->Tourneyid(), tid);
    const std::string code = mine->JoinedData()->JoinCode();
    ASSERT_EQ(code.size(), 8u);
    const std::string lb = mine->JoinedData()->LeaderBoardID();
    ASSERT_FALSE(lb.empty());
    const int sortOrder = mine->TourneyDetail()->SortOrder();

    // The guest joins with the code in lower case with spaces around it.
    std::string typed = " " + code + " ";
    for (auto& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto joined = ok(client->JoinFriendly(guest.token, typed));
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->friendlyTournamentDetails().size(), 1u);
    EXPECT_EQ(joined->friendlyTournamentDetails()[0]->TournamentName(), "Weekend Cup");
    EXPECT_EQ(joined->friendlyTournamentDetails()[0]->EndTime(), "2026-03-10T15:00:00Z");
    auto twice = serviceError(client->JoinFriendly(guest.token, code));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->ErrorCode, 409);
    auto unknown = serviceError(client->JoinFriendly(guest.token, "ZZZZZZ"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->ErrorCode, 404);
    auto guestList = ok(client->GetTourneyList(guest.token, std::string("1")));
    ASSERT_TRUE(guestList);
    ASSERT_EQ(guestList->PrivateTourney().size(), 1u);
    EXPECT_EQ(guestList->PrivateTourney()[0]->TourneyDetail()->CurrentPlayers(), 2);

    // Both play their two free attempts.
    const int hostRuns[] = {40, 70}, guestRuns[] = {55, 60};
    for (int k = 0; k < 2; ++k) {
        for (const auto& [p, score] : {std::pair{&host, hostRuns[k]}, std::pair{&guest, guestRuns[k]}}) {
            auto play = ok(client->PlayFriendlyTourney(p->token, tid));
            ASSERT_TRUE(play);
            EXPECT_EQ(play->LeaderBoardID(), lb);
            EXPECT_EQ(play->AttemptDone(), std::to_string(k + 1));
            EXPECT_EQ(play->TotalAttempt(), "2");
            auto s = ok(client->SubmitScore(p->token, lb, score, std::to_string(score), std::nullopt));
            ASSERT_TRUE(s);
            EXPECT_EQ(s->CurrentPlayer(), 2);
        }
    }
    auto third = serviceError(client->PlayFriendlyTourney(host.token, tid));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->ErrorCode, 409);

    auto board = ok(client->getLeaderBoard(guest.token, lb));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->LeaderRecords().size(), 2u);
    // Best run of each by the race's sort order: host 70 or 40 beats guest 60 or 55 either way.
    const bool higherBetter = sortOrder == 0;
    const auto& first = board->LeaderRecords()[0];
    EXPECT_EQ(first->Rank(), 1);
    EXPECT_EQ(first->PlayerId(), host.id);
    EXPECT_EQ(first->Score(), higherBetter ? 70 : 40);
    EXPECT_EQ(board->LeaderRecords()[1]->PlayerId(), guest.id);
    EXPECT_EQ(board->LeaderRecords()[1]->Score(), higherBetter ? 60 : 55);
    EXPECT_EQ(first->rewardList()->Virtual()->Value(), 0) << "friendly tournaments pay nothing";

    auto hidden = serviceError(client->getLeaderBoard(stranger.token, lb));
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->ErrorCode, 403);
    auto viaJoin = serviceError(client->JoinTournament(stranger.token, tid));
    ASSERT_TRUE(viaJoin);
    EXPECT_EQ(viaJoin->ErrorCode, 403);

    // Three hours later (and the grace period) it is a completed friendly tournament of both.
    server->clock().advance(3 * 3600 + 301);
    auto late = serviceError(client->JoinFriendly(stranger.token, code));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->ErrorCode, 409);
    for (const Player* p : {&host, &guest}) {
        auto done = ok(client->getCompletedTourneyData(p->token, "3"));
        ASSERT_TRUE(done);
        ASSERT_EQ(done->CompTournaments().size(), 1u);
        EXPECT_EQ(done->CompTournaments()[0]->TourneyName(), "Weekend Cup");
        EXPECT_EQ(done->CompTournaments()[0]->Rank(), p == &host ? 1 : 2);
        EXPECT_EQ(done->CompTournaments()[0]->JoinedPlayer(), 2);
        EXPECT_EQ(done->CompTournaments()[0]->RewardAmnt(), 0);
        auto unclaimed = ok(client->UnclaimedRewards(p->token));
        ASSERT_TRUE(unclaimed);
        EXPECT_TRUE(unclaimed->UnclaimedRewards().empty());
    }
    auto list2 = ok(client->GetTourneyList(host.token, std::string("1")));
    ASSERT_TRUE(list2);
    EXPECT_TRUE(list2->PrivateTourney().empty()) << "only live friendly tournaments are listed";
}

TEST_F(FriendlyTest, FriendlyDetailsListThePlayersFriendlyTournaments) {
    Player host = signIn("friend-d", "Dana");
    auto created = ok(client->CreateFriendly(host.token, "Details Cup", 3, 2));
    ASSERT_TRUE(created);
    auto details = ok(client->GetFriendlyDetails(host.token));
    ASSERT_TRUE(details);
    ASSERT_EQ(details->friendlyTournaments().size(), 1u);
    EXPECT_EQ(details->friendlyTournaments()[0]->TournamentName(), "Details Cup");
}

}  // namespace
}  // namespace e2e
