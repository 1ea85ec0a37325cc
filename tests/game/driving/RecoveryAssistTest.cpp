// Recovery, the wrong-way sign, the automatic reset, the automatic brake, crash damage and the
// per-frame displays and assists of the race controller.
#include <gtest/gtest.h>

#include <cmath>

#include "DrivingRig.h"
#include "game/driving/navigatorColliderControl.h"
#include "platform/physics/BoxCollider.h"

using namespace drivingtest;

namespace {

// Base setup for the tests below; a test that needs a drift level flips drift on the returned
// copy. The positions expected here put waypoint i at x 0 and z 50 times i, so waypoint 2 is at z
// 100 and waypoint 4 at z 200.
RigOptions rally(int waypoints = 6) {
    RigOptions o;
    o.drift = false;
    o.withBody = true;
    o.waypointCount = waypoints;
    return o;
}

CarState offRoad(bool all) {
    CarState s;
    s.offRoad = std::array<bool, 4>{all, all, all, all};
    return s;
}

}  // namespace

TEST(Recovery, WheelsWriteOffRoadFlagsBySiblingPosition) {
    DrivingRig r(rally());
    r.run(1.0 / 64.0);
    CarState s;
    s.offRoad = std::array<bool, 4>{true, false, true, false};
    r.set(s);
    r.run(1.0 / 64.0);
    EXPECT_EQ(r.rc->groundControls, (std::array<bool, 4>{true, false, true, false}));
    // Reordering the wheel objects changes which element a wheel writes.
    r.ctrl->wheels[0]->transform()->SetSiblingIndex(3);  // FL becomes the last sibling
    r.run(1.0 / 64.0);
    // Wheels 0 to 3 still report true, false, true, false, but the sibling order is now 1, 2, 3,
    // 0. Read in that order the flags are false, true, false, true.
    EXPECT_EQ(r.rc->groundControls, (std::array<bool, 4>{false, true, false, true}));
    // Rows 1 and 2 of the ground table are off-road, the others are not.
    for (int row = 0; row < 5; ++row) {
        // SetGround writes the flag at once, so no frame is run between the call and the check.
        r.ctrl->wheels[1]->SetGround(true, row);
        // Wheel 1 moved to sibling 0 when wheel 0 went last. Asking for the index keeps the check
        // independent of that earlier move.
        const int sibling = r.ctrl->wheels[1]->transform()->GetSiblingIndex();
        EXPECT_EQ(r.rc->groundControls[static_cast<size_t>(sibling)], row == 1 || row == 2) << row;
    }
    // In the air nothing is written.
    r.ctrl->wheels[1]->SetGround(false, 0);
    EXPECT_FALSE(r.ctrl->wheels[1]->isGrounded);
}

TEST(Recovery, AllWheelsOffRoadFor4SecondsRecoversAtTheWaypointFacingAlongTheRoute) {
    DrivingRig r(rally());
    r.route->CurrentWayPointID = 2;
    r.car->transform()->setPosition(Vector3(30, 0, 100));  // 30 from waypoint 2: not wrong way
    r.set(offRoad(true));
    r.run(1.0 / 64.0);
    r.run(1.0);
    // About 1.02 s have been counted so far, which is still too early for the prompt.
    EXPECT_FALSE(r.rc->recoverButton->activeSelf());
    r.run(1.0);  // recoTime ≈ 2: prompt
    EXPECT_TRUE(r.rc->recoverButton->activeSelf());
    EXPECT_NEAR(r.rc->recoSlider->value(), r.rc->recoTime, 1e-5);
    EXPECT_FALSE(r.rc->wrongWayObj->activeSelf()) << "off-road alone leaves the sign";
    // The total becomes 0.016 + 1 + 1 + 2.05, about 4.07 s, just past the recovery. The car still
    // reports off-road wheels and the count may already have begun again, so the next check allows
    // up to 0.1 instead of asking for zero.
    r.run(2.05);
    EXPECT_LT(r.rc->recoTime, 0.1f) << "recovered at 4 s";
    const Vector3 p = r.car->transform()->position();
    EXPECT_NEAR(p.x, 0.0f, 1e-3);
    EXPECT_NEAR(p.z, 100.0f, 1e-3);
    const Vector3 fwd = r.car->transform()->forward();
    EXPECT_NEAR(fwd.z, 1.0f, 1e-3) << "faces waypoint 3";
    // Recovery has to leave the body dynamic. A kinematic one would no longer respond to forces,
    // and the automatic reset skips it too.
    EXPECT_FALSE(r.body->isKinematic());
    EXPECT_TRUE(r.rc->recoBlackScreen->activeSelf());
}

