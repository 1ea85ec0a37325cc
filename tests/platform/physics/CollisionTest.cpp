// Collisions and triggers between real bodies, delivered through the engine's fixed step.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "PhysicsTestScene.h"
#include "platform/core/Log.h"

namespace {

using namespace engine;
using namespace physics_test;

// Step counts in these tests are times in units of 0.02 s, so 150 steps are 3 s and 5 steps are
// 0.1 s.
constexpr double kFrame = 1.0 / 50.0;  // one fixed step per frame

// Matches whole strings, so kind, name, tag and root name must all agree. An empty list gives 0.
int countOf(const std::vector<std::string>& calls, const std::string& c) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), c));
}

TEST(Collision, FallingBallHitsGroundOnceAndBothSidesLearnNameTagAndRoot) {
    Engine engine;
    GameObject* track = GameObject::Create("Track");
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0. Its parent gives it a
    // root other than itself, which makes the third part of the recorded string worth checking.
    GameObject* ground = makeBox("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20), track->transform());
    ground->setTag("Road");
    auto* groundRec = ground->AddComponent<TouchRecorder>();
    GameObject* ball = makeBall("Ball", Vector3(0, 3, 0), 0.5f, 2.0f);
    ball->setTag("Player");
    auto* ballRec = ball->AddComponent<TouchRecorder>();

    engine.step(150, kFrame);  // 3 s: falls, bounces a little, rests

    EXPECT_EQ(countOf(ballRec->calls, "enter:Ground|Road|Track"), 1)
        << ::testing::PrintToString(ballRec->calls);
    EXPECT_EQ(countOf(groundRec->calls, "enter:Ball|Player|Ball"), 1)
        << ::testing::PrintToString(groundRec->calls);
    EXPECT_GT(ballRec->collisionStays, 50);  // resting contact keeps the touch alive
    ASSERT_EQ(ballRec->enters.size(), 1u);
    const Collision& hit = ballRec->enters.front();
    EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.thisCollider, ball->GetComponent<Collider>());
    // Fell 2.5 m: about 7 m/s at impact, upwards relative to the ball.
    EXPECT_NEAR(hit.relativeVelocity.y, 7.0f, 0.6f);
    // Stopping 2 kg at about 7 m/s takes an impulse of about 14, so the bound of 8 leaves room for
    // bounce and solver differences but rules out a mere resting contact.
    EXPECT_GT(hit.impulse.y, 2.0f * 4.0f);  // a hard impact, pushing the ball up
    ASSERT_GT(hit.contactCount(), 0);
    EXPECT_GT(hit.GetContact(0).normal.y, 0.9f);
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.0f, 0.1f);
    EXPECT_EQ(groundRec->enters.front().rigidbody, ball->GetComponent<Rigidbody>());
    // Each side gets the impulse that acts on itself: upwards for the ball, hence downwards for
    // the ground.
    EXPECT_LT(groundRec->enters.front().impulse.y, 0.0f);
    // The ball rests on the ground and its transform follows the simulation.
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
}

