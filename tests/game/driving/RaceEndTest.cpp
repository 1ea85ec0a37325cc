// The state of the race after its end: nothing of the race itself runs on (wrong way, recovery,
// checkpoints, drift scoring, score hand-over), the car is braked to a stop whichever way it
// rolls, and the clock never shows a negative time.
#include <gtest/gtest.h>

#include <cmath>

#include "DrivingRig.h"
#include "platform/physics/BoxCollider.h"

using namespace drivingtest;

namespace {

/// Drives the car into a finish line zone.
void crossFinishLine(DrivingRig& r) {
    GameObject* finishGo = GameObject::Create("FinishCollider");
    auto* zone = finishGo->AddComponent<BoxCollider>();
    zone->setIsTrigger(true);
    r.rp->OnTriggerEnter(*zone);
}

/// The checkpoint board's rows.
std::string board(const DrivingRig& r) {
    std::string s;
    for (size_t i = 0; i < 3; ++i)
        s += r.rp->panelPlayerName[i]->text() + " " + r.rp->panelPlayerRank[i]->text() + " " +
             r.rp->panelPlayerTime[i]->text() + ";";
    return s;
}

/// What the player sees of the result, to compare before and after frames.
std::string resultScreen(const DrivingRig& r) {
    std::string s = r.rp->finalHeaderText->text() + "|" + r.rp->rankText->text() + "|";
    for (size_t i = 0; i < 6; ++i)
        s += r.rp->finalListName[i]->text() + " " + r.rp->finalListRank[i]->text() + " " +
             r.rp->finalListTime[i]->text() + ";";
    return s;
}

}  // namespace

TEST(AfterTheFinish, RallyRunsNoWrongWayRecoveryOrCheckpoints) {
    struct Case {
        bool won;
        bool onWaypoint;  // stopped on a waypoint (the route would count it) or far from the route
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        RigOptions o;
        o.drift = false;
        o.withBody = true;
        o.waypointCount = 6;
        DrivingRig r(o);
        r.rp->checkpointCount = 12;
        r.rp->checkpointShowCount = 2;
        r.rp->raceBestTime = 100.0f;
        r.rp->currentCheckpoint = 11;
        r.run(1.0 / 64.0);
        r.started();
        r.rp->raceTime = c.won ? 95.0f : 150.0f;
        // Stopped just after the line: 60 m beside waypoint 2, or on waypoint 3.
        r.route->CurrentWayPointID = c.onWaypoint ? 3 : 2;
        const Vector3 stop = c.onWaypoint ? Vector3(0, 0, 150) : Vector3(60, 0, 100);
        r.car->transform()->setPosition(stop);
        crossFinishLine(r);
        ASSERT_TRUE(r.rp->finish);
        ASSERT_EQ(r.rp->missionComplete, c.won);
        const std::string result = resultScreen(r);
        const int checkpoints = r.rp->currentCheckpoint;
        const int boards = r.rp->checkpointX;
        const int waypoint = r.route->CurrentWayPointID;
        // The finish line shows the board of the last checkpoint, for its 6 s of game time.
        const std::string finishBoard = board(r);
        EXPECT_NE(finishBoard.find("YOU"), std::string::npos);

        for (int second = 0; second < 30; ++second) {
            r.run(1.0);
            SCOPED_TRACE(std::string(c.won ? "won" : "lost") + (c.onWaypoint ? ", on a waypoint" : ", far") +
                         ", second " + std::to_string(second + 1));
            EXPECT_FALSE(r.rc->wrongWayObj->activeSelf());
            EXPECT_FALSE(r.rc->recoverButton->activeSelf());
            EXPECT_EQ(board(r), finishBoard);
            if (second >= 10) {  // 6 s of game time at time scale 0.6
                EXPECT_FALSE(r.rp->timeBoardPanel->activeSelf());
            }
            EXPECT_LT(glm::length(r.car->transform()->position() - stop), 0.5f) << "the car is not put back";
            EXPECT_EQ(r.rp->currentCheckpoint, checkpoints);
            EXPECT_EQ(r.rp->checkpointX, boards);
            EXPECT_EQ(r.route->CurrentWayPointID, waypoint);
            EXPECT_EQ(resultScreen(r), result);
        }
        EXPECT_FALSE(r.ctrl->canControl) << "the stopped car no longer takes control";
    }
}

