// Task<T> and TaskCompletionSource<T>: awaiting from routines and tasks, failures, forgotten
// tasks, where continuations run, abandonment.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingServer.h"
#include "StepUntil.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Task.h"

using namespace engine;

namespace {

// These tests check how results, failures and abandonment pass through chains of Task coroutines
// and into engine routines. Most of them use a TaskCompletionSource as the leaf, so the test
// decides exactly when a chain goes on, and the small coroutines here add one, throw, or note when
// their frame is destroyed. Continuations run inside the call that completes the leaf, so many
// results are checked without stepping a frame. The last test uses a real HTTP request to see in
// which frame phase its awaiters resume.
class Host : public Component {};

struct TaskTest : ::testing::Test {
    Engine engine;
    // Must stay below engine, so that the Engine already exists when the object is created.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
};

// Each layer adds one, so the final value shows how many awaits it has passed through.
Task<int> plusOne(Task<int> inner) {
    int v = co_await inner;
    co_return v + 1;
}

Task<int> failsAfter(Task<int> inner) {
    co_await inner;
    throw std::runtime_error("boom");
}

Task<void> voidTask(Task<int> inner, int* out) {
    *out = co_await inner;
}

// Lives as a local in a coroutine frame, so its destructor reports that the frame was released. A
// null pointer turns the report off; otherwise the bool must outlive the frame.
struct Flag {
    bool* destroyed;
    ~Flag() {
        if (destroyed) *destroyed = true;
    }
};

Task<int> failsAfterNoting(Task<int> inner, bool* reached, bool* localDestroyed) {
    // Created before the co_await so that it is already alive while the coroutine is suspended.
    Flag f{localDestroyed};
    co_await inner;
    if (reached) *reached = true;
    throw std::runtime_error("boom");
}

// Tells the two endings apart: a resumed frame sets both flags, while one destroyed during its
// suspension sets only localDestroyed.
Task<int> holdsLocal(Task<int> inner, bool* localDestroyed, bool* resumed) {
    Flag f{localDestroyed};
    int v = co_await inner;
    *resumed = true;
    co_return v;
}

}  // namespace

TEST_F(TaskTest, TaskAwaitsTaskAndValuesFlow) {
    TaskCompletionSource<int> src;
    Task<int> t = plusOne(plusOne(src.task()));
    EXPECT_FALSE(t.ready());
    // The 40 passes through two plusOne layers, 41 and then 42, before SetResult returns.
    src.SetResult(40);
    ASSERT_TRUE(t.ready()) << "continuations run synchronously when the leaf completes";
    EXPECT_EQ(t.result(), 42);

    int out = 0;
    Task<void> v = voidTask(Task<int>(t), &out);  // already complete: no suspension
    EXPECT_TRUE(v.ready());
    EXPECT_EQ(out, 42);
}

TEST_F(TaskTest, ExceptionsTravelToTheAwaiter) {
    TaskCompletionSource<int> src;
    // The inner task throws, so the outer plusOne never reaches its addition and ends with the
    // same exception.
    Task<int> chain = plusOne(failsAfter(src.task()));
    src.SetResult(1);
    ASSERT_TRUE(chain.failed());
    EXPECT_THROW(chain.result(), std::runtime_error);

    TaskCompletionSource<int> src2;
    Task<int> t2 = plusOne(src2.task());
    src2.SetException(std::make_exception_ptr(std::logic_error("leaf")));
    try {
        t2.result();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "leaf");
    }
    src2.SetResult(5);  // completing twice is ignored
    EXPECT_TRUE(t2.failed());
}

