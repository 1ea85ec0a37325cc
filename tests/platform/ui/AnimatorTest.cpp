/*
 * Drives the Animator by hand-stepped frames over small controllers built in code and checks the
 * state it is in, its history and its side effects. Setting a parameter only stores it; the next
 * engine step evaluates the transitions, whereas Play and setting a controller enter a state at
 * once. Times are normalized to the state's length, so the step sizes are chosen to land on known
 * fractions. Event and active-switch checks rest on the same rule: they follow from entering or
 * passing through a state.
 */
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Animator.h"

using namespace engine;

namespace {

// Supplies one controller shared by the tests that need ordinary states. Each call builds a new
// one, so a test that changes its controller cannot affect another.
class AnimatorTest : public uitest::UiTest {
protected:
    // idle (loop, 1 s) --trigger "jump"--> jump (0.5 s) --exit time--> idle;
    // any state --bool "driftNow"--> drift (loop), drift --not driftNow--> idle.
    static std::shared_ptr<AnimatorController> cameraController() {
        // States are kept in the order they are added. The first one, idle, is where the animator
        // starts, and code below addresses states by index.
        auto c = std::make_shared<AnimatorController>();
        c->AddParameter("driftNow", AnimatorParameterType::Bool)
            .AddParameter("jump", AnimatorParameterType::Trigger)
            .AddParameter("speed", AnimatorParameterType::Float)
            .AddState("idle", 1, true)
            .AddState("jump", 0.5f, false)
            .AddState("drift", 1, true)
            .AddState("driftCarpanText", 0.25f, false);
        c->AddTransition({"idle", "jump", {{AnimatorCondition::Mode::If, "jump", 0}}, false, 1, true});
        c->AddTransition({"jump", "idle", {}, true, 1, true});
        // This one can be taken from any state, drift included, so the tests also check that drift
        // is not entered again on each frame while driftNow stays true.
        c->AddTransition({"", "drift", {{AnimatorCondition::Mode::If, "driftNow", 0}}, false, 1, false});
        c->AddTransition(
            {"drift", "idle", {{AnimatorCondition::Mode::IfNot, "driftNow", 0}}, false, 1, true});
        // Index 1 is jump. The event time is a fraction of the state: 0.5 of a half-second state
        // is reached after 0.25 s.
        c->layers[0].states[1].events.push_back({0.5f, "landed"});
        return c;
    }
    Animator* animator() {
        auto* a = GameObject::Create("Camera")->AddComponent<Animator>();
        a->setController(cameraController());
        return a;
    }
};

TEST_F(AnimatorTest, TriggersFireOnceAndExitTimesReturn) {
    Animator* a = animator();
    // No frame has run yet, so the default state was already entered when the controller was set.
    EXPECT_EQ(a->currentStateName(), "idle");
    std::vector<std::string> events;
    a->onAnimationEvent().Subscribe([&](const std::string& f) { events.push_back(f); });

    a->SetTrigger("jump");
    EXPECT_TRUE(a->GetTrigger("jump"));
    // This step only makes the transition, and jump starts at time 0. The next two steps of 0.1 s
    // bring it to 0.2 / 0.5 = 0.4.
    engine.step(1, 0.1);
    EXPECT_EQ(a->currentStateName(), "jump");
    EXPECT_FALSE(a->GetTrigger("jump"));  // consumed by the transition
    // The count records how often the trigger was set, so it remains after the transition has used
    // the trigger up.
    EXPECT_EQ(a->triggerCount("jump"), 1);
    engine.step(2, 0.1);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.4f, 1e-5);
    EXPECT_TRUE(events.empty());
    // Time goes from 0.4 to 0.6 and passes the event at 0.5. Events fire when their time is
    // crossed, and a step need not land on it exactly.
    engine.step(1, 0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"landed"}));
    engine.step(2, 0.1);  // 1.0 reached: back to idle
    EXPECT_EQ(a->currentStateName(), "idle");

    // A trigger reset before the frame does nothing.
    a->SetTrigger("jump");
    a->ResetTrigger("jump");
    engine.step(1, 0.1);
    EXPECT_EQ(a->currentStateName(), "idle");
}

TEST_F(AnimatorTest, BoolsDriveTransitionsAndParametersAreRecorded) {
    Animator* a = animator();
    a->SetBool("driftNow", true);
    a->SetFloat("speed", 88.5f);
    a->SetInteger("gear", 3);  // not declared: still recorded
    // One step is enough for the bool to take effect. speed is declared but no transition reads
    // it, so it is simply stored.
    engine.step(1);
    EXPECT_EQ(a->currentStateName(), "drift");
    engine.step(3);  // no re-entry while the bool stays set
    // Two entries are idle and drift. A re-entry in any of the three steps would have added more.
    EXPECT_EQ(a->history().size(), 2u);
    a->SetBool("driftNow", false);
    engine.step(1);
    EXPECT_EQ(a->currentStateName(), "idle");
    EXPECT_TRUE(a->HasParameter("gear"));
    EXPECT_EQ(a->GetInteger("gear"), 3);
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 88.5f);
    EXPECT_FALSE(a->GetBool("driftNow"));
    // The history keeps each state entered in order, here idle, drift and idle again, which is why
    // index 1 is drift.
    ASSERT_EQ(a->history().size(), 3u);
    EXPECT_EQ(a->history()[1].state, "drift");
    // Rebind restores the defaults.
    a->Rebind();
    // speed is declared, so it returns to its default. gear existed only because it was set, so it
    // disappears altogether.
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 0);
    EXPECT_FALSE(a->HasParameter("gear"));
}

