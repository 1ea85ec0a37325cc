// The race clock, checkpoints against the rivals, the end of the race and its result tables,
// the finish line and the start sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "DrivingRig.h"
#include "game/driving/RaceFormat.h"
#include "game/driving/rallyManager.h"
#include "platform/physics/BoxCollider.h"

using namespace drivingtest;

namespace {

// Leaves the checkpoint counts, best time and start flag to the test, which sets them on the rig
// after construction.
RigOptions rallyOpts(bool tournament = false) {
    RigOptions o;
    o.drift = false;
    o.tournament = tournament;
    return o;
}

/// Rank by the rule "1 + number of rivals at or below the player's time".
int expectedRank(const std::array<float, 5>& rivals, float player) {
    // A tie counts against the player, because a rival with exactly the same time is included.
    // With rivals at 106, 112, 121, 127 and 135 s, a time of 118 s passes two of them and gives
    // rank 3.
    return 1 + static_cast<int>(
                   std::count_if(rivals.begin(), rivals.end(), [&](float v) { return player >= v; }));
}

}  // namespace

// The clock is split into two texts that are shown side by side, so both must come from the same
// rounding. 59.9996 s is nearest to 60000 ms, and the carry has to reach the minutes as well:
// "01:00." with "000".
TEST(RaceClock, Formats) {
    struct Case {
        float t;
        std::string clock, ms;
    };
    const Case cases[] = {
        {0.0f, "00:00.", "000"},     {61.5f, "01:01.", "500"},  // whole seconds are not rounded up
        {59.9996f, "01:00.", "000"},                            // never "00:60." nor "1000" milliseconds
        {0.7f, "00:00.", "700"},     {125.25f, "02:05.", "250"},
        {3599.0f, "59:59.", "000"},  {600.125f, "10:00.", "125"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::RallyProgress::clockMinutesSeconds(c.t), c.clock) << c.t;
        EXPECT_EQ(game::RallyProgress::clockMilliseconds(c.t), c.ms) << c.t;
    }
    // The flag decides whether minutes are printed: 7.25 s without them is "+07:250", 75.5 s with
    // them is "+01:15:500".
    EXPECT_EQ(RaceFormat::Gap(7.25, false), "+07:250");
    EXPECT_EQ(RaceFormat::Gap(75.5, true), "+01:15:500");
    EXPECT_EQ(RaceFormat::MinSecMs(107.125), "01:47:125");
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. Rounding halves upwards
    // would give 3 for the first.
    EXPECT_EQ(RaceFormat::RoundedText(2.5f), "2");
    EXPECT_EQ(RaceFormat::RoundedText(3.5f), "4");
}

// One second before the start must add nothing. The following 62.25 s are exactly 3984 frames of
// 1/64 s, so the clock can be compared down to "250" milliseconds.
TEST(RaceClock, CountsUpInRallyLevelsOnceStarted) {
    DrivingRig r(rallyOpts());
    r.run(1.0);
    EXPECT_EQ(r.rp->raceTime, 0.0f) << "stands still before the start";
    r.started();
    r.run(62.25);
    EXPECT_NEAR(r.rp->raceTime, 62.25f, 1e-3);
    EXPECT_EQ(r.rp->raceTimeText->text(), "01:02.");
    EXPECT_EQ(r.rp->raceSplitSecondsTimeText->text(), "250");
    EXPECT_EQ(r.rp->minutes, "01");
    EXPECT_EQ(r.rp->seconds, "02");
    EXPECT_EQ(r.rp->splitSeconds, "250");
}

// Two seconds are 128 frames, and the clock reaches 2.0 on the last one. The final live score is
// therefore 2 and the one before it still 1, which shows that fractions are cut off: 1.98 s is
// reported as 1, not rounded to 2.
TEST(RaceClock, TournamentRallyReportsWholeSecondsLive) {
    DrivingRig r(rallyOpts(true));
    r.started();
    r.run(2.0);
    EXPECT_NEAR(r.rp->tourneyScore, 2.0f, 1e-3);
    const std::vector<long long> live = r.probe->liveScores();
    ASSERT_GT(live.size(), 1u);
    EXPECT_EQ(live.back(), 2) << "integer part of the seconds driven";
    EXPECT_EQ(live[live.size() - 2], 1);
}

