#pragma once
// Routines: C++20 coroutines started on a component with `StartCoroutine(routine())`.
//
// Contract:
// - A routine runs synchronously inside StartCoroutine until its first suspension.
// - `co_await NextFrame{}` resumes in a later frame, after Update.
// - `co_await WaitForSeconds{s}` resumes after s seconds of game time (scaled; stands still
//   while the time scale is 0); `WaitForSecondsRealtime{s}` after s seconds of real time.
// - `co_await WaitUntil{pred}` resumes in the first frame, after Update, where pred() is true.
// - `co_await EndOfFrame{}` resumes at the end of the frame, after LateUpdate and rendering.
// - `co_await otherRoutine()` runs the nested routine to its end, then continues.
// - Any other awaitable (a network `Task<T>`) resumes the routine when it completes, on the
//   game thread in the frame's network step.
// - A routine dies (its frame is destroyed, no further code runs) when StopCoroutine or
//   StopAllCoroutines is called on it, or when its component's object is deactivated or
//   destroyed. Disabling the component alone does not stop it.
// - An exception escaping a routine is logged and ends that routine only.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace engine {

class Component;
class RoutineScheduler;

namespace detail {
enum class WaitKind : uint8_t { None, NextFrame, GameSeconds, RealSeconds, Condition, EndOfFrame, External };

struct RoutineState {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::coroutine_handle<> top;      // the routine passed to StartCoroutine (owns nested frames)
    std::coroutine_handle<> current;  // innermost suspended frame, resumed next
    WaitKind kind = WaitKind::None;
    double until = 0;   // game or real time at which a timed wait ends
    int64_t frame = 0;  // frame in which the wait began
    std::function<bool()> condition;
    bool running = false;
    bool stopRequested = false;
    bool done = false;
    RoutineScheduler* scheduler = nullptr;
    // The owner's routines form a list, so ending all of them visits only theirs.
    RoutineState* nextOfOwner = nullptr;
    RoutineState* prevOfOwner = nullptr;
    bool linked = false;
};

/// A deferred call (Invoke), listed with its owner's other calls like routines.
struct DeferredCall {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::string name;
    std::function<void()> fn;
    double due = 0;
    double repeat = 0;  // <= 0: once
    bool cancelled = false;
    DeferredCall* nextOfOwner = nullptr;
    DeferredCall* prevOfOwner = nullptr;
};
}  // namespace detail

/// Return type of a routine function: `Routine countdown() { co_await WaitForSeconds{1}; }`.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::RoutineState* root = nullptr;
        std::coroutine_handle<> parent;  // set when awaited by another routine
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        /// For awaitables outside the engine (network tasks): records `h` as the frame to resume
        /// and returns a callable that resumes the routine through its scheduler (a no-op once
        /// the routine has died).
        std::function<void()> makeResumer(std::coroutine_handle<> h);
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

    // Awaiting a routine from another routine runs it as a nested step.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
        handle_.promise().root = parent.promise().root;
        handle_.promise().parent = parent;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

/// Handle of a started routine, for StopCoroutine. Empty when the routine ended at once.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Coroutine&) const = default;
};

namespace detail {
/// Shared body of the engine's own awaitables.
struct RoutineWait {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}

protected:
    static RoutineState& stateOf(std::coroutine_handle<Routine::promise_type> h) { return *h.promise().root; }
    static void suspendOn(std::coroutine_handle<Routine::promise_type> h, WaitKind kind, double until = 0);
};
}  // namespace detail

/// Resume in a later frame, after Update.
struct NextFrame : detail::RoutineWait {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        suspendOn(h, detail::WaitKind::NextFrame);
    }
};
/// Resume after `seconds` of game time.
struct WaitForSeconds : detail::RoutineWait {
    double seconds = 0;
    explicit WaitForSeconds(double s) : seconds(s) {}
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
/// Resume after `seconds` of real time.
struct WaitForSecondsRealtime : detail::RoutineWait {
    double seconds = 0;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
/// Resume once the predicate holds (checked once per frame after Update; at once if it holds now).
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
/// Resume at the end of the current frame.
struct EndOfFrame : detail::RoutineWait {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        suspendOn(h, detail::WaitKind::EndOfFrame);
    }
};

}  // namespace engine