TEST(Recovery, BackwardsRouteFacesThePreviousWaypoint) {
    DrivingRig r(rally());
    r.route->CurrentWayPointID = 3;
    // With wrongPoints set the route runs towards lower indices, so a car placed on waypoint 3 at
    // z 150 looks at waypoint 2 at z 100, which makes forward z equal to -1.
    r.route->wrongPoints = true;
    r.run(1.0 / 64.0);
    // Calls the recovery directly, so neither the off-road count nor the prompt has to come first.
    r.rc->recoButton();
    EXPECT_NEAR(r.car->transform()->position().z, 150.0f, 1e-3);
    EXPECT_NEAR(r.car->transform()->forward().z, -1.0f, 1e-3);
}

TEST(Recovery, WrongWaySignAndPromptFarFromTheRoute) {
    struct Case {
        bool drift;
        bool freeRide;
        float distance;
        bool sign;
        bool grows;
    };
    // The two plain rally rows bracket the distance limit between 30 and 60. The other two rows
    // keep the distance at 60, so only the mode can be what suppresses the recovery.
    const Case cases[] = {
        {false, false, 60, true, true},    // rally, far from the waypoint
        {false, false, 30, false, false},  // rally, close enough
        {false, true, 60, false, false},   // free ride: no wrong-way recovery
        {true, false, 60, false, false},   // drift level: never
    };
    for (const Case& c : cases) {
        RigOptions o = rally();
        o.drift = c.drift;
        DrivingRig r(o);
        // Free ride is set both as a stored preference and on the controller, before the first
        // frame, so the two sources cannot disagree during the run.
        if (c.freeRide) PlayerPrefs::SetInt("is free ride", 1);
        r.rc->isFreeRide = c.freeRide;
        r.route->CurrentWayPointID = 1;
        r.car->transform()->setPosition(Vector3(c.distance, 0, 50));
        r.run(1.0 / 64.0);
        r.run(2.0);
        EXPECT_EQ(r.rc->wrongWayObj->activeSelf(), c.sign) << c.drift << c.freeRide << c.distance;
        // A running count reaches about 2.02 after these two runs, and a count that never started
        // stays well below 1.9. The same flag decides the prompt, because the prompt depends on
        // this time.
        EXPECT_EQ(r.rc->recoTime > 1.9f, c.grows) << c.drift << c.freeRide << c.distance;
        EXPECT_EQ(r.rc->recoverButton->activeSelf(), c.grows);
    }
}

TEST(Recovery, DriftLevelRecoveryStandsTheCarUprightInPlace) {
    RigOptions o = rally();
    o.drift = true;
    DrivingRig r(o);
    // The car starts pitched, turned by 45 degrees and almost on its roof. The expected result is
    // the identity rotation, w first, so the heading is dropped along with the tilt while the
    // position stays.
    r.car->transform()->SetPositionAndRotation(Vector3(7, 1, 9), math::Euler(Vector3(10, 45, 170)));
    r.run(1.0 / 64.0);
    r.rc->recoButton();
    EXPECT_NEAR(r.car->transform()->position().x, 7.0f, 1e-4);
    EXPECT_NEAR(math::Angle(r.car->transform()->rotation(), Quaternion(1, 0, 0, 0)), 0.0f, 1e-3);
}

