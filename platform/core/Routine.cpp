/*
 * Connects a suspending coroutine to the scheduler's record of it. Each wait stores in the shared
 * RoutineState which frame to resume and what it waits for, and the scheduler resumes that frame
 * later. Nested routines share the state of the outermost one, and only the outermost one reports
 * its end there.
 */
#include "platform/core/Routine.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/RoutineScheduler.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // An error is not logged here: the parent's await_resume() rethrows it, and the parent may
    // catch it.
    if (p.parent) return p.parent;  // nested: continue the awaiting routine
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            Log::Exception(e, "routine");
        } catch (...) {
            Log::Error("routine: unknown exception");
        }
    }
    if (p.root) {
        // The frame is not destroyed here; resume() sees the flag once control is back in the
        // scheduler and calls finish().
        p.root->done = true;
        p.root->kind = detail::WaitKind::None;
    }
    return std::noop_coroutine();
}

std::function<void()> Routine::promise_type::makeResumer(std::coroutine_handle<> h) {
    detail::RoutineState* s = root;
    if (!s) return [h] { h.resume(); };
    s->current = h;
    s->kind = detail::WaitKind::External;
    RoutineScheduler* sched = s->scheduler;
    // The id is captured, not the state pointer, because the state may be freed before the
    // callback runs.
    const uint64_t id = s->id;
    return [sched, id] {
        // The scheduler belongs to an engine; only resume while that engine is alive.
        if (Engine* e = Engine::current(); e && e->hasRoutines() && &e->routines() == sched)
            sched->resumeExternal(id);
    };
}

namespace detail {
void RoutineWait::suspendOn(std::coroutine_handle<Routine::promise_type> h, WaitKind kind, double until) {
    RoutineState& s = *h.promise().root;
    s.current = h;
    s.kind = kind;
    s.until = until;
    Engine* e = Engine::current();
    s.frame = e ? e->time().frameCount : 0;
}
}  // namespace detail

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    Engine* e = Engine::current();
    // At game time 10, a wait of 2.5 seconds ends at 12.5.
    suspendOn(h, detail::WaitKind::GameSeconds, (e ? e->time().time : 0) + seconds);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    Engine* e = Engine::current();
    suspendOn(h, detail::WaitKind::RealSeconds, (e ? e->time().realtimeSinceStartup : 0) + seconds);
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    detail::RoutineState& s = *h.promise().root;
    s.current = h;
    s.kind = detail::WaitKind::Condition;
    s.condition = predicate;
    Engine* e = Engine::current();
    // await_ready() has already tested the predicate in this frame, so runFrameWaits() tests it
    // from the next one on.
    s.frame = e ? e->time().frameCount : 0;
}

}  // namespace engine
