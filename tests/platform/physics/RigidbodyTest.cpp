// Rigid bodies: force modes, drag, kinematic bodies, teleports, sleep and the fixed step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsTestScene.h"
#include "platform/core/Time.h"

namespace {

using namespace engine;
using namespace physics_test;

// Checks the physics bodies by stepping a small scene and comparing velocities and positions with
// values worked out by hand. Tests create an Engine first, then objects, then drive both with
// engine.step(frames, seconds per frame). With kFrame as the frame time, one frame gives one
// physics step, so n frames stand for n × 0.02 s. State read straight after a call shows what acts
// at once, and state read after a step shows what the simulation added.
constexpr double kFrame = 1.0 / 50.0;  // one fixed step of 0.02 s per frame

// The body has no collider and neither gravity nor angular drag, so its speed changes come from
// what a test applies to it. Linear drag stays at its default.
Rigidbody* floatingBody(float mass) {
    GameObject* go = GameObject::Create("Body");
    auto* rb = go->AddComponent<Rigidbody>();
    rb->setMass(mass);
    rb->setUseGravity(false);
    rb->setAngularDrag(0);
    return rb;
}

struct ForceCase {
    ForceMode mode;
    float immediate;  // velocity right after the call
    float afterStep;  // velocity after one 0.02 s step
};

// The two continuous modes leave the velocity alone until the step integrates them: Force gives 4
// / 2 × 0.02 = 0.04 m/s and Acceleration, which ignores mass, gives 0.08 m/s. The two instant
// modes show at once and the step adds nothing more.
TEST(Rigidbody, ForceModesChangeVelocityByTheRightAmount) {
    // 4 N (or 4 m/s², 4 N·s, 4 m/s) on 2 kg.
    const ForceCase cases[] = {
        {ForceMode::Force, 0.0f, 4.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 0.0f, 4.0f * 0.02f},
        {ForceMode::Impulse, 2.0f, 2.0f},
        {ForceMode::VelocityChange, 4.0f, 4.0f},
    };
    for (const ForceCase& c : cases) {
        // A new engine and body for each mode, so no velocity carries over from the case before.
        Engine engine;
        Rigidbody* rb = floatingBody(2.0f);
        rb->AddForce(Vector3(4, 0, 0), c.mode);
        EXPECT_NEAR(rb->velocity().x, c.immediate, 1e-5f) << static_cast<int>(c.mode);
        engine.step(1, kFrame);
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f) << static_cast<int>(c.mode);
        // A continuous force lasts for one step only.
        engine.step(1, kFrame);
        // Had the force stayed on, the Force case would read 0.08 here instead of 0.04.
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f) << static_cast<int>(c.mode);
    }
}

