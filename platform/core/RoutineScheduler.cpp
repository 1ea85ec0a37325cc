/*
 * Owns the state of each started routine and deferred call, and resumes or runs them when the
 * engine makes its per-frame passes or an external callback arrives. resume() runs one segment of
 * a routine up to its next suspension; finish() destroys the frame, or only marks the routine when
 * it is running. Ended states stay in the vector until compact() frees them, which happens only
 * when depth_ is zero. Owners also hold intrusive lists of their routines and calls, which must be
 * unlinked before the owner goes away.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace engine {

using detail::RoutineState;
using detail::WaitKind;

RoutineScheduler::~RoutineScheduler() {
    // Destroying the outermost frame is enough: a nested routine's Routine object lives in the
    // frame that awaits it and destroys its own frame.
    for (auto& s : states_)
        if (s->top) s->top.destroy();
}

Coroutine RoutineScheduler::start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    auto h = routine.release();
    auto state = std::make_unique<RoutineState>();
    state->id = nextId_++;
    state->owner = owner;
    state->top = h;
    state->current = h;
    state->scheduler = this;
    // Must be set before the first resume, because the waits write through root without checking
    // it.
    h.promise().root = state.get();
    RoutineState* s = state.get();
    // Growing the vector moves only the owning pointers, so s and the promise's root stay valid.
    states_.push_back(std::move(state));
    link(s);
    const uint64_t id = s->id;
    resume(s);  // the first segment runs at once
    // The routine may have ended (or been stopped) in its first segment.
    for (const auto& st : states_)
        if (st->id == id) return st->done || st->stopRequested ? Coroutine{} : Coroutine{id};
    return {};
}

void RoutineScheduler::resume(RoutineState* s) {
    if (s->done || s->stopRequested || s->running) return;
    s->running = true;
    s->kind = WaitKind::External;  // unless the routine suspends on one of ours again
    s->condition = nullptr;
    // While depth_ is above zero compact() does nothing, so a routine that stops itself or others
    // does not free states still in use further up the call stack.
    ++depth_;
    s->current.resume();
    --depth_;
    s->running = false;
    if (s->done || s->stopRequested) finish(s);
}

void RoutineScheduler::finish(RoutineState* s) {
    if (s->running) {
        s->stopRequested = true;  // destroyed once it suspends
        return;
    }
    if (s->top) {
        // The handle is cleared before destroy(), so a destructor in the frame that leads back
        // here does not destroy it twice.
        auto top = s->top;
        s->top = {};
        s->current = {};
        top.destroy();
    }
    s->done = true;
    dirty_ = true;
    unlink(s);
}

void RoutineScheduler::link(RoutineState* s) {
    Component* owner = s->owner;
    if (!owner || s->linked) return;
    s->prevOfOwner = nullptr;
    s->nextOfOwner = owner->routines_;
    if (owner->routines_) owner->routines_->prevOfOwner = s;
    owner->routines_ = s;
    s->linked = true;
}

void RoutineScheduler::unlink(RoutineState* s) {
    if (!s->linked) return;
    if (s->prevOfOwner)
        s->prevOfOwner->nextOfOwner = s->nextOfOwner;
    else
        s->owner->routines_ = s->nextOfOwner;
    if (s->nextOfOwner) s->nextOfOwner->prevOfOwner = s->prevOfOwner;
    s->nextOfOwner = s->prevOfOwner = nullptr;
    s->linked = false;
}

void RoutineScheduler::stop(Coroutine handle) {
    if (!handle) return;
    for (auto& s : states_)
        if (s->id == handle.id && !s->done) {
            finish(s.get());
            break;
        }
    if (depth_ == 0) compact();
}

void RoutineScheduler::stopAllOf(const Component* owner) {
    if (!owner || !owner->routines_) return;
    // finish() unlinks a routine that is not running; a running one stays listed until it
    // suspends, so the walk follows the links saved before each call.
    for (RoutineState* s = owner->routines_; s;) {
        RoutineState* next = s->nextOfOwner;
        if (!s->done) finish(s);
        s = next;
    }
    if (depth_ == 0) compact();
}

void RoutineScheduler::resumeExternal(uint64_t id) {
    for (size_t i = 0; i < states_.size(); ++i) {
        RoutineState* s = states_[i].get();
        if (s->id == id) {
            // A callback that arrives after the routine has gone on to one of the engine's own
            // waits is ignored.
            if (s->kind == WaitKind::External) resume(s);
            break;
        }
    }
    if (depth_ == 0) compact();
}

size_t RoutineScheduler::running() const {
    size_t n = 0;
    // Counts routines that have not ended, whether waiting or in the middle of a segment.
    for (const auto& s : states_) n += s->done ? 0 : 1;
    return n;
}

void RoutineScheduler::runFrameWaits(double gameTime, double realTime, int64_t frame) {
    ++depth_;
    // The count is fixed up front and states are reached by index, since a resumed routine may
    // start others and grow the vector; those are not visited in this pass.
    const size_t n = states_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = states_[i].get();
        // A wait begun in frame 7 is first looked at in frame 8, even WaitForSeconds{0}.
        if (s->done || s->running || s->frame >= frame) continue;
        bool ready = false;
        switch (s->kind) {
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::GameSeconds:
                ready = gameTime >= s->until;
                break;
            case WaitKind::RealSeconds:
                ready = realTime >= s->until;
                break;
            case WaitKind::Condition: {
                try {
                    ready = s->condition && s->condition();
                } catch (const std::exception& e) {
                    Log::Exception(e, "routine condition");
                    // ready is still false here, so the routine ends without running again.
                    finish(s);
                }
                break;
            }
            default:
                break;
        }
        if (ready) resume(s);
    }
    // Deferred calls whose time has come (calls added by these calls wait for a later pass).
    const size_t m = deferred_.size();
    for (size_t i = 0; i < m; ++i) {
        detail::DeferredCall& d = *deferred_[i];
        if (d.cancelled || d.due > gameTime) continue;
        std::function<void()> fn = d.fn;  // the call may add or cancel calls
        // The next time is counted from the old one, so lateness does not add up: due 10 with
        // repeat 2, run at 10.3, gives 12. A pass runs a call at most once, so if it comes at 15
        // the call runs once and catches up in later passes.
        if (d.repeat > 0)
            d.due += d.repeat;
        else
            cancelDeferred(d);
        // A one-off call is already off its owner's list here, so it no longer counts for
        // isInvoking() and may schedule itself again under the same name.
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Exception(e, "deferred call");
        }
    }
    // Cancelling only sets a flag, so indexes stay put during the pass; the calls are freed here.
    std::erase_if(deferred_, [](const std::unique_ptr<detail::DeferredCall>& d) { return d->cancelled; });
    --depth_;
    compact();
}

void RoutineScheduler::runEndOfFrame(int64_t frame) {
    ++depth_;
    const size_t n = states_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = states_[i].get();
        if (s->done || s->running || s->kind != WaitKind::EndOfFrame) continue;
        // Unlike in runFrameWaits(), a wait begun in this same frame is due. A routine that awaits
        // EndOfFrame again when resumed is already behind the index, so it waits for the next
        // pass.
        if (s->frame > frame) continue;
        resume(s);
    }
    --depth_;
    compact();
}

void RoutineScheduler::compact() {
    if (!dirty_ || depth_ > 0) return;
    states_.erase(
        std::remove_if(states_.begin(), states_.end(),
                       [](const std::unique_ptr<RoutineState>& s) { return s->done && !s->running; }),
        states_.end());
    dirty_ = false;
}

void RoutineScheduler::invoke(Component* owner, const std::string& name, std::function<void()> fn, double due,
                              double repeat) {
    auto d = std::make_unique<detail::DeferredCall>();
    d->id = nextDeferredId_++;
    d->owner = owner;
    d->name = name;
    d->fn = std::move(fn);
    d->due = due;
    d->repeat = repeat;
    // The owner's list holds only calls not yet cancelled, which is why isInvoking() need not
    // check the flag. A call without an owner is in no list and can't be cancelled through one.
    if (owner) {
        d->nextOfOwner = owner->invokes_;
        if (owner->invokes_) owner->invokes_->prevOfOwner = d.get();
        owner->invokes_ = d.get();
    }
    deferred_.push_back(std::move(d));
}

void RoutineScheduler::cancelDeferred(detail::DeferredCall& d) {
    if (d.cancelled) return;
    d.cancelled = true;
    if (!d.owner) return;
    if (d.prevOfOwner)
        d.prevOfOwner->nextOfOwner = d.nextOfOwner;
    else
        d.owner->invokes_ = d.nextOfOwner;
    if (d.nextOfOwner) d.nextOfOwner->prevOfOwner = d.prevOfOwner;
    d.nextOfOwner = d.prevOfOwner = nullptr;
}

void RoutineScheduler::cancelInvoke(const Component* owner) {
    if (!owner) return;
    while (detail::DeferredCall* d = owner->invokes_) cancelDeferred(*d);
}

void RoutineScheduler::cancelInvoke(const Component* owner, const std::string& name) {
    if (!owner) return;
    for (detail::DeferredCall* d = owner->invokes_; d;) {
        // Saved first, because cancelDeferred() clears the links.
        detail::DeferredCall* next = d->nextOfOwner;
        if (d->name == name) cancelDeferred(*d);
        d = next;
    }
}

bool RoutineScheduler::isInvoking(const Component* owner, const std::string& name) const {
    if (!owner) return false;
    for (const detail::DeferredCall* d = owner->invokes_; d; d = d->nextOfOwner)
        if (d->name == name) return true;
    return false;
}

bool RoutineScheduler::isInvoking(const Component* owner) const {
    return owner && owner->invokes_ != nullptr;
}

void RoutineScheduler::cancelAllOwnedBy(const Component* owner) {
    stopAllOf(owner);
    cancelInvoke(owner);
    // A routine still running (it is being destroyed once it suspends) leaves its owner's list
    // now: the owner may be gone by then.
    if (!owner) return;
    while (RoutineState* s = owner->routines_) {
        unlink(s);
        // unlink() has cleared linked, so the later finish() will not touch the owner's list.
        s->owner = nullptr;
    }
}

}  // namespace engine
