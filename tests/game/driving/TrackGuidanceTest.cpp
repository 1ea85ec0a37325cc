// Routes, the drift path guide, the co-driver, the floating origin and the camera helpers.
#include <gtest/gtest.h>

#include "DrivingRig.h"
#include "game/driving/FloatingOrigin.h"
#include "game/driving/camRotDetect.h"
#include "game/driving/cameraOrbit.h"
#include "game/driving/driftWayFollow.h"
#include "game/driving/mobileCameraAxisInput.h"
#include "game/driving/navigatorColliderControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"

using namespace drivingtest;

namespace {

// The rig gets n waypoints with drift switched off; the other options keep the defaults of
// RigOptions.
RigOptions routeOpts(int n) {
    RigOptions o;
    o.drift = false;
    o.waypointCount = n;
    return o;
}

// Puts the car exactly on a waypoint, so the measured distance is 0 and the waypoint counts as
// reached on the next frame. node must be a valid index of r.nodes, since nothing here checks it.
void placeAt(DrivingRig& r, int node) {
    r.car->transform()->setPosition(r.nodes[static_cast<size_t>(node)]->position());
}

}  // namespace

// Reaching a waypoint moves the target by one: forwards from 3 to 4 and from 4 round to 0,
// backwards from 3 to 2. Backwards from 1 the target stays at 1, yet the checkpoint is still
// counted.
TEST(Route, ForwardBackwardAndWrap) {
    struct Case {
        bool backwards;
        int start;
        int next;         // waypoint after reaching `start`
        bool checkpoint;  // a checkpoint is counted
    };
    const Case cases[] = {
        {false, 0, 1, true}, {false, 3, 4, true},
        {false, 4, 0, true},  // the last waypoint continues with waypoint 0
        {true, 3, 2, true},  {true, 2, 1, true},
        {true, 1, 1, true},  // a backwards route stops at waypoint 1
    };
    for (const Case& c : cases) {
        // A new rig for each case starts the checkpoint count at 0, so a count of 1 can come only
        // from this case's single frame.
        DrivingRig r(routeOpts(5));
        // The total is kept far above the one checkpoint a case can count, so no case comes near
        // the end of the route.
        r.rp->checkpointCount = 100;
        r.route->wrongPoints = c.backwards;
        // The target and the car's position are both set before the frame, because that one frame
        // has to find the car already at its target.
        r.route->CurrentWayPointID = c.start;
        placeAt(r, c.start);
        r.eng->step(1, 1.0 / 64.0);
        EXPECT_EQ(r.route->CurrentWayPointID, c.next) << c.backwards << " " << c.start;
        EXPECT_EQ(r.rp->currentCheckpoint, c.checkpoint ? 1 : 0);
        // The distance still refers to the waypoint just reached, not to the new target, so it
        // reads 0 although CurrentWayPointID may have moved on.
        EXPECT_FLOAT_EQ(r.route->distance, 0.0f);
    }
}

TEST(Route, DistanceAndNoCheckpointsInFreeRide) {
    DrivingRig r(routeOpts(5));
    r.route->CurrentWayPointID = 2;
    r.car->transform()->setPosition(Vector3(30, 0, 60));
    r.run(1.0 / 64.0);
    // The car is 30 units off along one axis and 40 along the other, which gives a distance of 50.
    // That is too far to count as reached, so the target stays at 2.
    EXPECT_NEAR(r.route->distance, std::sqrt(30.0f * 30.0f + 40.0f * 40.0f), 1e-3);
    EXPECT_EQ(r.route->CurrentWayPointID, 2);
    // Free ride is switched on before the car reaches its first waypoint, so a checkpoint count of
    // 0 at the end shows that none was added in either run.
    r.rc->isFreeRide = true;
    placeAt(r, 2);
    r.run(1.0 / 64.0);
    EXPECT_EQ(r.route->CurrentWayPointID, 3) << "the route still advances";
    EXPECT_EQ(r.rp->currentCheckpoint, 0) << "but counts no checkpoint";
}

// Stepping back from waypoint 0 would give -1, which has to become the last index, 4 of 5. The
// index is set by hand because a backwards route that arrives at 1 stays there.
TEST(Route, StepBelowTheFirstWaypointWraps) {
    DrivingRig r(routeOpts(5));
    r.route->wrongPoints = true;
    r.route->CurrentWayPointID = 0;
    placeAt(r, 0);
    r.run(1.0 / 64.0);
    EXPECT_EQ(r.route->CurrentWayPointID, 4);
}