TEST(Collision, ColliderOnChildReportsToItsObjectAndToTheBodyObject) {
    Engine engine;
    makeBox("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    GameObject* car = GameObject::Create("Car");
    car->transform()->setPosition(Vector3(0, 2, 0));
    // The body sits on an object with no collider of its own; the child box below supplies the
    // shape. Recorders on both objects show that one touch is told to the collider's object and to
    // the body's object.
    auto* rb = car->AddComponent<Rigidbody>();
    rb->setMass(1200);
    auto* carRec = car->AddComponent<TouchRecorder>();
    // makeBox takes a world position, so the same (0, 2, 0) puts the chassis at local zero. That
    // is why both objects end at the same height, 0.25, half of the box's 0.5.
    GameObject* chassis = makeBox("Chassis", Vector3(0, 2, 0), Vector3(2, 0.5f, 4), car->transform());
    auto* chassisRec = chassis->AddComponent<TouchRecorder>();

    engine.step(100, kFrame);

    EXPECT_EQ(countOf(carRec->calls, "enter:Ground|Untagged|Ground"), 1);
    EXPECT_EQ(countOf(chassisRec->calls, "enter:Ground|Untagged|Ground"), 1);
    EXPECT_EQ(chassis->GetComponent<Collider>()->attachedRigidbody(), rb);
    ASSERT_FALSE(carRec->enters.empty());
    EXPECT_EQ(carRec->enters.front().thisCollider, chassis->GetComponent<Collider>());
    // The chassis (a child) rests on the ground with the body.
    EXPECT_NEAR(chassis->transform()->position().y, 0.25f, 0.05f);
    EXPECT_NEAR(car->transform()->position().y, 0.25f, 0.05f);
}

TEST(Collision, TwoCollidersOfOneBodyAreToldApart) {
    Engine engine;
    GameObject* post = makeBox("Post", Vector3(3, 1, 0), Vector3(1, 2, 1));
    post->setTag("Obstacle");
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->setPosition(Vector3(0, 1, 0));
    auto* rb = cart->AddComponent<Rigidbody>();
    rb->setUseGravity(false);
    GameObject* front = makeBox("Front", Vector3(1, 1, 0), Vector3(0.5f, 0.5f, 0.5f), cart->transform());
    GameObject* back = makeBox("Back", Vector3(-1, 1, 0), Vector3(0.5f, 0.5f, 0.5f), cart->transform());
    auto* frontRec = front->AddComponent<TouchRecorder>();
    auto* backRec = back->AddComponent<TouchRecorder>();
    // The front box's face starts at x = 1.25 and the post's is at 2.5, so at 3 m/s contact comes
    // after about 0.42 s, near step 21 of the 40.
    rb->setVelocity(Vector3(3, 0, 0));

    engine.step(40, kFrame);

    EXPECT_EQ(countOf(frontRec->calls, "enter:Post|Obstacle|Post"), 1)
        << ::testing::PrintToString(frontRec->calls);
    // Both boxes belong to one body, so a report sent to all of the body's colliders would show up
    // here. Only the box that took part may hear of it.
    EXPECT_TRUE(backRec->calls.empty()) << ::testing::PrintToString(backRec->calls);
    EXPECT_LT(rb->velocity().x, 1.0f);  // stopped by the post
    EXPECT_EQ(rb->attachedColliders().size(), 2u);
}

TEST(Collision, SeparatingBodiesReportExitAndANewTouchEntersAgain) {
    Engine engine;
    GameObject* wall = makeBox("Wall", Vector3(2, 0, 0), Vector3(1, 4, 4));
    (void)wall;
    GameObject* ball = makeBall("Ball", Vector3(0, 0, 0), 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->setUseGravity(false);
    PhysicMaterial bouncy;
    bouncy.bounciness = 1.0f;
    ball->GetComponent<Collider>()->setMaterial(bouncy);
    wall->GetComponent<Collider>()->setMaterial(bouncy);
    auto* rec = ball->AddComponent<TouchRecorder>();
    // The ball's surface has 1 m to go to the wall's face at 1.5, so it hits after about 0.25 s
    // and flies back for the remaining 0.75 s, to about x = -2.
    rb->setVelocity(Vector3(4, 0, 0));

    engine.step(50, kFrame);  // bounces back off the wall
    EXPECT_LT(rb->velocity().x, -2.0f);
    EXPECT_EQ(countOf(rec->calls, "enter:Wall|Untagged|Wall"), 1);
    EXPECT_EQ(countOf(rec->calls, "exit:Wall|Untagged|Wall"), 1);

    // From about x = -2 the ball needs roughly 0.75 s to touch again, within the 50 steps. The
    // recorder is not cleared, so the count of 2 includes the first touch.
    rb->setVelocity(Vector3(4, 0, 0));
    engine.step(50, kFrame);
    EXPECT_EQ(countOf(rec->calls, "enter:Wall|Untagged|Wall"), 2) << ::testing::PrintToString(rec->calls);
}

TEST(Trigger, BodyPassingThroughAZoneEntersOnceAndExitsOnce) {
    Engine engine;
    GameObject* finish = makeBox("FinishCollider", Vector3(5, 0, 0), Vector3(1, 4, 4));
    finish->GetComponent<Collider>()->setIsTrigger(true);
    auto* zoneRec = finish->AddComponent<TouchRecorder>();
    GameObject* car = makeBall("Car", Vector3(0, 0, 0), 0.5f);
    car->setTag("Player");
    auto* rb = car->GetComponent<Rigidbody>();
    rb->setUseGravity(false);
    auto* carRec = car->AddComponent<TouchRecorder>();
    rb->setVelocity(Vector3(5, 0, 0));

    engine.step(100, kFrame);  // 2 s at 5 m/s: in at ~0.9 s, out at ~1.3 s

    EXPECT_EQ(carRec->calls,
              (std::vector<std::string>{"trigger:FinishCollider|Untagged|FinishCollider",
                                        "triggerExit:FinishCollider|Untagged|FinishCollider"}));
    EXPECT_EQ(zoneRec->calls,
              (std::vector<std::string>{"trigger:Car|Player|Car", "triggerExit:Car|Player|Car"}));
    // The ball overlaps the zone while its centre goes from x = 4 to x = 6, which is 0.4 s or
    // about 20 steps, so 5 is a loose bound.
    EXPECT_GT(carRec->triggerStays, 5);
    // A trigger does not push back.
    EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-3f);
    EXPECT_GT(car->transform()->position().x, 9.0f);
}

TEST(Trigger, StaticCollidersInsideAZoneDoNotTriggerButKinematicBodiesDo) {
    Engine engine;
    GameObject* zone = makeBox("Zone", Vector3(0, 0, 0), Vector3(4, 4, 4));
    zone->GetComponent<Collider>()->setIsTrigger(true);
    auto* zoneRec = zone->AddComponent<TouchRecorder>();
    makeBox("Rock", Vector3(0, 0, 0), Vector3(1, 1, 1));  // static, inside
    GameObject* lift = makeBox("Lift", Vector3(0, 10, 0), Vector3(1, 1, 1));
    auto* rb = lift->AddComponent<Rigidbody>();
    rb->setIsKinematic(true);

    engine.step(5, kFrame);
    EXPECT_TRUE(zoneRec->calls.empty()) << ::testing::PrintToString(zoneRec->calls);

    rb->MovePosition(Vector3(0, 0.5f, 0));
    engine.step(2, kFrame);
    EXPECT_EQ(zoneRec->calls, (std::vector<std::string>{"trigger:Lift|Untagged|Lift"}));
    // At 0.5 the lift spans y from 0 to 1 and overlaps the rock, which reaches up to 0.5. The
    // exact height shows that a kinematic body is not pushed out by the overlap.
    EXPECT_FLOAT_EQ(lift->transform()->position().y, 0.5f);
}

TEST(Trigger, MovingAStaticTriggerByItsTransformMovesItInTheWorld) {
    Engine engine;
    GameObject* zone = makeBox("Checkpoint", Vector3(0, 0, 50), Vector3(2, 2, 2));
    zone->GetComponent<Collider>()->setIsTrigger(true);
    GameObject* ball = makeBall("Ball", Vector3(0, 0, 0), 0.5f);
    ball->GetComponent<Rigidbody>()->setUseGravity(false);
    auto* rec = ball->AddComponent<TouchRecorder>();
    engine.step(3, kFrame);
    EXPECT_TRUE(rec->calls.empty());

    // The zone has no Rigidbody, so only its transform tells of the move. It now spans z from -0.5
    // to 1.5 and covers the ball, and one step must be enough to notice.
    zone->transform()->setPosition(Vector3(0, 0, 0.5f));
    engine.step(1, kFrame);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"trigger:Checkpoint|Untagged|Checkpoint"}));
}