TEST(Recovery, AutomaticResetAfterMoreThanTwoSecondsOnItsSide) {
    struct Case {
        float roll;
        double seconds;
        bool reset;
    };
    // The angle rows sit just inside and just outside each end of the range: 61 and 299 reset
    // after 2.1 s, while 59.5 and 300.5 do not even after 3 s. The two rows at 90 degrees bracket
    // the time limit instead.
    const Case cases[] = {
        {90, 2.1, true},      {90, 1.9, false}, {59.5f, 3.0, false},  // the range is 60..300, exclusive
        {300.5f, 3.0, false}, {61, 2.1, true},  {299, 2.1, true},
    };
    for (const Case& c : cases) {
        RigOptions o = rally();
        o.drift = true;
        DrivingRig r(o);
        r.run(1.0 / 64.0);
        CarState s;
        s.roll = c.roll;
        r.set(s);
        r.run(c.seconds);
        const float roll = r.car->transform()->eulerAngles().z;
        // Euler angles wrap at 360, so a car that is upright but for a tiny negative roll reads
        // just under 360. Both ends count as upright.
        const bool upright = roll < 1.0f || roll > 359.0f;
        EXPECT_EQ(upright, c.reset) << c.roll << " " << c.seconds;
    }
    // Leaving the range restarts the count.
    RigOptions o = rally();
    o.drift = true;
    DrivingRig r(o);
    r.run(1.0 / 64.0);
    CarState side, flat;
    side.roll = 120;
    flat.roll = 0;
    r.set(side);
    r.run(1.5);
    r.set(flat);
    r.run(0.1);
    // One short spell outside the range must clear the count completely. If it only paused, the
    // next 1.5 s would bring it to 3 s and trigger the reset.
    EXPECT_EQ(r.ctrl->resetTime(), 0.0f);
    r.set(side);
    r.run(1.5);
    EXPECT_NEAR(r.car->transform()->eulerAngles().z, 120.0f, 0.01f) << "1.5 s + 1.5 s apart do not add up";
    // A kinematic body is never reset.
    r.body->setIsKinematic(true);
    // The car has already spent 1.5 s on its side, so these 3 s would be more than enough for a
    // reset if the body were dynamic.
    r.run(3.0);
    EXPECT_NEAR(r.car->transform()->eulerAngles().z, 120.0f, 0.01f);
}

TEST(Recovery, DirectRecoveryZoneAndCollision) {
    DrivingRig r(rally());
    r.route->CurrentWayPointID = 4;
    r.car->transform()->setPosition(Vector3(3, 0, 10));
    r.run(1.0 / 64.0);
    GameObject* zone = GameObject::Create("zone");
    zone->setTag("directRecovery");
    Collision hit;
    hit.gameObject = zone;
    // The handlers are called directly, with no physics step. The collision goes to rc and the
    // trigger to rp, and both must react to the same tag by moving the car to the current
    // waypoint.
    r.rc->OnCollisionEnter(hit);
    EXPECT_NEAR(r.car->transform()->position().z, 200.0f, 1e-3);
    // Moves the car away again; otherwise the second check would pass on the position left by the
    // first recovery.
    r.car->transform()->setPosition(Vector3(3, 0, 10));
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->setIsTrigger(true);
    r.rp->OnTriggerEnter(*trigger);
    EXPECT_NEAR(r.car->transform()->position().z, 200.0f, 1e-3);
}