// Starting from point 0, the guide either runs up and down its points or goes round them. Without
// isFlatWay the top point 3 is held for one extra pass before the way back, while point 0 turns
// round at once. With isFlatWay the index wraps from 3 to 0.
TEST(DriftGuide, BackAndForthAndLoop) {
    struct Case {
        bool flat;
        std::vector<int> sequence;  // current point after each pass
    };
    const Case cases[] = {
        {false, {1, 2, 3, 3, 2, 1, 0, 1, 2, 3}},
        {true, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        Engine eng;
        PlayerPrefs::UseMemory();
        GameObject* car = GameObject::Create("car");
        car->setTag("Player");
        // The controller's cameraAnim receives the "flash" trigger for each accepted point, which
        // is counted at the end of the case.
        auto* rc = car->AddComponent<game::DriftRaceController>();
        rc->cameraAnim = GameObject::Create("fx")->AddComponent<Animator>();
        // The collider sits on a child object, and that object carries the Player tag as well as
        // the root, because the guide is handed the collider and not the car.
        auto* carCol = GameObject::Create("body", car->transform())->AddComponent<BoxCollider>();
        carCol->gameObject()->setTag("Player");

        GameObject* guideGo = GameObject::Create("guide");
        auto* guide = guideGo->AddComponent<game::driftWayFollow>();
        guide->isFlatWay = c.flat;
        // This equals the length of each sequence, so the finish object must stay hidden for nine
        // passes and appear on the tenth.
        guide->finishPointNo = 10;
        guide->finObj = makeObject("finish", false);
        std::vector<GameObject*> pts;
        for (int i = 0; i < 4; ++i) {
            // The first point alone starts active, which matches a guide whose current point is 0.
            GameObject* p = makeObject("p" + std::to_string(i), i == 0, guideGo->transform());
            auto* wp = p->AddComponent<game::driftWayPoint>();
            wp->guide = guide;
            wp->index = i;
            guide->points.push_back(p);
            pts.push_back(p);
        }
        // One frame runs before the first pass so that the components have started when
        // pointEntered is called directly.
        eng.step(1);
        for (size_t pass = 0; pass < c.sequence.size(); ++pass) {
            // Entering a point that is not current does nothing.
            const int other = (guide->currentPoint + 2) % 4;
            // Two steps on in a ring of four is a different point each time, for example 1 when
            // the current one is 3. Had this call been accepted, the index would leave the
            // expected sequence.
            guide->pointEntered(other, *carCol);
            guide->pointEntered(guide->currentPoint, *carCol);
            EXPECT_EQ(guide->currentPoint, c.sequence[pass]) << c.flat << " pass " << pass;
            // After each pass exactly one point is active, the current one, so the player sees a
            // single next target.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(pts[static_cast<size_t>(i)]->activeSelf(), i == guide->currentPoint);
            EXPECT_EQ(guide->finObj->activeSelf(), pass + 1 >= 10) << pass;
        }
        EXPECT_EQ(guide->finPoint, 10);
        // Twenty entries were made but ten flashes are counted, so the refused entries gave no
        // flash either.
        EXPECT_EQ(rc->cameraAnim->triggerCount("flash"), 10);
    }
}

// A collider without the Player tag must not advance the guide, even at the current point. In free
// ride the guide switches its own object off.
TEST(DriftGuide, IgnoresOthersAndSwitchesOffInFreeRide) {
    Engine eng;
    PlayerPrefs::UseMemory();
    GameObject* guideGo = GameObject::Create("guide");
    auto* guide = guideGo->AddComponent<game::driftWayFollow>();
    guide->points.push_back(makeObject("p0", true, guideGo->transform()));
    guide->points.push_back(makeObject("p1", false, guideGo->transform()));
    auto* stranger = GameObject::Create("rock")->AddComponent<BoxCollider>();
    eng.step(1);
    guide->pointEntered(0, *stranger);
    EXPECT_EQ(guide->currentPoint, 0);
    EXPECT_EQ(guide->finPoint, 0);

    Engine eng2;
    PlayerPrefs::UseMemory();
    // The setting is stored before the guide's first frame. No race controller exists in this
    // test, so the guide has to take free ride from the stored value.
    PlayerPrefs::SetInt("is free ride", 1);
    GameObject* g2 = GameObject::Create("guide");
    g2->AddComponent<game::driftWayFollow>();
    eng2.step(1);
    EXPECT_FALSE(g2->activeSelf());
}

// Calls are numbered 0 to 13, and the number picks the picture, the voice clip and the brake limit
// from parallel lists. Code 13 is the final call and closes the sequence.
TEST(CoDriver, CallsShowPicturesPlayVoicesAndStopAfterTheFinalCall) {
    DrivingRig r(routeOpts(2));
    auto* nav = r.car->AddComponent<game::navigatorColliderControl>();
    nav->naviPanel = GameObject::Create("naviPanel")->AddComponent<Animator>();
    nav->naviSources = GameObject::Create("voice")->AddComponent<AudioSource>();
    // The lists must reach index 13, the highest code used below. Each entry has its own name or
    // value, so a wrong index shows up: code 5 gives clip A5 or B5 and limit 45.
    for (int i = 0; i < 14; ++i) {
        nav->newNaviImage.push_back(makeObject("new" + std::to_string(i), false));
        nav->oldNaviImage.push_back(makeObject("old" + std::to_string(i), false));
        nav->naviSoundsWoman.push_back(std::make_shared<AudioClip>("A" + std::to_string(i)));
        nav->naviSounds.push_back(std::make_shared<AudioClip>("B" + std::to_string(i)));
        nav->brakeLimits.push_back(40 + i);
    }
    r.run(1.0 / 64.0);
    // Hands the collider straight to OnTriggerEnter, so a call happens at once without a physics
    // step. The tag defaults to the one that is accepted, and a test can pass another.
    auto call = [&](int code, const std::string& tag = "NavigationObject") {
        GameObject* go = GameObject::Create("call");
        go->setTag(tag);
        go->AddComponent<game::naviMini>()->naviCode = code;
        auto* col = go->AddComponent<BoxCollider>();
        col->setIsTrigger(true);
        nav->OnTriggerEnter(*col);
    };
    call(5);
    EXPECT_EQ(nav->newnaviIndex, 5);
    EXPECT_TRUE(nav->newNaviImage[5]->activeSelf());
    EXPECT_FALSE(nav->oldNaviImage[5]->activeSelf()) << "no earlier call yet";
    EXPECT_EQ(nav->naviSources->lastOneShot()->name, "A5") << "voice set A by default";
    EXPECT_EQ(r.rc->brakeLimit, 45);
    // An accepted call clears timerCheck, whereas the free ride call at the end of this test
    // leaves it true.
    EXPECT_FALSE(r.rc->timerCheck);
    EXPECT_EQ(nav->naviPanel->currentStateName(), "navigationUiAnim");

    // Clearing the flag selects the other voice list, so code 7 now plays B7 and not A7.
    nav->womanSound = false;
    call(7);
    EXPECT_TRUE(nav->oldNaviImage[5]->activeSelf()) << "the previous call moves to the old slot";
    EXPECT_FALSE(nav->newNaviImage[5]->activeSelf());
    EXPECT_TRUE(nav->newNaviImage[7]->activeSelf());
    EXPECT_EQ(nav->naviSources->lastOneShot()->name, "B7");

    call(2, "Untagged");
    EXPECT_EQ(nav->newnaviIndex, 7) << "only co-driver triggers count";

    call(13);
    EXPECT_TRUE(nav->finishTrigger);
    // The count is taken after the final call has played its own clip, so any later clip would
    // raise it.
    const int shots = nav->naviSources->oneShotCount();
    call(4);
    EXPECT_EQ(nav->newnaviIndex, 13) << "no calls after the final one";
    EXPECT_EQ(nav->naviSources->oneShotCount(), shots);

    // Free ride: no calls at all.
    DrivingRig f(routeOpts(2));
    auto* nav2 = f.car->AddComponent<game::navigatorColliderControl>();
    f.rc->isFreeRide = true;
    GameObject* go = GameObject::Create("call");
    go->setTag("NavigationObject");
    go->AddComponent<game::naviMini>()->naviCode = 3;
    // nav2 was given no pictures, voices or limits, so the free ride check has to come before
    // anything is looked up by code 3.
    nav2->OnTriggerEnter(*go->AddComponent<BoxCollider>());
    EXPECT_EQ(nav2->newnaviIndex, 0);
    EXPECT_TRUE(f.rc->timerCheck);
}

// The car at x 150 and z 30 is beyond the threshold of 100, so the world moves by -150 and -30 and
// the car ends at the origin. The tree goes from (10, 5) to (-140, -25) in x and z. Height is left
// out of the shift.
TEST(FloatingOrigin, ShiftsTheSceneParticlesAndSleep) {
    Engine eng;
    GameObject* car = GameObject::Create("car");
    car->transform()->setPosition(Vector3(150, 2, 30));
    auto* fo = car->AddComponent<game::FloatingOrigin>();
    GameObject* tree = GameObject::Create("tree");
    tree->transform()->setPosition(Vector3(10, 0, 5));
    GameObject* child = GameObject::Create("leaf", tree->transform());
    child->transform()->setLocalPosition(Vector3(1, 1, 1));
    GameObject* kept = GameObject::Create("kept");
    kept->transform()->setPosition(Vector3(3, 0, 3));
    DontDestroyOnLoad(kept);

    auto* smoke = GameObject::Create("smoke")->AddComponent<ParticleSystem>();
    // Particles simulated in world space don't follow their object's transform, so their positions
    // have to be shifted one by one: the first goes from x 100 to -50.
    smoke->main().simulationSpace = ParticleSystemSimulationSpace::World;
    smoke->main().maxParticles = 8;
    // With no emission the three seeded particles are the whole content, so GetParticles has to
    // return exactly 3.
    smoke->emission().rateOverTime = 0;
    smoke->Play();
    std::vector<Particle> seed(3);
    for (int i = 0; i < 3; ++i)
        seed[static_cast<size_t>(i)].position = Vector3(100.0f + static_cast<float>(i), 0, 0);
    smoke->SetParticles(seed, 3);

    GameObject* farBody = GameObject::Create("far");
    // After the shift this body is still 1850 units away and gets the largest possible sleep
    // threshold, while the tree's body, about 142 units away, gets 0.14.
    farBody->transform()->setPosition(Vector3(2000, 0, 0));
    auto* farRb = farBody->AddComponent<Rigidbody>();
    // Without gravity neither body falls during the step, so the positions checked below change
    // through the shift alone.
    farRb->setUseGravity(false);
    auto* nearRb = tree->AddComponent<Rigidbody>();
    nearRb->setUseGravity(false);

    eng.step(1, 0.02);  // one physics step
    EXPECT_NEAR(car->transform()->position().x, 0.0f, 1e-3);
    EXPECT_NEAR(car->transform()->position().z, 0.0f, 1e-3);
    EXPECT_NEAR(car->transform()->position().y, 2.0f, 1e-3) << "height is kept";
    EXPECT_NEAR(tree->transform()->position().x, -140.0f, 1e-3);
    EXPECT_NEAR(tree->transform()->position().z, -25.0f, 1e-3);
    // The leaf keeps its local position because shifting the root already carries it. Shifting it
    // as well would move it twice.
    EXPECT_NEAR(child->transform()->localPosition().x, 1.0f, 1e-5) << "children move with their root";
    EXPECT_NEAR(kept->transform()->position().x, 3.0f, 1e-5) << "objects kept across loads stay";
    std::vector<Particle> out(8);
    ASSERT_EQ(smoke->GetParticles(out), 3);
    EXPECT_NEAR(out[0].position.x, -50.0f, 1e-3);
    EXPECT_NEAR(out[2].position.z, -30.0f, 1e-3);
    EXPECT_TRUE(smoke->isPlaying()) << "a playing system plays on";
    EXPECT_EQ(farRb->sleepThreshold(), std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(nearRb->sleepThreshold(), 0.14f);
    EXPECT_FLOAT_EQ(fo->threshold, 100.0f);

    // Within the threshold nothing moves.
    car->transform()->setPosition(Vector3(60, 0, 70));
    // The car is about 92 units from the origin, since 60 and 70 give a length of 92.2, which is
    // under the threshold of 100.
    eng.step(1, 0.02);
    EXPECT_NEAR(car->transform()->position().x, 60.0f, 1e-3);
}

// A touch stops recentring within one frame, and it resumes after a wait without touches. The
// checks after 1.9 and 2.1 seconds place that wait between the two.
TEST(CameraHelpers, OrbitRecentringFollowsTouches) {
    Engine eng;
    Input::Reset();
    auto* cam = GameObject::Create("rig")->AddComponent<engine::vehicle::CarCamera>();
    auto* orbit = GameObject::Create("orbit")->AddComponent<game::cameraOrbit>();
    orbit->cfl = cam;
    eng.step(1);
    Touch t;
    t.phase = TouchPhase::Moved;
    Input::SetTouches({t});
    eng.step(1);
    EXPECT_FALSE(cam->orbitReset);
    Input::SetTouches({});
    eng.stepSeconds(1.9, 1.0 / 64.0);
    EXPECT_FALSE(cam->orbitReset);
    eng.stepSeconds(0.2, 1.0 / 64.0);
    EXPECT_TRUE(cam->orbitReset);
    Input::SetTouches({t});
    eng.step(1);
    EXPECT_FALSE(cam->orbitReset);
    // No frame runs between this call and the check, so recentring has to be switched on by the
    // disabling itself.
    orbit->setEnabled(false);
    EXPECT_TRUE(cam->orbitReset) << "disabling switches recentring on";
    // Touches are global input state and would otherwise carry over into the next test.
    Input::Reset();
}

TEST(CameraHelpers, RotDetectClampsYawAndRunsInDriftLevelsOnly) {
    for (bool drift : {true, false}) {
        Engine eng;
        // The flag is static, so it is set before the component's first frame and put back to
        // false after the loop; otherwise it would outlive the engine.
        game::DriftRaceController::isDriftMode = drift;
        GameObject* target = GameObject::Create("target");
        GameObject* go = GameObject::Create("camRot");
        auto* rot = go->AddComponent<game::camRotDetect>();
        rot->lookatObj = target->transform();
        struct Case {
            Vector3 targetPos;
            float rtrt;
        };
        // The turn is measured from straight back and limited to 30 degrees either way. The last
        // row stays within the limit: the target at x 1 and z -10 has yaw 174.29, and taking off
        // 180 leaves -5.71.
        const Case cases[] = {
            {Vector3(0, 0, -10), 0.0f},     // looking back: yaw 180 → 0
            {Vector3(-10, 0, -10), 30.0f},  // yaw 225 → clamped to 30
            {Vector3(10, 0, -10), -30.0f},  // yaw 135 → -45 → -30
            {Vector3(1, 0, -10), -5.71f},
        };
        eng.step(1);
        EXPECT_EQ(go->activeSelf(), drift);
        // Outside drift levels the object has switched itself off, so there is no angle to check.
        if (!drift) continue;
        for (const Case& c : cases) {
            target->transform()->setPosition(c.targetPos);
            eng.step(1);
            EXPECT_NEAR(rot->rtrt, c.rtrt, 0.05f);
            const float y = go->transform()->localEulerAngles().y;
            // Euler angles read from 0 to 360, so a turn of -30 comes back as 330 and is brought
            // below zero before comparing.
            EXPECT_NEAR(y > 180 ? y - 360 : y, c.rtrt, 0.05f);
        }
    }
    game::DriftRaceController::isDriftMode = false;
}

TEST(CameraHelpers, TouchAxesForTheRig) {
    Engine eng;
    Input::Reset();
    std::vector<std::string> errors;
    Log::setEnabled(true);
    // The sink holds a reference to the local list, so the old sink must be restored before the
    // test ends.
    auto oldSink = Log::setSink([&](LogType type, const std::string& m) {
        if (type == LogType::Error) errors.push_back(m);
    });
    auto* cam = GameObject::Create("rig")->AddComponent<engine::vehicle::CarCamera>();
    auto* axes = GameObject::Create("axes")->AddComponent<game::mobileCameraAxisInput>();
    EXPECT_FLOAT_EQ(axes->TouchSensitivity.x, 10.0f);
    EXPECT_FLOAT_EQ(axes->TouchSensitivity.y, 10.0f);
    // The axis component is never given the camera here; it registers itself as the camera's input
    // source during this frame.
    eng.step(1);
    ASSERT_TRUE(cam->hasInputAxisSource());
    Input::SetAxis("Mouse X", 0.25f);
    Input::SetAxis("Mouse Y", -0.5f);
    EXPECT_FLOAT_EQ(cam->GetAxis("Mouse X"), 0.25f) << "no touch: the engine's axis";
    EXPECT_FLOAT_EQ(cam->GetAxis("Mouse Y"), -0.5f);
    Touch t;
    t.phase = TouchPhase::Moved;
    t.deltaPosition = Vector2(30, -12);
    Input::SetTouches({t});
    // The finger's movement is divided by the sensitivity: 30 / 10 gives 3 and -12 / 10 gives
    // -1.2. A touch replaces the engine's axis values set above.
    EXPECT_FLOAT_EQ(cam->GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(cam->GetAxis("Mouse Y"), -1.2f);
    EXPECT_FLOAT_EQ(cam->GetAxis("Horizontal"), 0.0f);
    // An unknown axis reads as 0 and logs one error. A total of one also means the known axes
    // logged none, and the assertion guards the access to errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Input <Horizontal> not recognyzed.");
    Log::setSink(oldSink);
    Input::Reset();
}