TEST(Rigidbody, TorqueModesAndForceAtAPointSpinTheBody) {
    Engine engine;
    GameObject* go = makeBox("Crate", Vector3(0), Vector3(1, 1, 1));
    auto* rb = go->AddComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setAngularDrag(0);
    engine.step(1, kFrame);  // body built with its box
    rb->AddTorque(Vector3(0, 2, 0), ForceMode::VelocityChange);
    EXPECT_NEAR(rb->angularVelocity().y, 2.0f, 1e-5f);
    // Back to zero, so that the next reading holds the new torque alone: 5 × 0.02 = 0.1 rad/s.
    rb->setAngularVelocity(Vector3(0));
    rb->AddTorque(Vector3(0, 5, 0), ForceMode::Acceleration);  // 5 rad/s² whatever the inertia
    engine.step(1, kFrame);
    EXPECT_NEAR(rb->angularVelocity().y, 0.1f, 1e-4f);
    rb->setAngularVelocity(Vector3(0));
    // An impulse off the centre both moves and spins.
    rb->AddForceAtPosition(Vector3(0, 0, 1), Vector3(0.5f, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-5f);
    // The torque is r × F = (0.5, 0, 0) × (0, 0, 1) = (0, -0.5, 0), hence the negative sign about
    // y.
    EXPECT_LT(rb->angularVelocity().y, -0.5f);  // pushed +z at +x: turns about -y
}

// Drag is applied as a linear factor per step: 10 × (1 - 0.032) = 9.68, then 9.68 × (1 - 0.0016) =
// 9.6645. An exponential decay would give about 9.685 after the first step, which the tolerance of
// 1e-4 rejects.
TEST(Rigidbody, DragSlowsByOneMinusDragTimesStep) {
    Engine engine;
    Rigidbody* rb = floatingBody(1.0f);
    rb->setDrag(1.6f);
    rb->setVelocity(Vector3(10, 0, 0));
    engine.step(1, kFrame);
    EXPECT_NEAR(rb->velocity().x, 10.0f * (1.0f - 1.6f * 0.02f), 1e-4f);
    rb->setDrag(0.08f);
    engine.step(1, kFrame);
    EXPECT_NEAR(rb->velocity().x, 10.0f * (1.0f - 1.6f * 0.02f) * (1.0f - 0.08f * 0.02f), 1e-4f);
}

TEST(Rigidbody, ConstraintsFreezeAxes) {
    Engine engine;
    Rigidbody* rb = floatingBody(1.0f);
    // The flags combine with |. Below, the x part of the push is dropped while y keeps its full 4
    // m/s, and a torque about all three axes leaves no spin.
    rb->setConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
    rb->AddForce(Vector3(3, 4, 0), ForceMode::VelocityChange);
    rb->AddTorque(Vector3(1, 1, 1), ForceMode::Impulse);
    engine.step(1, kFrame);
    EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f);
    EXPECT_NEAR(rb->velocity().y, 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(glm::length(rb->angularVelocity()), 0.0f);
}

/// Expected height after n fixed steps of free fall from rest (the integrator updates the
/// velocity first, then the position).
float fallenHeight(float y0, int n, float dt, float g = 9.81f) {
    // After step k the speed is g·dt·k, and each step moves the body by that speed times dt, so
    // the drop is g·dt² × (1 + 2 + … + n). For n = 50 and dt = 0.02 that is 9.81 × 0.0004 × 1275 ≈
    // 5.003 m.
    return y0 - g * dt * dt * n * (n + 1) / 2.0f;
}

TEST(Rigidbody, FixedStepFollowsTheTimeScale) {
    struct Case {
        float scale;
        int steps;  // after 60 frames of 1/60 s
    };
    // Sixty frames of 1/60 s make one second, which the scale turns into 1, 0.5 or 0 s of
    // simulated time: 50, 25 or 0 steps of 0.02 s.
    for (const Case c : {Case{1.0f, 50}, Case{0.5f, 25}, Case{0.0f, 0}}) {
        Engine engine;
        GameObject* ball = makeBall("Ball", Vector3(0, 100, 0), 0.5f);
        auto* rb = ball->GetComponent<Rigidbody>();
        rb->setAngularDrag(0);
        Time::setTimeScale(c.scale);
        // These frames are shorter than the fixed step, so some of them run no step and the time
        // left over must carry into the next frame.
        engine.step(60, 1.0 / 60.0);
        const PhysicsWorld* world = PhysicsWorld::find();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->stepCount(), c.steps) << c.scale;
        EXPECT_NEAR(ball->transform()->position().y, fallenHeight(100, c.steps, 0.02f), 1e-3f) << c.scale;
        EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f * c.steps, 1e-3f) << c.scale;
    }
}

TEST(Rigidbody, GravitySettingAndUseGravity) {
    Engine engine;
    GameObject* a = makeBall("A", Vector3(0, 10, 0), 0.5f);
    GameObject* b = makeBall("B", Vector3(5, 10, 0), 0.5f);
    b->GetComponent<Rigidbody>()->setUseGravity(false);
    PhysicsWorld::get().setGravity(Vector3(0, -2, 0));
    // Ten steps are 0.2 s, so the first ball reaches -2 × 0.2 = -0.4 m/s.
    engine.step(10, kFrame);
    EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity().y, -2.0f * 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(b->transform()->position().y, 10.0f);
}

TEST(Rigidbody, KinematicBodyFollowsMovePositionPushesOthersAndIgnoresForces) {
    Engine engine;
    GameObject* pusher = makeBox("Pusher", Vector3(0, 0, 0), Vector3(1, 1, 1));
    auto* kin = pusher->AddComponent<Rigidbody>();
    kin->setIsKinematic(true);
    GameObject* crate = makeBox("Crate", Vector3(1.5f, 0, 0), Vector3(1, 1, 1));
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->setUseGravity(false);
    auto* crateRec = crate->AddComponent<TouchRecorder>();

    kin->AddForce(Vector3(100, 0, 0), ForceMode::VelocityChange);
    engine.step(5, kFrame);
    EXPECT_FLOAT_EQ(pusher->transform()->position().x, 0.0f);  // forces do not move it
    EXPECT_FLOAT_EQ(pusher->transform()->position().y, 0.0f);  // nor does gravity

    for (int i = 1; i <= 25; ++i) {
        // The faces start 0.5 m apart, so contact comes around the 13th move, at 0.52 m. After the
        // full metre the pusher's face is at 1.5, which puts the crate's centre near 2.0.
        kin->MovePosition(Vector3(0.04f * i, 0, 0));  // 2 m/s
        engine.step(1, kFrame);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 1e-5f);
    ASSERT_FALSE(crateRec->calls.empty());
    EXPECT_EQ(crateRec->calls.front(), "enter:Pusher|Untagged|Pusher")
        << ::testing::PrintToString(crateRec->calls);
    // Contact lasts over many steps but must be reported as one enter.
    EXPECT_EQ(std::count(crateRec->calls.begin(), crateRec->calls.end(), "enter:Pusher|Untagged|Pusher"), 1);
    EXPECT_GT(rb->velocity().x, 1.0f);  // pushed along
    EXPECT_GT(crate->transform()->position().x, 1.9f);
}