TEST(AutoBrake, ArmedByACoDriverCallBrakesDownToTheLimit) {
    DrivingRig r(rally());
    r.rc->isAutoBrake = true;
    auto* nav = r.car->AddComponent<game::navigatorColliderControl>();
    nav->raceController = r.rc;
    // Every other entry is 200, so picking the wrong index shows up as a limit of 200 instead of
    // the 60 stored for code 3.
    nav->brakeLimits = std::vector<int>(14, 200);
    nav->brakeLimits[3] = 60;
    r.run(1.0 / 64.0);

    CarState fast;
    fast.speed = 80;
    fast.gas = 1;
    r.set(fast);
    r.run(0.5);
    // Until a call arrives the limit stays at 1000, far above the 80 driven here, so nothing
    // brakes.
    EXPECT_EQ(r.rc->brakeLimit, 1000);
    EXPECT_EQ(r.ctrl->brakeInput, 0.0f) << "no call yet";

    GameObject* call = GameObject::Create("call");
    call->setTag("NavigationObject");
    call->AddComponent<game::naviMini>()->naviCode = 3;
    auto* col = call->AddComponent<BoxCollider>();
    col->setIsTrigger(true);
    nav->OnTriggerEnter(*col);
    // timerCheck is false while the automatic brake is armed and true when it is idle. The call
    // arms it and copies brakeLimits[3] into brakeLimit.
    EXPECT_FALSE(r.rc->timerCheck);
    EXPECT_EQ(r.rc->brakeLimit, 60);
    r.run(1.0);
    EXPECT_GT(r.ctrl->brakeInput, 0.0f);
    // The driver still holds full gas, but the braking overrides it. Otherwise engine and brake
    // would work against each other.
    EXPECT_EQ(r.ctrl->gasInput, 0.0f);
    EXPECT_TRUE(r.rc->backLight->activeSelf());
    EXPECT_FALSE(r.rc->timerCheck);

    CarState slow;
    // Exactly the limit, not below it: reaching 60 is already enough to end the braking.
    slow.speed = 60;
    r.set(slow);
    r.run(1.0 / 64.0);
    EXPECT_TRUE(r.rc->timerCheck) << "at the limit the braking ends";
    const float brake = r.ctrl->brakeInput;
    // The speed is above the limit again, yet the brake must not rearm by itself. It may still be
    // easing off, so the last check only requires that it has not grown.
    r.set(fast);
    r.run(0.5);
    EXPECT_TRUE(r.rc->timerCheck) << "until the next call";
    EXPECT_LE(r.ctrl->brakeInput, brake + 1e-6f);
}

TEST(AutoBrake, TheBrakeBuildsUpAcrossFramesWhileTheDriverHoldsNone) {
    DrivingRig r(rally());
    r.rc->isAutoBrake = true;
    r.run(1.0 / 64.0);
    CarState fast;
    fast.speed = 80;
    fast.gas = 1;
    fast.brake = 0;  // the driver writes these every frame
    r.set(fast);
    // Arms the brake by hand in place of a co-driver call, after the first frame.
    r.rc->timerCheck = false;
    r.rc->brakeLimit = 60;
    const double dt = 1.0 / 60.0;
    // 5 s at 60 frames per second is 300 frames, which gives about 0.221. If each frame started
    // again from the driver's 0, the brake would stay near 1/1200. One frame adds roughly 0.0007,
    // so the tolerance of 0.002 covers about three frames.
    r.run(5.0, dt);
    // Each frame the brake moves toward 1 by dt / 20 of the rest: 1 - (1 - 1/1200)^300.
    const double expected = 1.0 - std::pow(1.0 - dt / 20.0, 300);
    EXPECT_NEAR(r.ctrl->brakeInput, expected, 0.002);
    EXPECT_EQ(r.ctrl->gasInput, 0.0f);
    // A driver braking harder keeps the harder brake.
    fast.brake = 0.6f;
    r.set(fast);
    r.run(0.5, dt);
    // The automatic brake has only reached about 0.24 by now, so a result of 0.6 or more shows
    // that the larger of the two values is applied.
    EXPECT_GE(r.ctrl->brakeInput, 0.6f);
    // At the limit the automatic brake lets go: the driver's inputs count again.
    CarState slow;
    slow.speed = 60;
    slow.brake = 0;
    r.set(slow);
    r.run(2.0 / 60.0, dt);
    EXPECT_TRUE(r.rc->timerCheck);
    EXPECT_EQ(r.ctrl->brakeInput, 0.0f);
    EXPECT_EQ(r.ctrl->gasInput, 1.0f);
}