// Drift races count down. From 13 s, 1.5 s of driving leaves 11.5 and no warning; a further 38
// frames leave about 10.91, which is under the 11 s limit. The last 11.2 s then take the clock
// past zero and end the race.
TEST(RaceClock, DriftCountdownWarningAndTimeOut) {
    DrivingRig r;
    r.rp->raceTime = 13.0f;
    r.rp->raceBestTime = 100.0f;
    r.started();
    r.run(1.5);
    EXPECT_NEAR(r.rp->raceTime, 11.5f, 1e-3);
    EXPECT_FALSE(r.rp->lastTenSec->activeSelf());
    r.run(0.6);
    EXPECT_TRUE(r.rp->lastTenSec->activeSelf()) << "shown at 11 s and below";
    r.run(11.2);
    EXPECT_TRUE(r.rp->finish);
    EXPECT_EQ(r.rp->raceTimeText->text(), "00:00.");
    // At the time-out the small text is "00" with two digits, unlike the three digits of the
    // running clock.
    EXPECT_EQ(r.rp->raceSplitSecondsTimeText->text(), "00");
    EXPECT_FALSE(r.rp->lastTenSec->activeSelf());
    // An ordinary time-out: total 0, rank 6, mission failed, "TIME'S UP!".
    EXPECT_EQ(r.rp->playerDriftScore, 0);
    // Drift rivals score at least twice the best time, here 200 points, so a total of 0 lies below
    // all five and gives rank 6. The player is then in the last row, index 5, which the checks
    // below read.
    EXPECT_EQ(r.rp->playerRank, 6);
    EXPECT_EQ(r.rp->rankText->text(), "6");
    EXPECT_EQ(r.rp->rankText2->text(), "TH");
    EXPECT_EQ(r.rp->finalHeaderText->text(), "MISSION FAILED");
    EXPECT_EQ(r.rp->finalListTime[5]->text(), "TIME'S UP!");
    EXPECT_EQ(r.rp->finalListName[5]->text(), "YOU");
    EXPECT_EQ(r.rp->playButton->text(), "Retry");
    EXPECT_FALSE(r.rp->retryButton->activeSelf());
    EXPECT_FALSE(r.rp->missionComplete);
    EXPECT_EQ(cellBack(r.rp->finalListTime[5]), r.rp->failColor);
    EXPECT_EQ(r.rp->finalHeaderImage->color(), r.rp->failPanelColor);
    EXPECT_EQ(r.rp->finalBackgroundImage->color(), r.rp->finalBackgroundFail);
    EXPECT_FALSE(r.ctrl->gameStarted);
    EXPECT_TRUE(r.ctrl->cinematicControl);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.6f);
}

// In a tournament the time-out submits the score first, and the ordinary end of the race runs a
// frame later. That end sets the total to 0, so the order matters: submitting afterwards would
// hand over 0 instead of 777.
TEST(RaceClock, TournamentDriftTimeOutSubmitsThenEnds) {
    RigOptions o;
    o.tournament = true;
    DrivingRig r(o);
    r.rp->raceTime = 0.5f;
    r.rp->raceBestTime = 100.0f;
    r.rp->playerDriftScore = 777;
    r.started();
    // The first 32 frames use up the half second on the clock, and the other five leave room for
    // the submission and the end that follows it.
    r.run(0.5 + 5.0 / 64.0);
    EXPECT_TRUE(r.rp->submittedScore);
    EXPECT_TRUE(r.probe->recordingStopped()) << "the run's recording ends with it";
    // At time scale 0.6, half a second of frames is 0.3 s of game time, enough for the delay of
    // 0.2 s.
    r.run(0.5);  // the client takes the score a fifth of a second of game time later
    ASSERT_EQ(r.probe->handedCount("SubmitScore"), 1);
    EXPECT_EQ(r.probe->handed[0].score, 777);
    EXPECT_EQ(r.rp->playerDriftScore, 0);
    EXPECT_FALSE(r.ctrl->gameStarted) << "the next frame ran the end again";
    EXPECT_EQ(r.rp->playerRank, 6);
}

// The interval between boards is the checkpoint count divided by the show count in whole numbers:
// 12 / 2 gives every sixth, 12 / 3 every fourth, and 10 / 4 is cut to 2, so five boards appear
// although four were asked for. With a show count of 0 there is no interval to divide out, and
// just the last checkpoint fills the board.
TEST(Checkpoints, BoardEveryShowCountAndAtTheEnd) {
    struct Case {
        int count, show;
        std::vector<int> boardsAt;  // checkpoints at which the board is filled
    };
    const Case cases[] = {
        {12, 2, {6, 12}},
        {12, 3, {4, 8, 12}},
        {12, 0, {12}},  // no show count: only the last checkpoint
        {10, 4, {2, 4, 6, 8, 10}},
    };
    for (const Case& c : cases) {
        DrivingRig r(rallyOpts());
        r.rp->checkpointCount = c.count;
        r.rp->checkpointShowCount = c.show;
        r.rp->raceBestTime = 100.0f;
        std::vector<int> shown;
        for (int i = 1; i <= c.count; ++i) {
            // checkpointX moves on when a board is filled, so comparing it before and after the
            // call tells which checkpoints did so.
            const int before = r.rp->checkpointX;
            r.rp->raceTime = static_cast<float>(i) * 9.0f;
            r.rp->checkPointControl();
            if (r.rp->checkpointX != before) shown.push_back(i);
        }
        EXPECT_EQ(shown, c.boardsAt) << c.count << "/" << c.show;
    }
}

