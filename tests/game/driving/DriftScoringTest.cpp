// Drift scoring, the multiplier thresholds, banking, the colour table and lost drifts.
#include <gtest/gtest.h>

#include "DrivingRig.h"
#include "game/driving/RaceFormat.h"

using namespace drivingtest;

namespace {

/// A drift level car that has banked once (multiplier 0, as after every banked drift).
DrivingRig bankedRig(RigOptions o = {}) {
    // Drift is forced on whatever the caller passes; the other options, such as tournament and
    // matchType, are kept.
    o.drift = true;
    DrivingRig r(o);
    r.run(1.0 / 64.0);  // Start
    r.run(1.1);         // not drifting for more than 1 s: banked (adds 0)
    // The tests rely on this zero: the next drift then steps from 0 to 1 on its first frame, while
    // a fresh rig starts at 1.
    EXPECT_EQ(r.rc->driftCarpan, 0);
    return r;
}

}  // namespace

TEST(DriftScoring, RawScoreMultiplierAndBankedValue) {
    struct Case {
        double seconds;
        float raw;
        int multiplier;
        // The raw score times the multiplier reached, as in 150 × 2 = 300.
        int banked;
    };
    // 60 points per second; the multiplier steps each time the raw score passes 140·k².
    const Case cases[] = {
        {1.0, 60, 1, 60},     {2.5, 150, 2, 300},    {9.0, 540, 2, 1080},
        {10.0, 600, 3, 1800}, {22.0, 1320, 4, 5280},
    };
    // For 22 s the raw score is 22 × 60 = 1320, past 140, 560 and 1260, so the multiplier is 4 and
    // 5280 is banked. At 9 s, 540 is still short of 560 and the multiplier stays 2.
    for (const Case& c : cases) {
        DrivingRig r = bankedRig();
        r.drifting(true);
        r.run(c.seconds);
        EXPECT_FLOAT_EQ(r.rc->driftScore, c.raw) << c.seconds;
        EXPECT_EQ(r.rc->driftCarpan, c.multiplier) << c.seconds;
        EXPECT_EQ(r.rc->driftXText->text(), "X" + std::to_string(c.multiplier));
        EXPECT_EQ(r.rc->driftText->text(), RaceFormat::RoundedText(c.raw));
        EXPECT_EQ(r.rc->sayac, 0.0f);
        EXPECT_TRUE(r.rc->cameraAnim->GetBool("driftNow"));

        r.drifting(false);
        // The pause is run in two parts, 0.5 s and 0.6 s, to look at the state on both sides of
        // the one-second limit.
        r.run(0.5);
        EXPECT_EQ(r.rp->playerDriftScore, 0) << "not banked within the second";
        EXPECT_NEAR(r.driftGroup->alpha(), 0.5f, 1e-4) << "the display fades out";
        r.run(0.6);
        EXPECT_EQ(r.rp->playerDriftScore, c.banked) << c.seconds;
        EXPECT_EQ(r.rc->driftScore, 0.0f);
        EXPECT_EQ(r.rc->driftText->text(), "000");
        EXPECT_EQ(r.rc->driftXText->text(), "X1");
        // The display reads X1 although the field itself goes back to 0.
        EXPECT_EQ(r.rc->driftCarpan, 0);
        EXPECT_FALSE(r.rc->cameraAnim->GetBool("driftNow"));
    }
}

TEST(DriftScoring, FirstDriftOfTheRunStartsAtMultiplierOne) {
    DrivingRig r;
    r.run(1.0 / 64.0);
    r.drifting(true);
    r.run(2.5);  // 150 raw: from multiplier 1 the threshold 140 gives 2
    EXPECT_EQ(r.rc->driftCarpan, 2);
    // The slider spans the current step, from the threshold just passed, 140 × 1², to the next
    // one, 140 × 2² = 560, and its value is the raw score.
    EXPECT_FLOAT_EQ(r.rc->driftSlider->minValue(), 140.0f);
    EXPECT_FLOAT_EQ(r.rc->driftSlider->maxValue(), 560.0f);
    EXPECT_FLOAT_EQ(r.rc->driftSlider->value(), 150.0f);
}

