// Keeping the physics world up to date with the scene visits only what changed: colliders that
// stayed put (the static scenery) are never looked at, yet every real change is caught.

#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestScene.h"
#include "platform/core/WorldGravity.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"

namespace {

using namespace engine;
using namespace physics_test;

constexpr double kFrame = 1.0 / 50.0;  // one fixed step per frame

bool hitsAt(const Vector3& from, const Vector3& dir, float distance, float tolerance = 0.05f) {
    RaycastHit hit;
    if (!Physics::Raycast(from, dir, hit, 100.0f)) return false;
    return std::abs(hit.distance - distance) <= tolerance;
}

class SyncTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* scenery = nullptr;

    void SetUp() override {
        scenery = GameObject::Create("Scenery");
        for (int i = 0; i < 200; ++i)
            makeBox(
                "Cone" + std::to_string(i),
                Vector3(static_cast<float>(i % 20) * 3.0f, 0.5f, 20.0f + static_cast<float>(i / 20) * 3.0f),
                Vector3(1, 1, 1), scenery->transform());
        makeBox("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
    }
    const PhysicsWorld::SyncStats& stats() const { return PhysicsWorld::find()->lastSync(); }
};

TEST_F(SyncTest, StepsVisitOnlyWhatMovedNeverTheStaticScenery) {
    GameObject* ball = makeBall("Ball", Vector3(0, 3, 0), 0.5f);
    engine.step(1, kFrame);  // everything enters the world
    EXPECT_EQ(PhysicsWorld::find()->colliderCount(), 202);
    // From now on each step sees the ball's body, moved by the step before, and nothing else;
    // its collider moves with the body and needs no visit of its own.
    for (int i = 0; i < 30; ++i) {
        engine.step(1, kFrame);
        EXPECT_EQ(stats().colliders, 0) << "step " << i;
        EXPECT_LE(stats().bodies, 1) << "step " << i;
        EXPECT_LE(stats().changedTransforms, 1) << "step " << i;
    }
    // The ball came to rest on the ground: a resting body is not written back, so nothing at all.
    engine.step(150, kFrame);
    engine.step(1, kFrame);
    EXPECT_EQ(stats().bodies, 0);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
    // A query with nothing changed has nothing to do.
    EXPECT_TRUE(hitsAt(Vector3(0, 10, 0), Vector3(0, -1, 0), 9.0f));
    EXPECT_EQ(stats().colliders + stats().bodies + stats().changedTransforms, 0);
}

TEST_F(SyncTest, AMovedStaticColliderIsCaughtWhereverTheMoveHappens) {
    engine.step(1, kFrame);
    GameObject* cone = GameObject::Find("Cone0");  // at (0, 0.5, 20)
    ASSERT_TRUE(hitsAt(Vector3(0, 10, 20), Vector3(0, -1, 0), 9.0f));

    // Moved itself: found at its new place, gone from the old one.
    cone->transform()->setPosition(Vector3(-50, 0.5f, 0));
    engine.step(1, kFrame);
    EXPECT_EQ(stats().colliders, 1);
    EXPECT_TRUE(hitsAt(Vector3(-50, 10, 0), Vector3(0, -1, 0), 9.0f));
    EXPECT_TRUE(hitsAt(Vector3(0, 10, 20), Vector3(0, -1, 0), 10.0f));  // the ground now

    // The whole scenery moved by its parent: every cone under it is visited, once.
    scenery->transform()->setPosition(Vector3(0, 0, 100));
    engine.step(1, kFrame);
    EXPECT_EQ(stats().colliders, 200);
    EXPECT_TRUE(hitsAt(Vector3(-50, 10, 100), Vector3(0, -1, 0), 9.0f));
    engine.step(1, kFrame);
    EXPECT_EQ(stats().colliders, 0);

    // Scaled: the box grows with the scale (the shape is built again).
    cone->transform()->setLocalScale(Vector3(1, 4, 1));
    EXPECT_TRUE(hitsAt(Vector3(-50, 10, 100), Vector3(0, -1, 0), 7.5f));  // a query brings it up to date
}

TEST_F(SyncTest, ColliderMovedUnderABodyBecomesPartOfItAndLeavesItAgain) {
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->setPosition(Vector3(0, 5, -20));
    auto* rb = cart->AddComponent<Rigidbody>();
    rb->setIsKinematic(true);
    makeBox("Base", Vector3(0, 5, -20), Vector3(2, 1, 2), cart->transform());
    engine.step(1, kFrame);
    GameObject* cone = GameObject::Find("Cone1");
    auto* coneCollider = cone->GetComponent<Collider>();
    EXPECT_EQ(coneCollider->attachedRigidbody(), nullptr);

    cone->transform()->SetParent(cart->transform(), false);
    cone->transform()->setLocalPosition(Vector3(0, 1, 0));  // on top of the base
    engine.step(1, kFrame);
    EXPECT_EQ(coneCollider->attachedRigidbody(), rb);
    EXPECT_EQ(rb->attachedColliders().size(), 2u);
    // It moves with the cart now: a move of the cart alone is one body, no collider.
    cart->transform()->setPosition(Vector3(10, 5, -20));
    engine.step(1, kFrame);
    EXPECT_EQ(stats().colliders, 0);
    EXPECT_EQ(stats().bodies, 1);
    EXPECT_TRUE(hitsAt(Vector3(10, 10, -20), Vector3(0, -1, 0), 3.5f));  // the cone's top at 6.5

    // Moved within the cart: the body's shape follows.
    cone->transform()->setLocalPosition(Vector3(0, 2, 0));
    engine.step(1, kFrame);
    EXPECT_EQ(stats().colliders, 1);
    EXPECT_TRUE(hitsAt(Vector3(10, 10, -20), Vector3(0, -1, 0), 2.5f));

    // Taken out again: static where it is.
    cone->transform()->SetParent(nullptr, true);
    engine.step(1, kFrame);
    EXPECT_EQ(coneCollider->attachedRigidbody(), nullptr);
    EXPECT_EQ(rb->attachedColliders().size(), 1u);
    cart->transform()->setPosition(Vector3(30, 5, -20));
    EXPECT_TRUE(hitsAt(Vector3(10, 10, -20), Vector3(0, -1, 0), 2.5f));  // the cone stayed
}

TEST_F(SyncTest, ScalingABodyBuildsItsShapesAgain) {
    GameObject* block = makeBox("Block", Vector3(0, 5, -40), Vector3(1, 1, 1));
    block->AddComponent<Rigidbody>()->setIsKinematic(true);
    engine.step(1, kFrame);
    EXPECT_TRUE(hitsAt(Vector3(0, 10, -40), Vector3(0, -1, 0), 4.5f));
    block->transform()->setLocalScale(Vector3(1, 3, 1));
    engine.step(1, kFrame);
    EXPECT_EQ(stats().colliders, 1);
    EXPECT_TRUE(hitsAt(Vector3(0, 10, -40), Vector3(0, -1, 0), 3.5f));
}

TEST_F(SyncTest, BodiesAndCollidersComingAndGoingAreNoticed) {
    GameObject* crate = makeBox("Crate", Vector3(0, 5, -60), Vector3(1, 1, 1));
    engine.step(1, kFrame);
    auto* col = crate->GetComponent<Collider>();
    // A body added to a static collider's object takes the collider over, and falls.
    auto* rb = crate->AddComponent<Rigidbody>();
    engine.step(1, kFrame);
    EXPECT_EQ(col->attachedRigidbody(), rb);
    engine.step(40, kFrame);
    EXPECT_LT(crate->transform()->position().y, 4.0f);
    // The body disabled: the collider is static again where the crate is.
    const float y = crate->transform()->position().y;
    rb->setEnabled(false);
    engine.step(5, kFrame);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    EXPECT_NEAR(crate->transform()->position().y, y, 1e-4f);
    EXPECT_TRUE(hitsAt(Vector3(0, 10, -60), Vector3(0, -1, 0), 10.0f - y - 0.5f));
    // The collider disabled: nothing there; enabled again: back.
    col->setEnabled(false);
    EXPECT_FALSE(hitsAt(Vector3(0, 10, -60), Vector3(0, -1, 0), 10.0f - y - 0.5f));
    col->setEnabled(true);
    EXPECT_TRUE(hitsAt(Vector3(0, 10, -60), Vector3(0, -1, 0), 10.0f - y - 0.5f));
}

TEST(WorldGravity, PhysicsAndParticlesFollowOneSetting) {
    Engine engine;
    EXPECT_EQ(WorldGravity::get(), Vector3(0, -9.81f, 0));
    GameObject* ball = makeBall("Ball", Vector3(0, 10, 0), 0.5f);
    auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    ps->main().gravityModifier = 1.0f;
    ps->main().startSpeed = 0.0f;
    ps->main().simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission().enabled = false;
    ps->Emit(1);
    engine.step(1, kFrame);
    Physics::setGravity(Vector3(0, 9.81f, 0));  // upwards, for bodies and particles alike
    EXPECT_EQ(WorldGravity::get(), Vector3(0, 9.81f, 0));
    std::vector<Particle> p(1);
    ps->Simulate(0.5f);
    ps->GetParticles(p);
    EXPECT_GT(p[0].velocity.y, 0.0f);
    const float y0 = ball->transform()->position().y;
    engine.step(25, kFrame);
    EXPECT_GT(ball->transform()->position().y, y0 + 0.5f);
}

}  // namespace

namespace {
// With no moving body in the world a step only looks for touches: a kinematic body still gets
// the velocity of its moves and still enters and leaves trigger zones.
TEST(KinematicOnly, StepsStillGiveVelocitiesAndTriggerTouches) {
    Engine engine;
    GameObject* gate = makeBox("Gate", Vector3(5, 0, 0), Vector3(1, 4, 4));
    gate->GetComponent<Collider>()->setIsTrigger(true);
    auto* gateRec = gate->AddComponent<TouchRecorder>();
    GameObject* car = makeBox("Car", Vector3(0, 0, 0), Vector3(1, 1, 1));
    auto* rb = car->AddComponent<Rigidbody>();
    rb->setIsKinematic(true);
    engine.step(1, kFrame);
    for (int i = 1; i <= 100; ++i) {
        rb->MovePosition(Vector3(0.1f * static_cast<float>(i), 0, 0));  // 5 m/s
        engine.step(1, kFrame);
        if (i == 20) {
            EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-3f);
        }
    }
    EXPECT_EQ(gateRec->calls,
              (std::vector<std::string>{"trigger:Car|Untagged|Car", "triggerExit:Car|Untagged|Car"}));
}
}  // namespace