// At the last checkpoint rival i is expected near best + best / 14 * (i + 1): for a best time of
// 100 s about 107.1, 114.3, 121.4, 128.6 and 135.7 s, with up to 2 s of random spread. The player
// times run from ahead of all rivals to behind them all.
TEST(Checkpoints, RivalsAndRankAtTheLastCheckpoint) {
    for (float player : {90.0f, 110.0f, 118.0f, 125.0f, 130.0f, 150.0f}) {
        DrivingRig r(rallyOpts());
        r.rp->checkpointCount = 12;
        r.rp->checkpointShowCount = 2;
        r.rp->raceBestTime = 100.0f;
        // The call to checkPointControl() counts one checkpoint itself, so starting at 11 makes it
        // the twelfth and last.
        r.rp->currentCheckpoint = 11;
        r.rp->raceTime = player;
        r.rp->checkPointControl();
        const auto& v = r.rp->racerfakeTime;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(v[static_cast<size_t>(i)], 100.0f + 100.0f / 14.0f * (i + 1), 2.0f) << i;
        EXPECT_EQ(r.rp->playerRank, expectedRank(v, player)) << player;
        EXPECT_TRUE(r.rp->timeBoardPanel->activeSelf());
    }
    DrivingRig r(rallyOpts());
    r.rp->checkpointCount = 12;
    r.rp->checkpointShowCount = 2;
    r.rp->raceBestTime = 100.0f;
    r.rp->currentCheckpoint = 5;
    r.rp->raceTime = 55.0f;
    r.rp->checkPointControl();  // c = 6: half-way, rivals scale by 6/12
    // Halfway through, the first rival's 107.14 s shrinks to about 53.57 s. The tolerance is
    // halved to 1 s along with it, since the spread scales too.
    EXPECT_NEAR(r.rp->racerfakeTime[0], (100.0f + 100.0f / 14.0f) / 2.0f, 1.0f);
}

// The board shows the player with the nearest rivals: the player on top at rank 1, in the middle
// at ranks 2 to 5, and at the bottom at rank 6. The top row carries an absolute time. At rank 2
// with 111 s, the player is 111 - 106.087 = 4.913 s behind Cem, and Gus is 112.655 - 111 = 1.655 s
// behind the player.
TEST(Checkpoints, BoardRowsAndColoursPerRank) {
    // Seed 1 draws the rivals Cem 106.087 s, Gus 112.655, Fay 121.015, Ana 127.316, Bo 135.266
    // at the last of 12 checkpoints (best 100 s); the rows are "name|rank|time".
    struct Case {
        int rank;
        float player;
        int youRow;
        bool yellow;
        std::array<const char*, 3> rows;
    };
    const Case cases[] = {
        {1, 95.0f, 0, false, {"YOU|1|01:35:000", "Cem|2|+11:087", "Gus|3|+17:655"}},
        {2, 111.0f, 1, false, {"Cem|1|01:46:087", "YOU|2|+04:913", "Gus|3|+01:655"}},
        {3, 118.0f, 1, true, {"Gus|2|01:52:655", "YOU|3|+05:345", "Fay|4|+03:015"}},
        {4, 125.0f, 1, true, {"Fay|3|02:01:015", "YOU|4|+03:985", "Ana|5|+02:316"}},
        {5, 132.0f, 1, false, {"Ana|4|02:07:316", "YOU|5|+04:684", "Bo|6|+03:266"}},
        {6, 150.0f, 2, false, {"Ana|4|02:07:316", "Bo|5|00:07:949", "YOU|6|+14:734"}},
    };
    for (const Case& c : cases) {
        DrivingRig r(rallyOpts());
        r.rp->checkpointCount = 12;
        r.rp->checkpointShowCount = 1;
        r.rp->raceBestTime = 100.0f;
        r.rp->currentCheckpoint = 11;
        r.started();
        // Starts one frame short of the wanted time, so the single frame that follows brings both
        // the race time and the clock texts to it. Setting the time alone would leave the texts
        // unwritten.
        r.rp->raceTime = c.player - 1.0f / 64.0f;
        r.run(1.0 / 64.0);  // the clock shows the player's time
        r.rp->checkPointControl();
        ASSERT_EQ(r.rp->playerRank, c.rank);
        for (size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(r.rp->panelPlayerName[row]->text() + "|" + r.rp->panelPlayerRank[row]->text() + "|" +
                          r.rp->panelPlayerTime[row]->text(),
                      c.rows[row])
                << "rank " << c.rank << " row " << row;
        }
        // The player's row is youColor at ranks 1 and 2, yellow at 3 and 4, and failColor at 5 and
        // 6. The rivals' rows have their own background at any rank.
        const Color want =
            c.yellow ? game::RallyProgress::kBoardYellow : (c.rank <= 2 ? r.rp->youColor : r.rp->failColor);
        for (size_t row = 0; row < 3; ++row) {
            const Color got = cellBack(r.rp->panelPlayerName[row]);
            EXPECT_EQ(got, static_cast<int>(row) == c.youRow ? want : r.rp->rivalNameBack)
                << c.rank << " row " << row;
        }
        // Hidden again after 6 s outside tournament runs.
        r.run(5.9);
        // 5.9 s becomes 378 frames, about 5.91 s, and the next 13 frames bring the total to about
        // 6.11 s, so the two checks lie on either side of the 6 s limit.
        EXPECT_TRUE(r.rp->timeBoardPanel->activeSelf());
        r.run(0.2);
        EXPECT_FALSE(r.rp->timeBoardPanel->activeSelf());
    }
}

