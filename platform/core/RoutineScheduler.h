#pragma once
// Runs the routines and deferred calls of one engine (see Routine.h for the contract).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Routine.h"

namespace engine {

class Component;
class GameObject;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    Coroutine start(Component* owner, Routine routine);
    void stop(Coroutine handle);
    void stopAllOf(const Component* owner);
    /// Resumes the routine with this id if it still lives and waits on an outside awaitable.
    void resumeExternal(uint64_t id);
    size_t running() const;

    /// In the Update step, after Update: routines waiting for the next frame, seconds or a
    /// condition; then deferred calls.
    void runFrameWaits(double gameTime, double realTime, int64_t frame);
    /// In the EndOfFrame step: routines waiting for the end of the frame.
    void runEndOfFrame(int64_t frame);

    // Deferred calls.
    void invoke(Component* owner, const std::string& name, std::function<void()> fn, double due,
                double repeat);
    void cancelInvoke(const Component* owner);
    void cancelInvoke(const Component* owner, const std::string& name);
    bool isInvoking(const Component* owner, const std::string& name) const;
    bool isInvoking(const Component* owner) const;
    void cancelAllOwnedBy(const Component* owner);  // routines and deferred calls

private:
    void resume(detail::RoutineState* s);
    void finish(detail::RoutineState* s);
    void compact();
    void link(detail::RoutineState* s);
    void unlink(detail::RoutineState* s);
    void cancelDeferred(detail::DeferredCall& d);

    std::vector<std::unique_ptr<detail::RoutineState>> states_;
    std::vector<std::unique_ptr<detail::DeferredCall>> deferred_;
    uint64_t nextId_ = 1;
    uint64_t nextDeferredId_ = 1;
    bool dirty_ = false;
    int depth_ = 0;  // nesting of resume passes (compaction waits for the outermost)
};

}  // namespace engine