TEST(AutoBrake, OffWhenTheSettingIsOff) {
    DrivingRig r(rally());
    r.rc->isAutoBrake = false;
    r.run(1.0 / 64.0);
    CarState fast;
    fast.speed = 80;
    r.set(fast);
    // An armed brake with the setting off: the controller has to disarm it without braking,
    // although 80 is above the limit of 60.
    r.rc->timerCheck = false;
    r.rc->brakeLimit = 60;
    r.run(0.5);
    EXPECT_TRUE(r.rc->timerCheck);
    EXPECT_EQ(r.ctrl->brakeInput, 0.0f);
}

TEST(CrashDamage, CountsBumpersAndHood) {
    DrivingRig r(rally());
    GameObject* model = GameObject::Create("c1v1", r.car->transform());
    Transform* front = GameObject::Create("FrontBumper", model->transform())->transform();
    Transform* rear = GameObject::Create("Bumper", model->transform())->transform();
    Transform* hood = GameObject::Create("Hood", model->transform())->transform();
    r.rc->carOnTampon = front;
    r.rc->carArkaTampon = rear;
    r.rc->carOzelKaput = hood;
    r.run(1.0 / 64.0);
    struct Step {
        int count;
        float bumperY;  // local height of both bumpers
        bool bumpers;   // shown
        bool hoodShown;
    };
    // Counts are cumulative. The bumpers drop by 0.04 on each of the first two crashes and then
    // stay put, vanish at the ninth, and the hood follows at the thirteenth.
    const Step steps[] = {
        {1, -0.04f, true, true},    {2, -0.08f, true, true},    {3, -0.08f, true, true},
        {8, -0.08f, true, true},    {9, -0.08f, false, true},   {12, -0.08f, false, true},
        {13, -0.08f, false, false}, {14, -0.08f, false, false},
    };
    int done = 0;
    for (const Step& s : steps) {
        // Adds only the crashes missing since the previous row, so a single controller goes
        // through the whole sequence.
        while (done < s.count) {
            r.rc->tamponBoz();
            ++done;
        }
        EXPECT_EQ(r.rc->kazaCount, s.count);
        EXPECT_NEAR(front->localPosition().y, s.bumperY, 1e-5) << s.count;
        EXPECT_NEAR(rear->localPosition().y, s.bumperY, 1e-5) << s.count;
        EXPECT_EQ(front->gameObject()->activeSelf(), s.bumpers) << s.count;
        EXPECT_EQ(rear->gameObject()->activeSelf(), s.bumpers) << s.count;
        EXPECT_EQ(hood->gameObject()->activeSelf(), s.hoodShown) << s.count;
    }
    // Two tilts make -6 degrees, which reads back as 354 because Euler angles are reported from 0
    // to 360. A third tilt would give 351.
    EXPECT_NEAR(front->localEulerAngles().z, 354.0f, 1e-3) << "two tilts of -3 degrees";
    EXPECT_EQ(r.rc->cameraAnim->triggerCount("flash"), 14) << "rally levels flash on each crash";
}