// With count and show both 4 the interval is 1, so the first checkpoint already counts as a board.
// The counter moves on as in other races, but the panel itself must stay hidden.
TEST(Checkpoints, TournamentRunsKeepTheBoardHidden) {
    DrivingRig r(rallyOpts(true));
    r.rp->checkpointCount = 4;
    r.rp->checkpointShowCount = 4;
    r.rp->raceBestTime = 100.0f;
    r.rp->checkPointControl();
    EXPECT_EQ(r.rp->checkpointX, 2);
    EXPECT_FALSE(r.rp->timeBoardPanel->activeSelf());
}

// Every drawn name must come from nameListMain, and the inner loop starts at i + 1 so that each
// pair is compared once and no name with itself.
TEST(Checkpoints, RivalNamesAreDistinctPoolNames) {
    DrivingRig r(rallyOpts());
    const auto& names = r.rp->playerNameList;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_NE(std::find(r.rp->nameListMain.begin(), r.rp->nameListMain.end(), names[i]),
                  r.rp->nameListMain.end());
        for (size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
    }
}

// Unlike the checkpoint board, this table lists all six drivers, and gaps are taken from the row
// directly above. At rank 3 with 118 s, Gus is 112.655 - 106.087 = 6.568 s behind Cem, the player
// 5.345 s behind Gus, and Fay 121.015 - 118 = 3.015 s behind the player.
TEST(FinishLine, RallyResultTable) {
    // The rivals of seed 1 as on the checkpoint board; rows "name|rank|time": row 0 an absolute
    // time, the player's gap behind the rival above, the others their gap to the row above.
    const std::array<std::array<const char*, 6>, 6> tables = {{
        {"YOU|1|01:35:000", "Cem|2|+11:087", "Gus|3|+06:568", "Fay|4|+08:360", "Ana|5|+06:302",
         "Bo|6|+07:949"},
        {"Cem|1|01:46:087", "YOU|2|+04:913", "Gus|3|+01:655", "Fay|4|+08:360", "Ana|5|+06:302",
         "Bo|6|+07:949"},
        {"Cem|1|01:46:087", "Gus|2|+06:568", "YOU|3|+05:345", "Fay|4|+03:015", "Ana|5|+06:302",
         "Bo|6|+07:949"},
        {"Cem|1|01:46:087", "Gus|2|+06:568", "Fay|3|+08:360", "YOU|4|+03:985", "Ana|5|+02:316",
         "Bo|6|+07:949"},
        {"Cem|1|01:46:087", "Gus|2|+06:568", "Fay|3|+08:360", "Ana|4|+06:302", "YOU|5|+04:684",
         "Bo|6|+03:266"},
        {"Cem|1|01:46:087", "Gus|2|+06:568", "Fay|3|+08:360", "Ana|4|+06:302", "Bo|5|+07:949",
         "YOU|6|+14:734"},
    }};
    // Each time falls between two neighbouring rivals, or outside them all, so index rank - 1
    // picks the time, suffix and table for that rank.
    const float times[] = {95.0f, 111.0f, 118.0f, 125.0f, 132.0f, 150.0f};
    const char* suffixes[] = {"ST", "ND", "RD", "TH", "TH", "TH"};
    for (int rank = 1; rank <= 6; ++rank) {
        DrivingRig r(rallyOpts());
        r.rp->checkpointCount = 12;
        r.rp->checkpointShowCount = 2;
        r.rp->raceBestTime = 100.0f;
        r.rp->currentCheckpoint = 11;
        // Set to a known level before the finish, because a win raises this stored value and a
        // loss must leave it alone.
        PlayerPrefs::SetInt("selectedLevel", 3);
        r.started();
        r.rp->raceTime = times[rank - 1] - 1.0f / 64.0f;
        r.run(1.0 / 64.0);
        GameObject* finishGo = GameObject::Create("FinishCollider");
        auto* zone = finishGo->AddComponent<BoxCollider>();
        zone->setIsTrigger(true);
        // The trigger handler is called directly instead of driving the car into the zone, so the
        // race time stays exactly at the value under test.
        r.rp->OnTriggerEnter(*zone);
        ASSERT_EQ(r.rp->playerRank, rank);
        EXPECT_FALSE(finishGo->activeSelf()) << "the finish object is hidden";
        EXPECT_TRUE(r.rp->finish);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(r.rp->finalListName[i]->text() + "|" + r.rp->finalListRank[i]->text() + "|" +
                          r.rp->finalListTime[i]->text(),
                      tables[static_cast<size_t>(rank - 1)][i])
                << "rank " << rank << " row " << i;
        }
        const size_t you = static_cast<size_t>(rank - 1);
        // The first three ranks win. Here rank 3 gets youColor, although the same rank is yellow
        // on the checkpoint board.
        const bool won = rank <= 3;
        EXPECT_EQ(r.rp->missionComplete, won);
        EXPECT_EQ(cellBack(r.rp->finalListName[you]), won ? r.rp->youColor : r.rp->failColor);
        EXPECT_EQ(PlayerPrefs::GetInt("selectedLevel"), won ? 4 : 3) << "progression runs for a won race";
        if (won) {
            // The text shows the stored level plus one: a win moves "selectedLevel" from 3 to 4,
            // and the panel says 5.
            EXPECT_EQ(r.rp->nextLevelText->text(), "5");
            EXPECT_EQ(r.rp->nextLevelText2->text(), "LEVEL");
        }
        EXPECT_EQ(r.rp->rankText->text(), std::to_string(rank));
        EXPECT_EQ(r.rp->rankText2->text(), suffixes[rank - 1]);
        EXPECT_FALSE(r.rp->mainCam->enabled());
        EXPECT_TRUE(r.rp->finalCam->gameObject()->activeSelf());
        EXPECT_EQ(r.rp->canvasAnim->triggerCount("finish"), 1);
        EXPECT_FALSE(r.rp->carSoundOff->activeSelf());
        EXPECT_EQ(r.rp->carSoundOffOther->transform()->position(), Vector3(500, 500, 500));
        // 224 frames at scale 0.6 are 2.1 s of game time, just past the 2 s after which the final
        // camera stops drawing any layer.
        r.run(3.5);  // 2 s of game time at the end's time scale 0.6
        EXPECT_EQ(r.rp->finalCam->cullingMask, 0);
    }
}

