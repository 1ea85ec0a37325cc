// The live in-race leaderboard over a tournament run: the records the service sent with the play
// plus the player, whose row climbs as the running score passes the others, with the rank change
// animated and the player's row kept in the window.

#include "ScreensFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/connector/RealtimeLeaderboard.h"

using namespace screenstest;
using Tolvyn::Tourney::Connector::RealtimeLBitem;
using Tolvyn::Tourney::Connector::RealtimeLeaderboard;

namespace {

TEST(LiveLeaderboardWindow, ThePlayerStaysInView) {
    // The results fit (shown - 1) / 2 rows above the player, kept between 0 and count - shown. Row
    // 10 of 20 with 4 shown starts at 10 - 1 = 9, and with 5 shown at 10 - 2 = 8; row 19 would
    // start at 18 but is held at 16. With fewer rows than places the window starts at 0, and an
    // index of -1 gives the last window.
    struct Case {
        int index, count, shown, first;
    } cases[] = {{10, 20, 4, 9}, {19, 20, 4, 16}, {0, 20, 4, 0},
                 {2, 3, 4, 0},   {10, 20, 5, 8},  {-1, 20, 4, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(RealtimeLeaderboard::FirstShownRow(c.index, c.count, c.shown), c.first)
            << c.index << " of " << c.count << ", " << c.shown << " shown";
}

// Reads the board as the player sees it. The board is a single shared instance, the same one the
// facade calls drive.
class LiveLeaderboardTest : public ScreensFixture {
protected:
    RealtimeLeaderboard& board() { return RealtimeLeaderboard::Instance(); }
    // Names in row order from the top, leaving out rows that are gone or hidden. Comparing the
    // whole list checks the order and the number of visible rows together.
    std::vector<std::string> shownNames() {
        std::vector<std::string> out;
        for (auto& r : board().rows)
            if (r && r->gameObject()->activeSelf()) out.push_back(r->username->text());
        return out;
    }
    // Returns null when no visible row has the name, so the tests compare shownNames() first or
    // check the pointer.
    RealtimeLBitem* shownRow(const std::string& name) {
        for (auto& r : board().rows)
            if (r && r->gameObject()->activeSelf() && r->username->text() == name) return r.get();
        return nullptr;
    }
};

TEST_F(LiveLeaderboardTest, TheRunPassesTheOtherPlayersScores) {
    // The others score before Ana plays, as her board is filled from the records that come with
    // her play. The macro is needed because an ASSERT inside the helper leaves only the helper,
    // not this test.
    ASSERT_NO_FATAL_FAILURE(otherPlayerScores("user-b", "Bo", "Daily Drift Masters", 900));
    ASSERT_NO_FATAL_FAILURE(otherPlayerScores("user-c", "Cy", "Daily Drift Masters", 500));
    ASSERT_NO_FATAL_FAILURE(otherPlayerScores("user-d", "Di", "Daily Drift Masters", 200));
    signIn("user-a", "Ana");
    // The board labels the player's row with this name, and the checks look the row up by it.
    Tolvyn::Common::CommonUserData::Instance().userName = "Ana";
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(card("Daily Drift Masters")->PlayJoinBtn->Press());
    // The press only starts the play; the match arrives some frames later, so the test steps the
    // engine until it is there.
    ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
    const Match& m = played[0];
    ASSERT_TRUE(m.Leaderboard.has_value());
    ASSERT_EQ(m.Leaderboard->size(), 3u) << "the service sends the others' records with the play";

    // What the race does when the run starts: a full board of 4 rows in the tournament's order.
    facade.InitializeRealtimeLeaderboard(*m.Leaderboard, false, 4, false, true, m.SortOrder);
    ASSERT_TRUE(board().InGameTolvynCanvas) << "the overlay is shown";
    // Ana has no score yet and the order is descending, so she stands below Di's 200, at rank 4.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Bo", "Cy", "Di", "Ana"}));
    EXPECT_EQ(shownRow("Ana")->rankText->text(), "4");
    EXPECT_EQ(shownRow("Ana")->background->color(), shownRow("Ana")->myPlayerBG);
    EXPECT_EQ(shownRow("Bo")->background->color(), shownRow("Bo")->normalBG);
    EXPECT_EQ(board().onlyTextLbText, "YOU HAVE REACHED RANK 4");

    // An equal score does not overtake.
    facade.UpdatePlayerScoreOnRealtimeLB(200);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Bo", "Cy", "Di", "Ana"}));
    // An offset of 0 means that no slide was started.
    EXPECT_EQ(board().playerRowOffset, 0.0f);

    // 600 passes two players: rank 2, the rows in between renumbered, the row slides up.
    facade.UpdatePlayerScoreOnRealtimeLB(600);
    // 600 lies between Bo's 900 and Cy's 500. Cy and Di each move down one place, so their rank
    // texts have to change although their scores did not.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Bo", "Ana", "Cy", "Di"}));
    EXPECT_EQ(shownRow("Ana")->rankText->text(), "2");
    EXPECT_EQ(shownRow("Cy")->rankText->text(), "3");
    EXPECT_EQ(shownRow("Di")->rankText->text(), "4");
    EXPECT_EQ(shownRow("Ana")->scoreText->text(), "600");
    EXPECT_EQ(board().onlyTextLbText, "YOU HAVE REACHED RANK 2");
    // Kept from just after the update, before a step lets the animation move the row.
    const float start = board().playerRowOffset;
    EXPECT_LT(start, 0.0f) << "drawn one row lower, moving up";
    // Rows hang downwards from y = 0, so the second row, index 1, rests at minus one row height.
    // While the row slides up its y is still below that.
    const float place = -board().rowHeight * 1;
    EXPECT_LT(engine::UI::RectOf(shownRow("Ana")->gameObject())->anchoredPosition().y, place);
    // One second is enough for the slide to finish. The offset must end at exactly 0, or the row
    // would rest beside its place.
    engine.stepSeconds(1, kDt);
    EXPECT_EQ(board().playerRowOffset, 0.0f);
    EXPECT_FLOAT_EQ(engine::UI::RectOf(shownRow("Ana")->gameObject())->anchoredPosition().y, place);

    facade.UpdatePlayerScoreOnRealtimeLB(1200);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Ana", "Bo", "Cy", "Di"}));
    EXPECT_EQ(board().onlyTextLbText, "YOU HAVE REACHED RANK 1");

    // The score screen removes the board when the score is sent.
    facade.SubmitScore(1200, 0, "1200");
    // Sending the score is asynchronous, and the panel can be loaded before its result is, so both
    // are waited for.
    ASSERT_TRUE(stepUntil([&] { return ui().ResultPanelLoaded && ui().ResultPanelLoaded->result; }));
    EXPECT_FALSE(board().InGameTolvynCanvas);
    EXPECT_EQ(ui().ResultPanelLoaded->result->MyRank(), 1);
}

// In ascending order the lower score is better, so a player who has not scored yet leads and drops
// as the score grows. The records are written by hand and no service is involved.
TEST_F(LiveLeaderboardTest, AnAscendingBoardStartsThePlayerOnTop) {
    signIn("user-a", "Ana");
    Tolvyn::Common::CommonUserData::Instance().userName = "Ana";
    const std::vector<leaderBoardData> others{{"b", 1, "Bo", 40}, {"c", 2, "Cy", 70}};
    facade.InitializeRealtimeLeaderboard(others, false, 4, false, true, ESortOrder::ESortOrderAscending);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Ana", "Bo", "Cy"}));
    facade.UpdatePlayerScoreOnRealtimeLB(55);
    // 55 is worse than Bo's 40 and better than Cy's 70, which puts Ana second.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Bo", "Ana", "Cy"}));
    EXPECT_GT(board().playerRowOffset, 0.0f) << "drawn one row higher, moving down";
    facade.ForceDisableRealtimetimeLeaderboard();
    EXPECT_FALSE(board().InGameTolvynCanvas);
}

// The fourth argument is true here and false in the other tests; it makes the board hide itself
// after a while.
TEST_F(LiveLeaderboardTest, ADisappearingBoardComesBackOnlyOnARankChange) {
    signIn("user-a", "Ana");
    const std::vector<leaderBoardData> others{{"b", 1, "Bo", 900}, {"c", 2, "Cy", 500}};
    facade.InitializeRealtimeLeaderboard(others, false, 4, true, true, ESortOrder::ESortOrderDescending);
    EXPECT_TRUE(board().IsLeaderboardShown);
    engine.stepSeconds(4, kDt);
    EXPECT_FALSE(board().IsLeaderboardShown) << "gone after its show time";
    facade.UpdatePlayerScoreOnRealtimeLB(100);  // still last
    EXPECT_FALSE(board().IsLeaderboardShown);
    // 600 passes Cy's 500 and lifts the player from rank 3 to 2, which brings the board back. The
    // 100 before it changed no rank.
    facade.UpdatePlayerScoreOnRealtimeLB(600);
    EXPECT_TRUE(board().IsLeaderboardShown);
    engine.stepSeconds(1, kDt);
    // The flag flips at once but the board still has to slide in, so its position is compared
    // after a second, with one unit of tolerance.
    EXPECT_NEAR(board().lbRect->anchoredPosition().x, board().orgPos.x, 1.0f);
}

TEST_F(LiveLeaderboardTest, TheRowsAreMadeOnceAndRefilledOnEveryUpdate) {
    signIn("user-a", "Ana");
    Tolvyn::Common::CommonUserData::Instance().userName = "Ana";
    const std::vector<leaderBoardData> others{{"b", 1, "Bo", 900},
                                              {"c", 2, "Cy", 700},
                                              {"d", 3, "Di", 500},
                                              {"e", 4, "Ed", 300},
                                              {"f", 5, "Fa", 100}};
    // Five others and the player make 6 entries, so asking for 9 rows gives 6.
    struct Case {
        int asked;
        size_t rows;
    } cases[] = {{3, 3}, {4, 4}, {0, 4}, {9, 6}};  // 0: the default window; never more rows than entries
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Each round starts a new board over the last one without closing it, so the rows must be
        // remade to the new count.
        facade.InitializeRealtimeLeaderboard(others, false, c.asked, false, true,
                                             ESortOrder::ESortOrderDescending);
        ASSERT_TRUE(board().fullLb);
        // The row pointers serve as identities: after each update every slot must still hold the
        // same object.
        std::vector<RealtimeLBitem*> made;
        for (auto& r : board().rows) made.push_back(r.get());
        ASSERT_EQ(made.size(), c.rows);
        // Counts the objects under the board as well, since a stray extra row would not show up in
        // the rows list.
        const size_t objects = board().fullLb->transform()->childCount();
        EXPECT_EQ(objects, c.rows);
        // Against 900, 700, 500, 300 and 100 these scores give ranks 5, 4, 3, 1 and 6, so the
        // player climbs to the top and then falls to the bottom. The window has to follow both
        // ways, even with only 3 rows.
        for (long long score : {150, 350, 650, 1000, 50}) {
            facade.UpdatePlayerScoreOnRealtimeLB(score);
            engine.step(1, kDt);
            ASSERT_EQ(board().rows.size(), made.size());
            for (size_t i = 0; i < made.size(); ++i) {
                EXPECT_TRUE(board().rows[i]) << "row " << i << " destroyed";
                EXPECT_EQ(board().rows[i].get(), made[i]) << "row " << i << " replaced";
            }
            EXPECT_EQ(board().fullLb->transform()->childCount(), objects);
            ASSERT_NE(shownRow("Ana"), nullptr) << "the player stays in the window at " << score;
        }
        // The last score, 50, is below all five others, so the rank is 6 whatever the window size.
        EXPECT_EQ(shownRow("Ana")->rankText->text(), "6");
    }
    facade.ForceDisableRealtimetimeLeaderboard();
}

}  // namespace