TEST(CrashDamage, AssistAndDragComeBackAfterASecond) {
    DrivingRig r(rally());
    r.run(1.0 / 64.0);
    r.rc->tamponBoz();
    EXPECT_FALSE(r.rc->virajHelper);
    EXPECT_FLOAT_EQ(r.body->drag(), 1.6f);
    // 0.9 s and then 1.1 s in total bracket the one-second delay from both sides.
    r.run(0.9);
    EXPECT_FALSE(r.rc->virajHelper);
    r.run(0.2);
    EXPECT_TRUE(r.rc->virajHelper);
    EXPECT_FLOAT_EQ(r.rc->level, 1000.0f);
    EXPECT_FLOAT_EQ(r.body->drag(), 0.08f);
    // Missing parts are skipped; drift levels do not flash.
    RigOptions o = rally();
    o.drift = true;
    DrivingRig d(o);
    d.run(1.0 / 64.0);
    // Thirteen crashes pass both hiding steps, the ninth for the bumpers and the thirteenth for
    // the hood, so each step has to cope with parts that were never assigned.
    for (int i = 0; i < 13; ++i) d.rc->tamponBoz();
    EXPECT_EQ(d.rc->cameraAnim->triggerCount("flash"), 0);
    // A hard impact counts as a crash, a brush does not.
    Collision brush, hard;
    brush.relativeVelocity = Vector3(2, 0, 0);
    hard.relativeVelocity = Vector3(0, 0, 12);
    // The count is already 13 from the loop above. The impact speeds of 2 and 12 lie on either
    // side of the crash threshold.
    d.rc->OnCollisionEnter(brush);
    EXPECT_EQ(d.rc->kazaCount, 13);
    d.rc->OnCollisionEnter(hard);
    EXPECT_EQ(d.rc->kazaCount, 14);
}

TEST(Displays, SpeedGearAssistsAndInterior) {
    DrivingRig r(rally());
    r.run(1.0 / 64.0);
    struct Case {
        float speed;
        int gear;
        int direction;
        std::string km, gearText;
    };
    // Gears count from 0 and are shown from 1, so gear 2 reads "3". Direction -1 shows "R"
    // whatever the gear.
    const Case cases[] = {
        {42.5f, 2, 1, "42", "3"},  // halves to the even neighbour
        {43.5f, 0, 1, "44", "1"},
        {7.4f, 0, -1, "7", "R"},
    };
    for (const Case& c : cases) {
        CarState s;
        s.speed = c.speed;
        s.gear = c.gear;
        s.direction = c.direction;
        r.set(s);
        r.run(1.0 / 64.0);
        EXPECT_EQ(r.rc->kmText->text(), c.km);
        EXPECT_EQ(r.rc->gearText->text(), c.gearText);
        // The added 1 keeps the divisor above zero at standstill. At 42.5 the torque is 12000 /
        // 43.5 + 1400, about 1675.9, the helper strengths are 43.5 / 700, about 0.062, and the
        // steering angle is 34 - 8.7 = 25.3.
        EXPECT_FLOAT_EQ(r.ctrl->engineTorque, 12000.0f / (c.speed + 1) + 1400.0f);
        EXPECT_FLOAT_EQ(r.ctrl->steerHelperLinearVelStrength, (c.speed + 1) / 700.0f);
        EXPECT_FLOAT_EQ(r.ctrl->steerHelperAngularVelStrength, (c.speed + 1) / 700.0f);
        EXPECT_FLOAT_EQ(r.ctrl->highspeedsteerAngle, 34.0f - (c.speed + 1) / 5.0f);
    }
    CarState fast;
    fast.speed = 120;
    r.set(fast);
    r.run(1.0 / 64.0);
    EXPECT_FLOAT_EQ(r.ctrl->lineAssist, 4.0f) << "above 108 km/h the line assist takes over";

    // Interior instruments once the race has started: the rev counter at 5900 rpm lights 0..3.
    r.rc->isInterior = true;
    r.started();
    CarState rev;
    rev.rpm = 5900;
    rev.speed = 88.6f;
    rev.drifting = true;
    r.set(rev);
    // A marker text: any write to the normal display during the interior frame would replace it.
    r.rc->kmText->setText("unchanged");
    r.run(1.0 / 64.0);
    for (size_t k = 0; k < 9; ++k) EXPECT_EQ(r.rc->tachoImages[k]->activeSelf(), k <= 3) << k;
    EXPECT_FALSE(r.rc->kmRpmUi->activeSelf());
    EXPECT_EQ(r.rc->kmTextInside->text(), "89");
    EXPECT_EQ(r.rc->kmText->text(), "unchanged") << "the normal view is not written in the interior";
    EXPECT_TRUE(r.rc->espOn->activeSelf());
    EXPECT_FALSE(r.rc->brakeOn->activeSelf());
    r.rc->isInterior = false;
    r.run(1.0 / 64.0);
    EXPECT_TRUE(r.rc->kmRpmUi->activeSelf());
}