TEST(DriftScoring, PauseShorterThanASecondContinuesTheSameDrift) {
    DrivingRig r = bankedRig();
    r.drifting(true);
    r.run(1.0);
    r.drifting(false);
    r.run(0.5);
    r.drifting(true);
    r.run(1.5);
    // Only drifting time counts: 1.0 s + 1.5 s at 60 points per second give 150, and the
    // half-second pause adds nothing.
    EXPECT_FLOAT_EQ(r.rc->driftScore, 150.0f);
    EXPECT_EQ(r.rc->driftCarpan, 2);
    EXPECT_EQ(r.rp->playerDriftScore, 0);
}

TEST(DriftScoring, NoScoringInRallyLevelsOrAfterTheFinish) {
    {
        // Built without bankedRig, which would turn drift back on.
        RigOptions o;
        o.drift = false;
        DrivingRig r(o);
        r.drifting(true);
        r.run(2.0);
        EXPECT_EQ(r.rc->driftScore, 0.0f);
    }
    {
        DrivingRig r = bankedRig();
        // Set after the rig has banked, so the finish alone is what stops the scoring.
        r.rp->finish = true;
        r.drifting(true);
        r.run(2.0);
        EXPECT_EQ(r.rc->driftScore, 0.0f);
    }
}

TEST(DriftScoring, ColourTable) {
    const Color c0(1, 0, 0), c1(0, 1, 0), c2(0, 0, 1);
    struct Case {
        double seconds;  // drift from a banked state
        int multiplier;
        Color back, fill;  // colours of the slider background and fill
    };
    const Color none = Color::white();
    // Step 0→1 (first frame): back gets colour[0] (0 < 2), fill colour[1].
    // Step 1→2 at 140: back colour[1], fill colour[2]. Step 2→3 at 560: outside the table:
    // back keeps colour[1] (2 < 2 fails), fill keeps colour[2] (3 < 3 fails).
    const Case cases[] = {
        {0.5, 1, c0, c1},
        {3.0, 2, c1, c2},
        {10.0, 3, c1, c2},
    };
    for (const Case& c : cases) {
        DrivingRig r = bankedRig();
        // The table must be in place before the drift starts, because the first step already
        // paints from it.
        r.rc->driftSliderColor = {c0, c1, c2};
        r.drifting(true);
        r.run(c.seconds);
        ASSERT_EQ(r.rc->driftCarpan, c.multiplier);
        EXPECT_EQ(r.rc->sliderBack->color(), c.back) << c.seconds;
        EXPECT_EQ(r.rc->SliderFront->color(), c.fill) << c.seconds;
        EXPECT_EQ(r.rc->sliderHAndle->color(), c.fill) << "the handle takes the fill's colour";
        (void)none;
    }
    // Every step restarts the multiplier animation of the drift display.
    DrivingRig r = bankedRig();
    r.drifting(true);
    // 3 s give 180 points: one step from 0 to 1 on the first frame and one from 1 to 2 at 140,
    // hence two restarts.
    r.run(3.0);
    int restarts = 0;
    // A normalized time of 0 marks a play from the beginning.
    for (const auto& e : r.driftAnim->history())
        if (e.state == "driftCarpanText" && e.normalizedTime == 0.0f) ++restarts;
    EXPECT_EQ(restarts, 2);
}