// The drift still running at the finish is worth points times multiplier, 200 * 3 = 600, and is
// added to the 1000 already banked before the ranking is made. Ranking first would compare the
// rivals with the wrong total.
TEST(FinishLine, DriftFinishAddsTheUnbankedDriftAndRanks) {
    DrivingRig r;
    r.rp->raceBestTime = 50.0f;
    r.rp->raceTime = 60.0f;
    r.rp->playerDriftScore = 1000;
    r.rc->driftScore = 200.0f;
    r.rc->driftCarpan = 3;
    GameObject* finishGo = GameObject::Create("FinishCollider");
    auto* zone = finishGo->AddComponent<BoxCollider>();
    zone->setIsTrigger(true);
    r.rp->OnTriggerEnter(*zone);
    EXPECT_EQ(r.rp->playerDriftScore, 1600);
    // Rivals: best + r + 2·best·(a² + 1) from rival 4 (a = 0) to rival 0 (a = 4), r within ±best.
    const float base[] = {35, 21, 11, 5, 3};
    // With best = 50 the rivals lie around 1750, 1050, 550, 250 and 150 points, up to 50 either
    // way. These ranges do not overlap, so the list always falls from rival 0 to rival 4.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(r.rp->racerfakeTime[i], base[i] * 50.0f, 50.0f) << i;
    int rank = 1;
    for (int i = 0; i < 5; ++i) {
        // Since the scores fall with the index, the last rival above the player sets the rank.
        // Here only rival 0, at 1700 or more, beats 1600, so the loop ends with rank 2.
        if (r.rp->racerfakeTime[static_cast<size_t>(i)] > 1600.0f) rank = i + 2;
    }
    EXPECT_EQ(r.rp->playerRank, rank);
    // Result rows: rivals as whole numbers, the player's row "YOU".
    const size_t you = static_cast<size_t>(rank - 1);
    EXPECT_EQ(r.rp->finalListTime[you]->text(), "1600");
    EXPECT_EQ(r.rp->finalListName[you]->text(), "YOU");
    for (size_t i = 0; i < 6; ++i) {
        if (i == you) continue;
        // The player's row has no rival behind it, so rows below it are shifted by one. With the
        // player in row 1, row 0 shows rival 0 and row 2 shows rival 1.
        const size_t j = i < you ? i : i - 1;
        EXPECT_EQ(r.rp->finalListTime[i]->text(),
                  std::to_string(static_cast<long long>(r.rp->racerfakeTime[j])));
    }
}

// The scores are chosen to win or lose whatever the random part is: with best = 50 the strongest
// rival has at most 1800 points and the weakest at least 100, so 100000 is rank 1 and 10 is rank
// 6.
TEST(FinishLine, DriftWinAndLossPanels) {
    struct Case {
        int score;
        bool won;
    };
    for (const Case& c : {Case{100000, true}, Case{10, false}}) {
        DrivingRig r;
        r.rp->raceBestTime = 50.0f;
        // Time is left on the countdown, so the lost case is a weak score and not a time-out. The
        // last row must then show something other than "TIME'S UP!".
        r.rp->raceTime = 30.0f;
        r.rp->playerDriftScore = c.score;
        // finishLevel() is called without a finish zone, so the flag that the zone would set is
        // set by hand.
        r.rp->finish = true;
        r.rp->finishLevel();
        EXPECT_EQ(r.rp->playerRank <= 3, c.won);
        if (c.won) {
            EXPECT_EQ(r.rp->finalHeaderText->text(), "MISSION COMPLETE");
            EXPECT_EQ(r.rp->playButton->text(), "Next");
            EXPECT_EQ(r.rp->finalHeaderImage->color(), r.rp->completePanelColor);
            EXPECT_TRUE(r.rp->retryButton->activeSelf());
        } else {
            EXPECT_EQ(r.rp->finalHeaderText->text(), "MISSION FAILED");
            EXPECT_NE(r.rp->finalListTime[5]->text(), "TIME'S UP!") << "only a time-out says so";
        }
        // Rows other than the player's keep the default colour.
        const size_t you = static_cast<size_t>(r.rp->playerRank - 1);
        for (size_t i = 0; i < 6; ++i) {
            if (i == you) continue;
            EXPECT_EQ(cellBack(r.rp->finalListName[i]), r.rp->defaultColor);
        }
    }
}