TEST(Displays, AReversingCarGetsFiniteAssistsWhateverSignItsSpeedHas) {
    // The speed is a magnitude and the direction carries the sign; a car that still reports a
    // signed speed gets the same assists.
    for (const float reported : {1.0f, -1.0f}) {
        DrivingRig r(rally());
        r.run(1.0 / 64.0);
        CarState s;
        // Without taking the magnitude, -1 would make speed + 1 zero and the torque division
        // infinite. With it, both runs give 12000 / 2 + 1400 = 7400.
        s.speed = reported;
        s.direction = -1;
        r.set(s);
        r.run(1.0 / 64.0);
        SCOPED_TRACE(reported);
        EXPECT_FLOAT_EQ(r.rc->speed, 1.0f);
        EXPECT_EQ(r.rc->kmText->text(), "1");
        EXPECT_EQ(r.rc->gearText->text(), "R");
        EXPECT_FLOAT_EQ(r.ctrl->engineTorque, 12000.0f / 2.0f + 1400.0f);
        EXPECT_FLOAT_EQ(r.ctrl->steerHelperLinearVelStrength, 2.0f / 700.0f);
        EXPECT_FLOAT_EQ(r.ctrl->highspeedsteerAngle, 34.0f - 2.0f / 5.0f);
    }
}

TEST(Displays, DriftSurfaceGripFollowsTheTravelDirection) {
    RigOptions o = rally();
    o.drift = true;
    DrivingRig r(o);
    r.run(1.0 / 64.0);
    // Held by reference to the shared settings, so the checks below see what the controller writes
    // into row 4 each frame.
    auto& table = engine::vehicle::CarSettings::Instance().groundMaterials;
    CarState rev;
    rev.direction = -1;
    r.set(rev);
    r.run(1.0 / 64.0);
    EXPECT_FLOAT_EQ(table[4].forwardStiffness, 0.8f);
    rev.direction = 1;
    r.set(rev);
    r.run(1.0 / 64.0);
    EXPECT_FLOAT_EQ(table[4].forwardStiffness, 2.0f);
    // The interior view leaves the gear display and the grip as they are.
    r.rc->isInterior = true;
    r.rc->gearText->setText("unchanged");
    // Reversing would set the grip to 0.8 in the normal view. The value 2.0 from the previous
    // frame must survive, which shows that the interior view skips the update.
    rev.direction = -1;
    r.set(rev);
    r.run(1.0 / 64.0);
    EXPECT_FLOAT_EQ(table[4].forwardStiffness, 2.0f);
    EXPECT_EQ(r.rc->gearText->text(), "unchanged");
}

TEST(Displays, GearboxAndControlButtons) {
    DrivingRig r(rally());
    r.rc->gearButtons = makeObject("gearButtons", true);
    r.run(1.0 / 64.0);
    auto& s = engine::vehicle::CarSettings::Instance();
    // Each call flips between automatic and manual. The gear buttons are shown only in manual, so
    // the two states must change together.
    r.rc->changeManuelGear();
    EXPECT_FALSE(s.useAutomaticGear);
    EXPECT_TRUE(r.rc->gearButtons->activeSelf());
    r.rc->changeManuelGear();
    EXPECT_TRUE(s.useAutomaticGear);
    EXPECT_FALSE(r.rc->gearButtons->activeSelf());
    using engine::vehicle::MobileControllerType;
    const MobileControllerType cycle[] = {MobileControllerType::Gyro, MobileControllerType::SteeringWheel,
                                          MobileControllerType::TouchScreen};
    // The order matters, since each press moves on from the current scheme. The third press ends
    // on TouchScreen.
    for (MobileControllerType expected : cycle) {
        r.rc->changeControl();
        EXPECT_EQ(s.mobileController, expected);
    }
}