TEST(Collision, ColliderReparentedUnderABodyBecomesPartOfItAndTriggersRideAlong) {
    Engine engine;
    makeBox("Ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
    GameObject* wall = makeBox("Wall", Vector3(6, 1, 0), Vector3(1, 2, 10));
    wall->setTag("directRecovery");
    GameObject* rig = GameObject::Create("CarRig");
    rig->transform()->setPosition(Vector3(0, 1, 0));
    auto* rb = rig->AddComponent<Rigidbody>();
    auto* rigRec = rig->AddComponent<TouchRecorder>();
    // A model built elsewhere (kept across a scene load), then placed on the rig.
    GameObject* model = makeBox("c1v1", Vector3(50, 50, 50), Vector3(2, 1, 4));
    GameObject* sensor = makeBox("Sensor", Vector3(50, 50, 52.5f), Vector3(1, 1, 1), model->transform());
    sensor->GetComponent<Collider>()->setIsTrigger(true);
    // A step before the reparenting lets the model take part in the world as a static collider
    // first, so the later checks cover a change of owner and not just a first set-up.
    engine.step(1, kFrame);
    EXPECT_EQ(model->GetComponent<Collider>()->attachedRigidbody(), nullptr);

    model->transform()->SetParent(rig->transform(), false);
    model->transform()->setLocalPosition(Vector3(0));
    model->transform()->setLocalRotation(math::Euler(Vector3(0, 90, 0)));  // facing +x
    // The quarter turn makes local z point along world x, so the sensor sits 2.5 m ahead. With the
    // rig at rest at 0.5, the sensor's bottom is at 0.5 + 0.6 - 0.5 = 0.6.
    sensor->transform()->setLocalPosition(Vector3(0, 0.6f, 2.5f));         // clear of the ground
    engine.step(60, kFrame);  // lands on the ground with the model's box
    EXPECT_EQ(model->GetComponent<Collider>()->attachedRigidbody(), rb);
    EXPECT_EQ(sensor->GetComponent<Collider>()->attachedRigidbody(), rb);
    EXPECT_NEAR(rig->transform()->position().y, 0.5f, 0.05f);
    EXPECT_EQ(countOf(rigRec->calls, "enter:Ground|Untagged|Ground"), 1);

    rb->setUseGravity(false);           // no load on the ground: it slides without friction
    // The sensor's front is at x = 3 and the model's at 2, with the wall's face at 5.5. The gaps
    // of 2.5 m and 3.5 m take about 0.63 s and 0.88 s, both within the 1.2 s stepped.
    rb->setVelocity(Vector3(4, 0, 0));  // the sensor, 2.5 m ahead, reaches the wall first
    engine.step(60, kFrame);
    const auto& calls = rigRec->calls;
    const auto trigger = std::find(calls.begin(), calls.end(), "trigger:Wall|directRecovery|Wall");
    const auto hit = std::find(calls.begin(), calls.end(), "enter:Wall|directRecovery|Wall");
    // Both must be found before the order is compared: end() counts as later than any entry, so a
    // missing hit would pass as coming after the trigger.
    ASSERT_NE(trigger, calls.end()) << ::testing::PrintToString(calls);
    ASSERT_NE(hit, calls.end()) << ::testing::PrintToString(calls);
    EXPECT_LT(trigger, hit);
    EXPECT_EQ(countOf(calls, "enter:Wall|directRecovery|Wall"), 1);
    // Stopped by the model's box (half length 2 along x once turned) at the wall's face (5.5).
    EXPECT_LT(rig->transform()->position().x, 3.5f + 0.05f);
    // The rig must not have been held back by the sensor. If the trigger were solid, its front
    // would stop at 5.5 and leave the rig near x = 2.5.
    EXPECT_GT(rig->transform()->position().x, 3.0f);
}

/// Throws from its touch callback.
class Thrower : public Component {
public:
    int calls = 0;
    void OnCollisionEnter(const Collision&) override {
        // Counted before the throw, so the call is on record although the callback never finishes.
        ++calls;
        throw std::runtime_error("boom");
    }
};

TEST(Collision, CallbacksReachActiveComponentsOnlyAndOneThatThrowsDoesNotStopTheRest) {
    Engine engine;
    std::vector<std::string> logged;
    // The sink keeps a reference to logged, so the old one has to be put back while the vector is
    // alive. setSink hands back the sink it replaces for that.
    Log::Sink previous = Log::setSink([&](LogType, const std::string& line) { logged.push_back(line); });
    makeBox("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    GameObject* ball = makeBall("Ball", Vector3(0, 1, 0), 0.5f);
    auto* thrower = ball->AddComponent<Thrower>();
    auto* after = ball->AddComponent<TouchRecorder>();
    auto* disabled = ball->AddComponent<TouchRecorder>();
    disabled->setEnabled(false);
    engine.step(50, kFrame);
    Log::setSink(previous);
    EXPECT_EQ(thrower->calls, 1);
    EXPECT_EQ(after->calls, (std::vector<std::string>{"enter:Ground|Untagged|Ground"}));
    EXPECT_TRUE(disabled->calls.empty());
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("boom"), std::string::npos);

    // Touches made up by a scripted car follow the same rules.
    GameObject* zone = makeBox("FinishCollider", Vector3(100, 0, 0), Vector3(1, 1, 1));
    zone->GetComponent<Collider>()->setIsTrigger(true);
    // No step runs from here on and the zone is 100 m away, so the entries that follow can come
    // only from these direct calls.
    PhysicsWorld::SendTriggerEnter(*ball, *zone->GetComponent<Collider>());
    Collision made;
    made.collider = zone->GetComponent<Collider>();
    made.gameObject = zone;
    made.transform = zone->transform();
    Log::setSink([](LogType, const std::string&) {});
    PhysicsWorld::SendCollisionEnter(*ball, made);
    Log::setSink(previous);
    EXPECT_EQ(after->calls, (std::vector<std::string>{"enter:Ground|Untagged|Ground",
                                                      "trigger:FinishCollider|Untagged|FinishCollider",
                                                      "enter:FinishCollider|Untagged|FinishCollider"}));
    // Thrower handles only collision enters, so the trigger sent above does not count: one real
    // touch plus one made up.
    EXPECT_EQ(thrower->calls, 2);
    EXPECT_TRUE(disabled->calls.empty());
}

/// Deactivates its object when touched (callbacks that change the scene).
class DeactivateOnTouch : public Component {
public:
    int touches = 0;
    void OnCollisionEnter(const Collision&) override {
        // Only the first touch deactivates. Later ones are just counted, so the object can be
        // switched on again and stay in the world.
        if (++touches == 1) gameObject()->SetActive(false);
    }
};

TEST(Collision, CallbacksMayDeactivateOrDestroyObjectsOfTheTouch) {
    Engine engine;
    makeBox("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    GameObject* a = makeBall("A", Vector3(-2, 1, 0), 0.5f);
    auto* touchA = a->AddComponent<DeactivateOnTouch>();
    GameObject* b = makeBall("B", Vector3(2, 1, 0), 0.5f);
    auto* recB = b->AddComponent<TouchRecorder>();
    PhysicsWorld& world = PhysicsWorld::get();
    EXPECT_EQ(world.colliderCount(), 3);
    EXPECT_EQ(world.bodyCount(), 2);

    engine.step(60, kFrame);
    EXPECT_EQ(touchA->touches, 1);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(world.colliderCount(), 2);
    EXPECT_EQ(world.bodyCount(), 1);
    EXPECT_EQ(countOf(recB->calls, "enter:Ground|Untagged|Ground"), 1);

    Destroy(b);
    engine.step(1, kFrame);
    EXPECT_EQ(world.colliderCount(), 1);
    EXPECT_EQ(world.bodyCount(), 0);
    engine.step(5, kFrame);  // the world steps on without the removed objects

    a->SetActive(true);  // back in the world, resting where it was
    EXPECT_EQ(world.bodyCount(), 1);
    engine.step(20, kFrame);
    EXPECT_EQ(touchA->touches, 2);  // a new touch after re-entering the world
    EXPECT_NEAR(a->transform()->position().y, 0.5f, 0.05f);
}

}  // namespace

// Collisions and triggers share one way of telling enter, stay and exit apart: a pair whose side
// leaves the world (disabled or destroyed) ends without an exit, and touching again enters anew.
TEST(TouchPairs, ASideThatLeavesEndsThePairAndTouchingAgainEnters) {
    struct Case {
        const char* what;
        bool trigger;
        bool destroy;  // else disable and enable again
    };
    const Case cases[] = {
        {"collision, disabled", false, false},
        {"trigger, disabled", true, false},
        {"collision, destroyed", false, true},
        {"trigger, destroyed", true, true},
    };
    for (const Case& c : cases) {
        Engine engine;
        GameObject* zone = makeBox("Zone", Vector3(0, 0, 0), Vector3(2, 2, 2));
        zone->GetComponent<Collider>()->setIsTrigger(c.trigger);
        auto* zoneRec = zone->AddComponent<TouchRecorder>();
        // Resting on the box, or floating inside the zone.
        GameObject* ball = makeBall("Ball", Vector3(0, c.trigger ? 0.0f : 1.5f, 0), 0.5f);
        // The ball at 1.5 rests on the box's top at 1, and gravity holds the contact. Inside a
        // trigger nothing would hold the ball up, so there gravity is off.
        ball->GetComponent<Rigidbody>()->setUseGravity(!c.trigger);
        auto* ballRec = ball->AddComponent<TouchRecorder>();
        const std::string enter = c.trigger ? "trigger:Zone|Untagged|Zone" : "enter:Zone|Untagged|Zone";
        const std::string exit = c.trigger ? "triggerExit:Zone|Untagged|Zone" : "exit:Zone|Untagged|Zone";
        engine.step(5, kFrame);
        ASSERT_EQ(countOf(ballRec->calls, enter), 1) << c.what << ::testing::PrintToString(ballRec->calls);
        const int stays = c.trigger ? ballRec->triggerStays : ballRec->collisionStays;
        EXPECT_GT(stays, 2) << c.what;

        Collider* zoneCollider = zone->GetComponent<Collider>();
        if (c.destroy) {
            Destroy(zoneCollider);
            engine.step(5, kFrame);
            EXPECT_EQ(countOf(ballRec->calls, exit), 0) << c.what;
            // The new collider needs its size and trigger flag set again. It is fetched anew,
            // since zoneCollider points to the destroyed one.
            zone->AddComponent<BoxCollider>()->setSize(Vector3(2, 2, 2));
            zone->GetComponent<Collider>()->setIsTrigger(c.trigger);
        } else {
            zoneCollider->setEnabled(false);
            // With gravity on, the ball sinks only about 5 cm in these 0.1 s, so it overlaps the
            // box as soon as the collider is back.
            engine.step(5, kFrame);
            EXPECT_EQ(countOf(ballRec->calls, exit), 0) << c.what;
            zoneCollider->setEnabled(true);
        }
        engine.step(5, kFrame);
        EXPECT_EQ(countOf(ballRec->calls, enter), 2) << c.what << ::testing::PrintToString(ballRec->calls);
        EXPECT_EQ(
            countOf(zoneRec->calls, c.trigger ? "trigger:Ball|Untagged|Ball" : "enter:Ball|Untagged|Ball"), 2)
            << c.what;
        // The ball leaves for good: one exit to each side.
        ball->GetComponent<Rigidbody>()->setVelocity(Vector3(0, 20, 0));
        engine.step(20, kFrame);
        EXPECT_EQ(countOf(ballRec->calls, exit), 1) << c.what;
        EXPECT_EQ(
            countOf(zoneRec->calls, c.trigger ? "triggerExit:Ball|Untagged|Ball" : "exit:Ball|Untagged|Ball"),
            1)
            << c.what;
    }
}