TEST(DriftScoring, CollisionLosesTheDriftInAnOrdinaryRun) {
    DrivingRig r = bankedRig();
    r.drifting(true);
    r.run(2.0);
    ASSERT_GT(r.rc->driftScore, 0.0f);
    r.rc->OnCollisionEnter(Collision{});
    EXPECT_EQ(r.rc->driftScore, 0.0f);
    EXPECT_EQ(r.rc->driftText->text(), "000");
    EXPECT_EQ(r.rc->driftXText->text(), "X1");
    EXPECT_EQ(r.rc->driftCarpan, 0);
    EXPECT_EQ(r.rc->driftFailObj->currentStateName(), "driftFailed");
    r.drifting(false);
    // Longer than the one-second wait, so a drift that was still pending would have been banked by
    // now.
    r.run(1.5);
    EXPECT_EQ(r.rp->playerDriftScore, 0) << "a lost drift is not banked";
    // The key is written in tournament runs, as the next test shows; an ordinary crash must leave
    // it unset.
    EXPECT_FALSE(PlayerPrefs::HasKey("FinalDriftScore"));
}

TEST(DriftScoring, CollisionInATournamentRunSubmitsTheLostDrift) {
    RigOptions o;
    o.tournament = true;
    DrivingRig r = bankedRig(o);
    // A banked drift first: the submitted score is the raw score of the lost drift only.
    r.drifting(true);
    r.run(1.0);
    r.drifting(false);
    r.run(1.1);
    // 60 raw points at multiplier 1. The total is checked again at the end, to show that the crash
    // adds nothing to it.
    ASSERT_EQ(r.rp->playerDriftScore, 60);
    r.drifting(true);
    r.run(2.0);
    EXPECT_GT(r.probe->liveScores().size(), 100u) << "live score every drifting frame";
    r.rc->OnCollisionEnter(Collision{});
    // 2 s × 60 = 120. Had the banked 60 been included, this would be 180.
    EXPECT_EQ(PlayerPrefs::GetInt("FinalDriftScore"), 120);
    EXPECT_EQ(r.probe->liveScores().back(), 120) << "the lost drift goes to the live board first";
    EXPECT_TRUE(r.rc->tourneyGameOver) << "the crash ends the tournament run";
    r.drifting(false);
    // The score is handed over some time after the crash, not inside the collision call, so the
    // rig has to run on before the check.
    r.run(0.25);
    ASSERT_EQ(r.probe->handedCount("SubmitScore"), 1);
    EXPECT_EQ(r.probe->handed[0].score, 120);
    EXPECT_TRUE(r.probe->recordingStopped());
    EXPECT_EQ(r.rp->playerDriftScore, 60);
}

TEST(DriftScoring, DuelRunsSendNoLiveScore) {
    RigOptions o;
    o.tournament = true;
    // The tournament flag stays on, so the match type is what silences the live board.
    o.matchType = game::EMatchType::Duel;
    DrivingRig r = bankedRig(o);
    r.drifting(true);
    r.run(2.0);
    EXPECT_TRUE(r.probe->liveScores().empty());
}

TEST(DriftScoring, TournamentEndRoutineClosesTheRun) {
    RigOptions o;
    o.tournament = true;
    DrivingRig r = bankedRig(o);
    r.drifting(true);
    r.run(2.0);
    // The coroutine runs up to its first wait inside this call, so the flag and the stored score
    // can be checked before another frame passes.
    r.rc->StartCoroutine(r.rc->TolvynSubmitScore());
    EXPECT_TRUE(r.rc->tourneyGameOver);
    EXPECT_EQ(PlayerPrefs::GetInt("FinalDriftScore"), 120);
    EXPECT_TRUE(r.probe->recording()) << "the recording stops 0.02 s later";
    // The car is still drifting from here on, so an unchanged count shows that closing the run,
    // not the end of the drift, stops the updates.
    const size_t live = r.probe->liveScores().size();
    r.run(0.05);
    EXPECT_TRUE(r.probe->recordingStopped());
    EXPECT_EQ(r.probe->liveScores().size(), live) << "live updates stop";
    r.run(0.25);
    // Handed over exactly once, though the car goes on drifting after the run is closed.
    ASSERT_EQ(r.probe->handedCount("SubmitScore"), 1);
    EXPECT_EQ(r.probe->handed[0].score, 120);
}
