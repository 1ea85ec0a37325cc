/*
 * Drives coroutines and delayed calls of a component through a real engine, advancing frames by
 * hand with engine.step so that every wait has a known length. Routines push words to the host's
 * log or change captured variables, and the tests compare these after each batch of frames.
 * StartCoroutine runs the first segment before it returns, so a log can hold entries before any
 * step. Game time is the frame time multiplied by the time scale, which is how the pause tests
 * separate the two kinds of waiting.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

// The log belongs to the component, and routines write to it through a raw Host pointer, so it may
// be read only while the host is alive.
struct Host : Component {
    std::vector<std::string> log;
};

class RoutineTest : public ::testing::Test {
protected:
    // Must stay declared before host: members are initialised in this order, and host's
    // initialiser already creates a game object, which needs a running engine.
    Engine engine;
    Host* host = GameObject::Create("host")->AddComponent<Host>();
};

Routine waitsGameSeconds(Host* h, double s) {
    h->log.push_back("begin");
    co_await WaitForSeconds{s};
    h->log.push_back("end");
}

Routine waitsRealSeconds(Host* h, double s) {
    co_await WaitForSecondsRealtime{s};
    h->log.push_back("real");
}

TEST_F(RoutineTest, FirstSegmentRunsAtOnceAndNextFrameResumesLater) {
    // The host is passed as a parameter because coroutine parameters are copied into the
    // coroutine's own frame, whereas captures stay in the lambda object.
    auto r = [](Host* h) -> Routine {
        h->log.push_back("a");
        co_await NextFrame{};
        h->log.push_back("b");
        co_await NextFrame{};
        h->log.push_back("c");
    };
    host->StartCoroutine(r(host));
    EXPECT_EQ(host->log, (std::vector<std::string>{"a"}));
    engine.step(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"a", "b"}));
    engine.step(1);
    EXPECT_EQ(host->log.back(), "c");
}

TEST_F(RoutineTest, GameSecondsStandStillWhilePausedRealSecondsDoNot) {
    host->StartCoroutine(waitsGameSeconds(host, 1.0));
    host->StartCoroutine(waitsRealSeconds(host, 1.0));
    Time::setTimeScale(0);
    // With a time scale of 0 the game wait gains nothing, while the real wait of 1 s is over after
    // about 30 of the 60 frames.
    engine.step(60, 1.0 / 30);  // 2 s of real time, no game time
    EXPECT_EQ(host->log, (std::vector<std::string>{"begin", "real"}));
    Time::setTimeScale(0.5f);
    engine.step(55, 1.0 / 30);  // ~0.92 s of game time
    EXPECT_EQ(host->log.size(), 2u);
    // Brings the total to 61 frames of 1/60 s game time each, about 1.017 s, just past the 1 s
    // wait; the 55 frames before gave about 0.917 s.
    engine.step(6, 1.0 / 30);
    EXPECT_EQ(host->log.back(), "end");
}

TEST_F(RoutineTest, WaitUntilAndEndOfFrame) {
    bool flag = false;
    // Starts as None so that a routine that never gets past EndOfFrame fails the last check.
    FramePhase phaseAtEnd = FramePhase::None;
    // This lambda captures by reference, and the suspended routine keeps using those captures
    // through the lambda object, so r has to be a named local that outlives the steps.
    auto r = [&](Host* h) -> Routine {
        co_await WaitUntil{[&] { return flag; }};
        h->log.push_back("flag");
        co_await EndOfFrame{};
        phaseAtEnd = Engine::current()->framePhase();
    };
    host->StartCoroutine(r(host));
    engine.step(5);
    EXPECT_TRUE(host->log.empty());
    flag = true;
    // One frame is enough for both waits: the condition is found true, "flag" is logged, and the
    // end of that same frame resumes the routine again.
    engine.step(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"flag"}));
    EXPECT_EQ(phaseAtEnd, FramePhase::EndOfFrame);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndThenContinue) {
    auto inner = [](Host* h) -> Routine {
        h->log.push_back("inner1");
        co_await NextFrame{};
        h->log.push_back("inner2");
    };
    // Awaiting inner starts it at once, inside outer's own first segment. When inner finishes,
    // outer goes on in the same frame without waiting for another.
    auto outer = [&](Host* h) -> Routine {
        h->log.push_back("outer1");
        co_await inner(h);
        h->log.push_back("outer2");
    };
    host->StartCoroutine(outer(host));
    EXPECT_EQ(host->log, (std::vector<std::string>{"outer1", "inner1"}));
    engine.step(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"outer1", "inner1", "inner2", "outer2"}));
    EXPECT_EQ(engine.routines().running(), 0u);
}

TEST_F(RoutineTest, StopByHandleAndStopAll) {
    Coroutine a = host->StartCoroutine(waitsGameSeconds(host, 0.1));
    host->StartCoroutine(waitsRealSeconds(host, 0.1));
    ASSERT_TRUE(a);
    // Stops only the routine behind this handle. "begin" was logged during the start, so it stays,
    // and "end" must not follow although 10 frames of 0.02 s exceed the 0.1 s wait.
    host->StopCoroutine(a);
    engine.step(10, 0.02);
    EXPECT_EQ(host->log, (std::vector<std::string>{"begin", "real"}));
    host->log.clear();
    host->StartCoroutine(waitsGameSeconds(host, 0.1));
    host->StartCoroutine(waitsRealSeconds(host, 0.1));
    host->StopAllCoroutines();
    engine.step(10, 0.02);
    EXPECT_EQ(host->log, (std::vector<std::string>{"begin"}));
}

TEST_F(RoutineTest, DiesWithDeactivationAndDestructionButNotWithDisable) {
    host->StartCoroutine(waitsGameSeconds(host, 0.1));
    host->setEnabled(false);
    engine.step(10, 0.02);
    EXPECT_EQ(host->log.back(), "end");  // disabling the component alone does not stop it

    host->log.clear();
    host->setEnabled(true);
    host->StartCoroutine(waitsGameSeconds(host, 0.1));
    host->gameObject()->SetActive(false);
    // Reactivating the object must not revive the routine that deactivation ended, so only "begin"
    // is in the log afterwards.
    host->gameObject()->SetActive(true);
    engine.step(10, 0.02);
    EXPECT_EQ(host->log, (std::vector<std::string>{"begin"}));

    // An inactive object starts no routine.
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(host->StartCoroutine(waitsGameSeconds(host, 0.1)));
    host->gameObject()->SetActive(true);

    host->log.clear();
    host->StartCoroutine(waitsGameSeconds(host, 0.1));
    Destroy(host->gameObject());
    engine.step(10, 0.02);
    // Only the engine is asked here, because the host and its log are gone once the destroy has
    // been carried out.
    EXPECT_EQ(engine.routines().running(), 0u);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectStopsSafely) {
    int after = 0;
    auto r = [&](Host* h) -> Routine {
        co_await NextFrame{};
        h->gameObject()->SetActive(false);
        ++after;  // the rest of this segment still runs; the routine dies when it suspends
        co_await NextFrame{};
        ++after;
    };
    host->StartCoroutine(r(host));
    // Frame 1 resumes the routine, which deactivates its object and still counts to 1. Frames 2
    // and 3 would take it to 2 if it had survived its next suspension.
    engine.step(3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(engine.routines().running(), 0u);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
    auto bad = [](Host*) -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    };
    std::vector<std::string> logged;
    auto old = Log::setSink([&](LogType, const std::string& m) { logged.push_back(m); });
    host->StartCoroutine(bad(host));
    // A second, healthy routine on the same host shows that the failure stays with the one that
    // threw; its 0.05 s wait fits into the 5 frames of 0.02 s.
    host->StartCoroutine(waitsGameSeconds(host, 0.05));
    EXPECT_NO_THROW(engine.step(5, 0.02));
    // Put back before the ASSERT below, which can leave the test early: the sink refers to the
    // local vector, and the engine outlives this function.
    Log::setSink(old);
    EXPECT_EQ(host->log.back(), "end");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("routine failed"), std::string::npos);
}

TEST_F(RoutineTest, InvokeAndCancelInvokeOnGameTime) {
    int a = 0, b = 0, rep = 0;
    host->Invoke(
        "a", [&] { ++a; }, 0.5);
    host->Invoke(
        "b", [&] { ++b; }, 0.5);
    host->InvokeRepeating(
        "rep", [&] { ++rep; }, 0.1, 0.1);
    EXPECT_TRUE(host->IsInvoking("a"));
    host->CancelInvoke("b");
    EXPECT_FALSE(host->IsInvoking("b"));
    engine.step(20, 0.02);  // 0.4 s
    EXPECT_EQ(a, 0);
    Time::setTimeScale(0);
    // A full second of real time passes here with the clock stopped, so a call timed on real time
    // would fire and be noticed.
    engine.step(50, 0.02);
    EXPECT_EQ(a, 0);
    Time::setTimeScale(1);
    // Adds 0.12 s to the 0.4 s already counted, giving 0.52 s of game time. That passes "a" at 0.5
    // s and the repeats at 0.1, 0.2, 0.3, 0.4 and 0.5 s, hence 5.
    engine.step(6, 0.02);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(rep, 5);
    // Without a name it cancels everything pending, here the repeating call, which would otherwise
    // run again at 0.6 s.
    host->CancelInvoke();
    engine.step(20, 0.02);
    EXPECT_EQ(rep, 5);
    EXPECT_FALSE(host->IsInvoking());
}

TEST_F(RoutineTest, InvokeIsCancelledWhenComponentIsDestroyed) {
    int calls = 0;
    host->Invoke([&] { ++calls; }, 0.1);
    Destroy(host->gameObject());
    engine.step(20, 0.02);
    EXPECT_EQ(calls, 0);
}

}  // namespace