TEST_F(TaskTest, ForgottenFailingTaskIsDroppedQuietly) {
    std::vector<std::string> logged;
    auto previous = Log::setSink([&](LogType, const std::string& m) { logged.push_back(m); });
    TaskCompletionSource<int> src, kept;
    bool reachedThrow = false, localDestroyed = false;
    { (void)failsAfterNoting(src.task(), &reachedThrow, &localDestroyed); }  // nobody keeps it
    Task<int> watched = failsAfterNoting(kept.task(), nullptr, nullptr);     // the same, kept
    EXPECT_FALSE(reachedThrow);
    src.SetResult(1);  // the forgotten task runs on to its failure now
    EXPECT_TRUE(reachedThrow);
    EXPECT_TRUE(localDestroyed) << "the forgotten task's frame was not released";
    EXPECT_NO_THROW(engine.step(2));
    // Both frames were counted, so the forgotten failure did not disturb the frame loop.
    EXPECT_EQ(Time::frameCount(), 2);
    // The sink refers to the local vector, so the earlier one is put back before that vector goes
    // away.
    Log::setSink(previous);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty vector.
    EXPECT_TRUE(logged.empty()) << logged.front();
    // A task someone holds keeps the same failure for its holder.
    kept.SetResult(1);
    ASSERT_TRUE(watched.failed());
    EXPECT_THROW(watched.result(), std::runtime_error);
}

TEST_F(TaskTest, RoutineAwaitsTaskAndCatchesItsFailure) {
    TaskCompletionSource<int> a, b;
    int got = 0;
    std::string caught;
    // The tasks are parameters and so live in the routine's own frame. The captures are reached
    // through the lambda object, which therefore has to outlive the routine.
    auto routine = [&](Task<int> ta, Task<int> tb) -> Routine {
        got = co_await ta;
        try {
            co_await tb;
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    host->StartCoroutine(routine(plusOne(a.task()), b.task()));
    // The 9 becomes 10 in plusOne and reaches the routine at once, with no frame stepped.
    a.SetResult(9);
    EXPECT_EQ(got, 10);
    b.SetException(std::make_exception_ptr(std::runtime_error("nope")));
    EXPECT_EQ(caught, "nope");
}

TEST_F(TaskTest, DeadRoutineIsNotResumed) {
    TaskCompletionSource<int> src;
    bool resumed = false;
    auto routine = [&](Task<int> t) -> Routine {
        co_await t;
        resumed = true;
    };
    host->StartCoroutine(routine(src.task()));
    host->gameObject()->SetActive(false);  // the routine dies with its object's deactivation
    src.SetResult(1);
    // Two frames are run so that a resumption put off to a later frame would be noticed too.
    engine.step(2);
    EXPECT_FALSE(resumed);
}

TEST_F(TaskTest, AbandonedSourceDestroysWaitingTaskFramesWithoutResuming) {
    bool localDestroyed = false, resumed = false;
    // Declared outside the block so that it outlives the source, which is destroyed without ever
    // being given a result.
    Task<int> outer;
    {
        TaskCompletionSource<int> src;
        outer = plusOne(holdsLocal(src.task(), &localDestroyed, &resumed));
    }
    EXPECT_TRUE(localDestroyed);
    EXPECT_FALSE(resumed);
    // Abandonment is not a failure: the outer task simply stays incomplete, with no exception to
    // deliver.
    EXPECT_FALSE(outer.ready());
}

TEST_F(TaskTest, HttpContinuationRunsInTheNetworkStep) {
    testnet::RecordingServer server;
    FramePhase phaseInTask = FramePhase::None, phaseInRoutine = FramePhase::None;
    auto task = [&]() -> Task<int> {
        HttpRequest r;
        r.url = server.base() + "/x";
        HttpResponse reply = co_await HttpClient::Default().send(r);
        // Read directly after the co_await, so it captures the phase in which the continuation
        // itself is running.
        phaseInTask = Engine::current()->framePhase();
        co_return reply.status;
    };
    auto routine = [&]() -> Routine {
        int status = co_await task();
        phaseInRoutine = Engine::current()->framePhase();
        EXPECT_EQ(status, 200);
    };
    host->StartCoroutine(routine());
    // The routine resumes after the task it awaits, so once its phase is set the task's phase has
    // been set as well.
    ASSERT_TRUE(testnet::stepUntil(engine, [&] { return phaseInRoutine != FramePhase::None; }));
    EXPECT_EQ(phaseInTask, FramePhase::Network);
    EXPECT_EQ(phaseInRoutine, FramePhase::Network);
}