// Rally runs submit their time and drift runs their points. Both go through the finish zone, stop
// the recording at once and hand the score over a little later in game time.
TEST(FinishLine, TournamentSubmissions) {
    {
        RigOptions o = rallyOpts(true);
        DrivingRig r(o);
        r.rp->checkpointCount = 2;
        r.rp->raceBestTime = 100.0f;
        r.started();
        r.run(12.5);
        GameObject* finishGo = GameObject::Create("FinishCollider");
        auto* zone = finishGo->AddComponent<BoxCollider>();
        r.rp->OnTriggerEnter(*zone);
        EXPECT_TRUE(r.probe->recordingStopped());
        r.run(0.5);  // a fifth of a second of game time, slowed down at the finish
        ASSERT_EQ(r.probe->handedCount("SubmitScore"), 1);
        const auto& h = r.probe->handed[0];
        // The number submitted is cut to whole seconds, 12.5 to 12, while the display text keeps
        // the milliseconds by joining the two clock texts.
        EXPECT_EQ(h.score, 12);
        EXPECT_EQ(h.display, r.rp->raceTimeText->text() + r.rp->raceSplitSecondsTimeText->text());
        EXPECT_EQ(h.display, "00:12.500");
        EXPECT_EQ(h.subScore, 0);
    }
    {
        RigOptions o;
        o.tournament = true;
        DrivingRig r(o);
        r.rp->raceBestTime = 10.0f;
        r.rp->raceTime = 30.0f;
        r.rp->playerDriftScore = 420;
        GameObject* finishGo = GameObject::Create("FinishCollider");
        auto* zone = finishGo->AddComponent<BoxCollider>();
        r.rp->OnTriggerEnter(*zone);
        EXPECT_TRUE(r.probe->recordingStopped());
        r.run(0.5);  // a fifth of a second of game time, slowed down at the finish
        ASSERT_EQ(r.probe->handedCount("SubmitScore"), 1);
        EXPECT_EQ(r.probe->handed[0].score, 420);
        // A second entry does nothing.
        const size_t live = r.probe->liveScores().size();
        // The first entry hides the finish object. It is switched on again so that the second
        // entry is turned down because the race is over, not because the zone is inactive.
        finishGo->SetActive(true);
        r.rp->OnTriggerEnter(*zone);
        r.run(0.5);
        EXPECT_EQ(r.probe->handed.size(), 1u);
        // Live scores must stay unchanged too, so the second entry may neither submit nor report
        // anything.
        EXPECT_EQ(r.probe->liveScores().size(), live);
    }
}

// While the car is faster than walking pace it is held under control with full brake input and
// torque. At 3 km/h, below the limit of 4, control is taken away, so the car stays put and ignores
// further input.
TEST(FinishLine, TheCarIsBrakedToAStop) {
    DrivingRig r(rallyOpts());
    r.rp->finish = true;
    CarState s;
    s.speed = 30;
    r.set(s);
    r.run(1.0 / 64.0);
    EXPECT_EQ(r.ctrl->brakeInput, 1.0f);
    EXPECT_EQ(r.ctrl->brakeTorque, 100000.0f);
    EXPECT_TRUE(r.ctrl->canControl);
    s.speed = 3;
    r.set(s);
    r.run(1.0 / 64.0);
    EXPECT_FALSE(r.ctrl->canControl);
}

// Overrides the 1 that the rig stores. The empty first name shows that the result table was not
// filled behind the tutorial panel.
TEST(FinishLine, FirstOpenZeroShowsTheTutorialPanelInstead) {
    DrivingRig r(rallyOpts());
    PlayerPrefs::SetInt("first open", 0);
    r.rp->finishLevel();
    EXPECT_TRUE(r.rp->tutorialCompletePanel->activeSelf());
    EXPECT_EQ(r.rp->finalListName[0]->text(), "");
}