TEST_F(AnimatorTest, PlayEntersStatesAndRefusesUnknownOnes) {
    Animator* a = animator();
    // Play enters the state inside the call, so the first step already advances it: 0.1 of 0.25 s
    // is 0.4. No condition for leaving it is met, so it stays.
    a->Play("driftCarpanText");
    EXPECT_EQ(a->currentStateName(), "driftCarpanText");
    engine.step(1, 0.1);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.4f, 1e-5);
    // The default time keeps a state already playing; 0 restarts it.
    a->Play("driftCarpanText");
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.4f, 1e-5);
    // An explicit start time restarts the state even though it is already playing, unlike the call
    // above that left the time out.
    a->Play("driftCarpanText", -1, 0);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("driftCarpanText"));
    // Unknown state: refused with a warning.
    warnings.clear();
    // The refusal must leave both the current state and its time alone. The time of 0 from the
    // restart is still what the last check finds.
    a->Play("noSuchState");
    EXPECT_EQ(a->currentStateName(), "driftCarpanText");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("noSuchState"), std::string::npos);
    // A disabled animator stands still.
    a->setEnabled(false);
    // Half a second would be twice the length of this state, so a running animator would show
    // clearly in the time.
    engine.step(5, 0.1);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0);
}

TEST_F(AnimatorTest, WithoutControllerPlayAndParametersAreStillRecorded) {
    auto* a = GameObject::Create("Panel")->AddComponent<Animator>();
    // With no controller there is no list of states to check the name against, so the name is
    // accepted where the test above had it refused.
    a->Play("navigationUiAnim", -1, 0);
    a->SetTrigger("finish");
    engine.step(1);
    EXPECT_EQ(a->currentStateName(), "navigationUiAnim");
    EXPECT_TRUE(a->GetTrigger("finish"));  // nothing consumes it
    EXPECT_EQ(a->triggerCount("finish"), 1);
    // A single entry: without a controller there is no default state to be recorded before the one
    // played.
    ASSERT_EQ(a->history().size(), 1u);
    EXPECT_EQ(a->history()[0].state, "navigationUiAnim");
}

TEST_F(AnimatorTest, EnteredStatesSwitchTheObjectsTheyName) {
    // racing (default: result hidden) --trigger "finish"--> finished (result shown);
    // flash (0.5 s: a notice shown) --exit time--> racing, which hides it again.
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* result = GameObject::Create("Result");
    // The parenting matters because states name objects by a path below the animator's own object:
    // "Result" is a child of the canvas and "Result/Notice" a child of that.
    result->transform()->SetParent(canvas->transform());
    GameObject* notice = GameObject::Create("Notice");
    notice->transform()->SetParent(result->transform());
    auto c = std::make_shared<AnimatorController>();
    // SetsActive applies to the state added just before it, so the order of this chain decides
    // which switches belong to which state. racing comes first and is therefore the default.
    c->AddParameter("finish", AnimatorParameterType::Trigger)
        .AddState("racing")
        .SetsActive("Result", false)
        .SetsActive("Result/Notice", false)
        .AddState("finished")
        .SetsActive("Result", true)
        .AddState("flash", 0.5f)
        .SetsActive("Result", true)
        .SetsActive("Result/Notice", true)
        .SetsActive("Missing", true);
    c->AddTransition({"", "finished", {{AnimatorCondition::Mode::If, "finish", 0}}, false, 1, false});
    c->AddTransition({"flash", "racing", {}, true, 1, true});
    auto* a = canvas->AddComponent<Animator>();
    a->setController(c);
    // The default state applies as soon as the controller is set.
    EXPECT_FALSE(result->activeSelf());
    EXPECT_FALSE(notice->activeSelf());

    a->SetTrigger("finish");
    EXPECT_FALSE(result->activeSelf());  // not before the animator's frame
    // Entering finished turns Result on. That state says nothing about Notice, which keeps the
    // value racing gave it.
    engine.step(1, 0.1);
    EXPECT_TRUE(result->activeSelf());
    EXPECT_FALSE(notice->activeSelf());

    warnings.clear();
    // Play applies the switches during the call, with no step needed. Notice is visible in the
    // hierarchy only because its parent Result is active too.
    a->Play("flash", -1, 0);
    EXPECT_TRUE(notice->activeInHierarchy());
    ASSERT_EQ(warnings.size(), 1u);  // a path that names nothing is reported, the rest applied
    EXPECT_NE(warnings[0].find("Missing"), std::string::npos);
    // Six steps of 0.1 s pass the half second of flash, and its exit brings racing back. The
    // finish trigger was used up earlier, so it cannot pull the animator away again.
    engine.step(6, 0.1);
    EXPECT_EQ(a->currentStateName(), "racing");
    EXPECT_FALSE(result->activeSelf());
    EXPECT_FALSE(notice->activeSelf());
}

}  // namespace