TEST(AfterTheFinish, DriftRunsNoScoringOrRecovery) {
    for (const bool won : {true, false}) {
        RigOptions o;
        o.drift = true;
        o.withBody = true;
        DrivingRig r(o);
        r.rp->raceBestTime = 50.0f;
        r.run(1.0 / 64.0);
        r.started();
        if (won) {
            r.rp->raceTime = 30.0f;
            r.rp->playerDriftScore = 100000;
            crossFinishLine(r);
        } else {
            r.rp->raceTime = 0.25f;  // the countdown runs out
            r.run(0.5);
        }
        ASSERT_TRUE(r.rp->finish);
        ASSERT_EQ(r.rp->missionComplete, won);
        const std::string result = resultScreen(r);
        const int total = r.rp->playerDriftScore;
        // The car slides on, on its side.
        CarState s;
        s.drifting = true;
        s.speed = 30;
        s.roll = 120;
        r.set(s);
        for (int second = 0; second < 30; ++second) {
            r.run(1.0);
            SCOPED_TRACE(std::string(won ? "won" : "lost") + ", second " + std::to_string(second + 1));
            EXPECT_NEAR(r.car->transform()->eulerAngles().z, 120.0f, 0.01f) << "no automatic reset";
            EXPECT_EQ(r.rc->driftScore, 0.0f);
            EXPECT_EQ(r.rp->playerDriftScore, total);
            EXPECT_FALSE(r.rc->recoverButton->activeSelf());
            EXPECT_EQ(resultScreen(r), result);
        }
        GameObject* zone = GameObject::Create("zone");
        zone->setTag("directRecovery");
        Collision hit;
        hit.gameObject = zone;
        r.rc->OnCollisionEnter(hit);
        EXPECT_NEAR(r.car->transform()->eulerAngles().z, 120.0f, 0.01f) << "no recovery zone either";
    }
}

TEST(AfterTheFinish, ACollisionAfterTheEndOfATournamentDriftRunSubmitsNothing) {
    enum class End { FinishLine, EndRoutine };
    for (const End end : {End::FinishLine, End::EndRoutine}) {
        RigOptions o;
        o.drift = true;
        o.tournament = true;
        DrivingRig r(o);
        r.rp->raceBestTime = 50.0f;
        r.rp->raceTime = 60.0f;
        r.run(1.0 / 64.0);
        r.started();
        r.drifting(true);
        r.run(1.0 / 64.0);
        // An unbanked drift of 2496 raw points at x5 when the run ends.
        r.rc->driftScore = 2496.0f;
        r.rc->driftCarpan = 5;
        if (end == End::FinishLine) {
            crossFinishLine(r);
            EXPECT_EQ(r.rp->playerDriftScore, 12480);
            EXPECT_EQ(r.rc->driftScore, 0.0f) << "the drift added at the finish is cleared";
            EXPECT_EQ(r.rc->driftText->text(), "000");
        } else {
            r.rc->StartCoroutine(r.rc->TolvynSubmitScore());
            r.run(0.1);
            r.run(2.0);  // a new drift after the run was closed
            ASSERT_GT(r.rc->driftScore, 0.0f);
        }
        r.run(0.5);  // a fifth of a second of game time, slowed down at the finish
        ASSERT_EQ(r.probe->handedCount("SubmitScore"), 1);
        const long long submitted = r.probe->handed[0].score;
        const int storedBefore = PlayerPrefs::GetInt("FinalDriftScore", -1);

        r.rc->OnCollisionEnter(Collision{});
        r.run(1.0);
        r.rc->OnCollisionEnter(Collision{});
        r.run(0.5);
        EXPECT_EQ(r.probe->handed.size(), 1u) << "no second, lower score";
        EXPECT_EQ(PlayerPrefs::GetInt("FinalDriftScore", -1), storedBefore);
        EXPECT_EQ(submitted, end == End::FinishLine ? 12480 : 2496);
    }
}

TEST(AfterTheFinish, TheCarIsBrakedToAStopWhicheverWayItRolls) {
    struct Case {
        float speed;  // as the car reports it
        int direction;
        bool braking;
    };
    const Case cases[] = {
        {20, 1, true},   {20, -1, true},   // rolling backwards: the speed is a magnitude
        {-20, -1, true},                   // a car that reports its speed signed
        {3, -1, false},  {-3, -1, false},  // at 4 km/h or less it stops taking control
    };
    for (const Case& c : cases) {
        RigOptions o;
        o.drift = false;
        DrivingRig r(o);
        r.rp->finish = true;
        CarState s;
        s.speed = c.speed;
        s.direction = c.direction;
        r.set(s);
        r.run(1.0 / 64.0);
        SCOPED_TRACE(std::to_string(c.speed) + " km/h, direction " + std::to_string(c.direction));
        EXPECT_EQ(r.ctrl->brakeInput == 1.0f, c.braking);
        EXPECT_EQ(r.ctrl->brakeTorque == 100000.0f, c.braking);
        EXPECT_EQ(r.ctrl->canControl, c.braking);
    }
}

TEST(AfterTheFinish, TheDriftClockNeverShowsANegativeTime) {
    DrivingRig r;
    r.rp->raceBestTime = 100.0f;
    r.rp->raceTime = 0.1f;
    r.run(1.0 / 64.0);
    r.started();
    for (int frame = 0; frame < 40; ++frame) {
        r.eng->step(1, 1.0 / 60.0);
        const std::string clock = r.rp->raceTimeText->text() + r.rp->raceSplitSecondsTimeText->text();
        EXPECT_EQ(clock.find('-'), std::string::npos) << "frame " << frame << ": " << clock;
        EXPECT_EQ(r.rp->splitSeconds.find('-'), std::string::npos) << "frame " << frame;
    }
    EXPECT_TRUE(r.rp->finish);
    EXPECT_EQ(r.rp->raceTimeText->text(), "00:00.");
}