// Follows the whole sequence on one time line: gas for the first 3 s, then brake, the camera
// hand-over at about 5 s, the countdown from about 7 s, and the start of the race. The steps
// depend on each other, so changing one run() length shifts the checks after it.
TEST(StartSequence, RollOutCountdownAndLights) {
    DrivingRig r(rallyOpts());
    PlayerPrefs::SetInt("camera settings", 1);
    GameObject* camRigGo = GameObject::Create("CamRig");
    auto* carCam = camRigGo->AddComponent<engine::vehicle::CarCamera>();
    r.ctrl->cameraRig = carCam;
    GameObject* lightsObj = makeObject("lights", true, r.car->transform());
    r.rc->allLight = lightsObj;
    // The controller and the camera share the same lights object, so the view chosen at the end of
    // the sequence can be seen on it.
    carCam->hideInFirstPerson = lightsObj;

    // Held on the heap so that it can be closed by delete in the middle of the test. The manager's
    // references are set while it is open, and the checks right after the delete already expect
    // the cinematic rig at the root and the car under cinematic control.
    BuildScope* scope = new BuildScope();
    GameObject* cinRig = GameObject::Create("CinematicRig", r.car->transform());
    GameObject* cinCam = GameObject::Create("CinematicCam", cinRig->transform());
    cinCam->AddComponent<Animator>();
    r.rp->mainCam->setEnabled(false);
    auto* rm = r.car->AddComponent<game::rallyManager>();
    rm->carCntrool = r.ctrl;
    rm->mainCam = r.rp->mainCam;
    rm->cinematicCam = cinCam;
    // Light 3 is the one that starts lit. It stays on through the countdown and goes out when the
    // countdown has passed zero.
    for (size_t i = 0; i < 7; ++i) rm->startLights[i] = makeObject("light" + std::to_string(i), i == 3);
    rm->pauseBttn = makeObject("pause");
    // Starts at scale zero, so the full size checked at the end shows that the sequence revealed
    // the button.
    rm->pauseBttn->transform()->setLocalScale(Vector3(0));
    delete scope;

    EXPECT_EQ(cinRig->transform()->parent(), nullptr) << "the cinematic rig moves to the root";
    EXPECT_TRUE(r.ctrl->cinematicControl);
    CarState rolling;
    rolling.speed = 10;
    // The roll-out brakes a car that is moving forward, so a speed has to be given here; a
    // standing car would get no brake.
    r.set(rolling);
    r.run(1.1);
    EXPECT_FLOAT_EQ(r.ctrl->gasInput, 0.4f);
    r.run(2.0);
    EXPECT_FLOAT_EQ(r.ctrl->gasInput, 0.0f);
    EXPECT_FLOAT_EQ(r.ctrl->brakeInput, 0.7f);
    r.run(2.0);
    EXPECT_TRUE(rm->animCamFollow);
    EXPECT_FALSE(r.ctrl->cinematicControl);
    EXPECT_FALSE(cinCam->GetComponent<Animator>()->enabled());
    r.run(2.0);
    EXPECT_FALSE(rm->animCamFollow);
    EXPECT_TRUE(rm->startCd);
    EXPECT_TRUE(r.rp->mainCam->enabled());
    EXPECT_FALSE(cinCam->activeSelf());

    // Writes the seven lights as a string, index 0 first. Each stage adds one light on either side
    // of light 3: 0 and 4, then 1 and 5, then 2 and 6.
    auto lit = [&] {
        std::string s;
        for (size_t i = 0; i < 7; ++i) s += rm->startLights[i]->activeSelf() ? '1' : '0';
        return s;
    };
    r.run(0.5);  // countdown 2.5
    EXPECT_EQ(lit(), "1001100");
    // The handbrake holds the car until the last pair is lit. It is released in the same stage in
    // which gameStarted becomes true.
    EXPECT_EQ(r.ctrl->handbrakeInput, 1.0f);
    EXPECT_FALSE(r.ctrl->gameStarted);
    r.run(1.0);  // 1.5
    EXPECT_EQ(lit(), "1101110");
    r.run(1.0);  // 0.5
    EXPECT_EQ(lit(), "1111111");
    EXPECT_EQ(r.ctrl->handbrakeInput, 0.0f);
    EXPECT_TRUE(r.ctrl->gameStarted);
    r.run(0.6);  // below 0
    EXPECT_FALSE(rm->startCd);
    EXPECT_FALSE(rm->startLights[3]->activeSelf());
    EXPECT_FALSE(rm->enabled());
    EXPECT_TRUE(r.ctrl->gameStarted);
    EXPECT_EQ(rm->pauseBttn->transform()->localScale(), Vector3(1, 1, 1));
    // The destroyed rig is looked up after one more frame, once the removal has been carried out.
    r.run(1.0 / 64.0);
    EXPECT_EQ(GameObject::Find("CinematicRig"), nullptr) << "the cinematic rig is destroyed";
    // "camera settings" 1: switch counter 0, then change camera → view 1, the interior view.
    EXPECT_EQ(carCam->cameraSwitchCount, 1);
    EXPECT_TRUE(carCam->isFirstPerson());
    EXPECT_FALSE(lightsObj->activeSelf()) << "first person hides the car's lights";
}

// The brake needs both a positive speed and a forward direction. A car rolling backwards may
// report 10 with direction -1 or -10 with direction -1, and neither may be braked, nor a car
// standing still.
TEST(StartSequence, TheRollOutBrakesOnlyACarRollingForward) {
    struct Case {
        float speed;
        int direction;
        float brake;
    };
    const Case cases[] = {{10, 1, 0.7f}, {10, -1, 0.0f}, {-10, -1, 0.0f}, {0, 1, 0.0f}};
    for (const Case& c : cases) {
        DrivingRig r(rallyOpts());
        auto* rm = r.car->AddComponent<game::rallyManager>();
        rm->carCntrool = r.ctrl;
        CarState s;
        s.speed = c.speed;
        s.direction = c.direction;
        r.set(s);
        r.run(3.1);  // the roll-out's gas is taken back after 3 s
        EXPECT_FLOAT_EQ(r.ctrl->gasInput, 0.0f);
        EXPECT_FLOAT_EQ(r.ctrl->brakeInput, c.brake) << c.speed << " km/h, direction " << c.direction;
    }
}

