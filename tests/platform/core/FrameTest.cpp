/*
 * Checks how the engine turns a frame's delta time into scaled time, fixed steps and ordered
 * callbacks. Each test builds its own Engine, attaches small probe components and drives frames
 * with step(count, dt), so the results do not depend on the wall clock. The probes record what
 * they see in their fields, which are read once the step returns. Where the first frame would blur
 * the counts, it is run with zero length or its records are cleared.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

struct Counter : Component {
    int fixed = 0, updates = 0;
    std::vector<float> fixedDeltas;
    void FixedUpdate() override {
        ++fixed;
        // Inside FixedUpdate, deltaTime is the fixed step and not the length of the frame.
        fixedDeltas.push_back(Time::deltaTime());
    }
    void Update() override { ++updates; }
};

struct PhaseProbe : Component {
    std::vector<FramePhase> phases;
    void FixedUpdate() override { phases.push_back(Engine::current()->framePhase()); }
    void Update() override { phases.push_back(Engine::current()->framePhase()); }
    void LateUpdate() override { phases.push_back(Engine::current()->framePhase()); }
};

TEST(FrameTest, FixedStepAccumulatesScaledTime) {
    struct Case {
        float timeScale;
        double frameDt;
        int frames;
        int expectedFixed;
    };
    // The fixed steps follow total scaled time divided by 0.02: 20 frames of 0.05 s make 1 s and
    // 50 steps, and 100 frames of 0.02 s at half scale make the same.
    const Case cases[] = {
        {1.0f, 0.02, 50, 50},   // one step per 0.02 s frame
        {1.0f, 0.01, 100, 50},  // one step every second frame
        {1.0f, 0.05, 20, 50},   // 2 or 3 steps per frame
        {0.5f, 0.02, 100, 50},  // half the game time
        {0.0f, 0.02, 100, 0},   // paused: no fixed steps
    };
    for (const Case& c : cases) {
        Engine e;
        auto* counter = GameObject::Create("c")->AddComponent<Counter>();
        Time::setTimeScale(c.timeScale);
        // A zero-length frame starts the component without adding time, so it cannot shift the
        // step count.
        e.step(1, 0.0);  // Start
        e.step(c.frames, c.frameDt);
        EXPECT_EQ(counter->fixed, c.expectedFixed) << "scale " << c.timeScale << " dt " << c.frameDt;
        EXPECT_NEAR(Time::time(), c.timeScale * c.frameDt * c.frames, 1e-6);
        for (float d : counter->fixedDeltas) EXPECT_FLOAT_EQ(d, 0.02f);
    }
}

TEST(FrameTest, LongFramesAreClampedAndUnscaledTimeIsNot) {
    Engine e;
    e.step(1, 2.0);
    // The 2 s frame is cut to 0.3333 s for game time only; the unscaled and realtime clocks keep
    // all of it.
    EXPECT_NEAR(Time::deltaTime(), 0.3333f, 1e-5);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 2.0f, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-9);
    Time::setTimeScale(0.5f);
    e.step(1, 0.1);
    // 0.1 s is below the limit, so only the scale applies: 0.1 * 0.5 = 0.05.
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6);
    EXPECT_EQ(Time::frameCount(), 2);
}

TEST(FrameTest, CallbacksRunInTheirStepsAndPhysicsFollowsFixedUpdate) {
    Engine e;
    std::vector<std::string> order;
    e.setPhysicsStep([&](float dt) {
        EXPECT_FLOAT_EQ(dt, 0.02f);
        order.push_back("physics");
    });
    e.addNetworkPump([&] { order.push_back("network"); });
    e.setRenderer([&] { order.push_back("render"); });
    struct Steps : Component {
        std::vector<std::string>* order;
        void FixedUpdate() override { order->push_back("fixed"); }
        void Update() override { order->push_back("update"); }
        void LateUpdate() override { order->push_back("late"); }
    };
    auto* s = GameObject::Create("s")->AddComponent<Steps>();
    // Has to be set before the first step, because the callbacks use the pointer unchecked.
    s->order = &order;
    auto* probe = GameObject::Create("p")->AddComponent<PhaseProbe>();
    e.step(1, 0.0);
    order.clear();
    probe->phases.clear();
    // Exactly one fixed step fits into 0.02 s, so "fixed" and "physics" appear once each.
    e.step(1, 0.02);
    EXPECT_EQ(order, (std::vector<std::string>{"fixed", "physics", "network", "update", "late", "render"}));
    EXPECT_EQ(probe->phases,
              (std::vector<FramePhase>{FramePhase::FixedStep, FramePhase::Update, FramePhase::LateUpdate}));
}

TEST(FrameTest, ComponentsAddedDuringUpdateStartNextFrame) {
    Engine e;
    struct Spawner : Component {
        Counter* spawned = nullptr;
        void Update() override {
            // The null check limits this to one child, since a second one would replace the
            // pointer being tested.
            if (!spawned) spawned = GameObject::Create("child")->AddComponent<Counter>();
        }
    };
    auto* sp = GameObject::Create("sp")->AddComponent<Spawner>();
    e.step(1, 0.02);
    ASSERT_NE(sp->spawned, nullptr);
    // The child missed the Update pass it was created in; the next frame starts it and updates it
    // once.
    EXPECT_EQ(sp->spawned->updates, 0);
    e.step(1, 0.02);
    EXPECT_EQ(sp->spawned->updates, 1);
}

}  // namespace