TEST(Rigidbody, SettingTheTransformTeleportsADynamicBodyKeepingItsVelocity) {
    Engine engine;
    Rigidbody* rb = floatingBody(1.0f);
    rb->setVelocity(Vector3(1, 0, 0));
    engine.step(10, kFrame);
    EXPECT_NEAR(rb->transform()->position().x, 0.2f, 1e-4f);
    rb->transform()->setPosition(Vector3(-500, 3, 0));  // e.g. the origin moved
    engine.step(1, kFrame);
    EXPECT_NEAR(rb->transform()->position().x, -500.0f + 0.02f, 1e-3f);
    EXPECT_NEAR(rb->transform()->position().y, 3.0f, 1e-5f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
    // A position set through the body can be read back before any step runs, and the next step
    // still adds 1 × 0.02 m.
    rb->setPosition(Vector3(7, 7, 7));
    EXPECT_EQ(rb->position(), Vector3(7, 7, 7));
    engine.step(1, kFrame);
    EXPECT_NEAR(rb->position().x, 7.02f, 1e-4f);
}

TEST(Rigidbody, SwitchingKinematicOffResumesSimulationFromRest) {
    Engine engine;
    GameObject* ball = makeBall("Ball", Vector3(0, 10, 0), 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();
    engine.step(10, kFrame);
    rb->setIsKinematic(true);
    ball->transform()->setPosition(Vector3(0, 20, 0));  // a recovery moves the car
    engine.step(10, kFrame);
    EXPECT_FLOAT_EQ(ball->transform()->position().y, 20.0f);
    rb->setIsKinematic(false);
    // The ball was falling at about 1.96 m/s when it became kinematic; that speed must not come
    // back.
    EXPECT_FLOAT_EQ(rb->velocity().y, 0.0f);
    engine.step(1, kFrame);
    EXPECT_NEAR(ball->transform()->position().y, fallenHeight(20, 1, 0.02f), 1e-4f);
}

TEST(Rigidbody, SleepWakeAndSleepThreshold) {
    Engine engine;
    makeBox("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    GameObject* crate = makeBox("Crate", Vector3(0, 0.5f, 0), Vector3(1, 1, 1));
    auto* rb = crate->AddComponent<Rigidbody>();
    engine.step(5, kFrame);
    EXPECT_FALSE(rb->IsSleeping());
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    rb->AddForce(Vector3(0, 0, 0.1f), ForceMode::VelocityChange);
    rb->setSleepThreshold(3.4028235e38f);  // every speed counts as resting
    engine.step(150, kFrame);              // the simulation puts it to sleep after a while
    EXPECT_TRUE(rb->IsSleeping());
    // A push on a sleeping body wakes it at once, without a step.
    rb->AddForce(Vector3(0, 5, 0), ForceMode::VelocityChange);
    EXPECT_FALSE(rb->IsSleeping());
}

TEST(Rigidbody, CentreOfMassShiftsWhereTheBodyTurns) {
    Engine engine;
    GameObject* go = makeBox("Plank", Vector3(0), Vector3(2, 0.2f, 0.2f));
    auto* rb = go->AddComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setAngularDrag(0);
    rb->setCenterOfMass(Vector3(1, 0, 0));
    // The turn below needs about 7.85 rad/s, so the cap is raised well above it; a lower cap would
    // cut the turn short.
    rb->setMaxAngularVelocity(50);
    engine.step(1, kFrame);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 1.0f, 1e-5f);
    // 90° spread over 10 steps of 0.02 s is 450°/s. The object's origin starts 1 m to the -x side
    // of the pivot, and a quarter turn about +y carries it to the +z side, at (1, 0, 1).
    rb->setAngularVelocity(Vector3(0, math::Deg2Rad * 90.0f / 0.02f / 10.0f, 0));
    engine.step(10, kFrame);  // quarter turn about the centre of mass at x = 1
    EXPECT_NEAR(rb->worldCenterOfMass().x, 1.0f, 1e-3f);
    EXPECT_NEAR(go->transform()->position().x, 1.0f, 0.02f);
    EXPECT_NEAR(go->transform()->position().z, 1.0f, 0.02f);
}

}  // namespace