// Checks where each button leads, from the stored level, the result and the scene index. After a
// win, index 2 goes to the map of the next level: stored 3 stays on the first rally map, 7 leads
// to level 8 on the drift map, and 8 leads on to the second season.
TEST(AfterTheRace, NextRetryGarageAndTutorialButtons) {
    auto opts = [](bool tournament = false) {
        RigOptions o = rallyOpts(tournament);
        o.scenes = {{"start", 0},
                    {"garage", 1},
                    {"Sezon_1_RallyMap", 2},
                    {"Sezon_1_DriftMap", 3},
                    {"Sezon_2_RallyMap", 4}};
        // A lost race reloads the map that is active, so a start scene is needed for the retry
        // case to have something to return to.
        o.startScene = "Sezon_1_RallyMap";
        return o;
    };
    struct Case {
        int selectedAfterWin;  // stored "selectedLevel" when the button is pressed
        bool won;
        int sceneIndex;
        std::string scene;  // scene loaded ("" = none, tutorial panel)
    };
    const Case cases[] = {
        {3, true, 2, "Sezon_1_RallyMap"},  {7, true, 2, ""},  // level id 8: the drift tutorial panel first
        {8, true, 2, "Sezon_2_RallyMap"},  {8, true, 1, "garage"},  // another index loads that index
        {3, false, 2, "Sezon_1_RallyMap"},                          // a lost race retries the current map
    };
    for (const Case& c : cases) {
        DrivingRig m(opts());
        // The rig does not create this panel, so it is added here for the case that has to show
        // it.
        m.rp->driftTutorialPnl = makeObject("driftTutorial", false);
        PlayerPrefs::SetInt("selectedLevel", c.selectedAfterWin);
        m.rp->missionComplete = c.won;
        // A finished race leaves the game slowed to 0.6. Starting from that value shows that the
        // button restores normal speed, which the next scene would otherwise inherit.
        Time::setTimeScale(0.6f);
        m.rp->nextLevel(c.sceneIndex);
        if (c.scene.empty()) {
            EXPECT_TRUE(m.rp->driftTutorialPnl->activeSelf());
            // The tutorial freezes the game while it is open. The scene and level are already
            // chosen at this point, but loading waits for tutorialOkButton(), which also sets the
            // time scale back to 1.
            EXPECT_EQ(Time::timeScale(), 0.0f);
            EXPECT_EQ(m.rp->selectedSceneName, "Sezon_1_DriftMap");
            EXPECT_EQ(m.rp->selectedLevelNo, 8);
            m.rp->tutorialOkButton();
            EXPECT_EQ(Time::timeScale(), 1.0f);
            m.eng->step(1);
            EXPECT_EQ(SceneManager::GetActiveScene().name, "Sezon_1_DriftMap");
            continue;
        }
        EXPECT_EQ(Time::timeScale(), 1.0f);
        // A scene change requested by a button takes effect in the next frame, so the active scene
        // is checked after one step.
        m.eng->step(1);
        EXPECT_EQ(SceneManager::GetActiveScene().name, c.scene) << c.selectedAfterWin << " " << c.sceneIndex;
    }

    // Every result-screen button that loads a scene by index in a tournament run asks the garage
    // to reopen the tournament screens.
    const std::vector<std::pair<const char*, std::function<void(game::RallyProgress&)>>> byIndex = {
        {"retry", [](game::RallyProgress& p) { p.retrytScene(1); }},
        {"next", [](game::RallyProgress& p) { p.nextLevel(1); }},
        {"garage", [](game::RallyProgress& p) { p.Garage_Btn(); }},
        {"skip", [](game::RallyProgress& p) { p.SkipLvlReward(); }},
    };
    // A new rig for each button keeps the flag set by one from counting for the next. The flag is
    // read before the step, while the race's objects are still those of the rig.
    for (const auto& [name, pressButton] : byIndex) {
        DrivingRig t(opts(true));
        PlayerPrefs::SetInt("selectedLevel", 3);
        pressButton(*t.rp);
        EXPECT_TRUE(t.tm->backfromGamePlay) << name;
        t.eng->step(1);
        EXPECT_EQ(SceneManager::GetActiveScene().name, "garage") << name;
    }

    // Closing the main tutorial marks the first run as done and goes to the garage. The value
    // starts at 0 here, because the rig's own 1 would hide whether the button wrote it.
    DrivingRig g(opts());
    PlayerPrefs::SetInt("first open", 0);
    g.rp->mainTutorialOkButton();
    EXPECT_EQ(PlayerPrefs::GetInt("first open"), 1);
    g.eng->step(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "garage");
}
