#pragma once
// Task<T>: a coroutine type for work that finishes later (network requests and what is built on
// them), and TaskCompletionSource<T>, the leaf that completes a task from outside a coroutine.
//
// Contract (one game thread, no locks):
// - A Task coroutine starts at once, runs synchronously until its first suspension, and keeps its
//   result or exception in shared state that every copy of the Task sees.
// - `co_await task` works in routines (the routine is resumed through its scheduler, so a routine
//   that died meanwhile is never resumed), in other Tasks and in any other coroutine. The awaiter
//   gets the result, or the exception thrown inside the task is rethrown to it.
// - Continuations run synchronously at the moment the task completes: for network work that is
//   inside the HTTP client's pump, i.e. in the frame's Network step (FramePhase::Network).
// - A task nobody awaits may be dropped: its failure is forgotten, never terminates the program
//   and never reaches the frame loop.
// - When a completion source (or a suspended Task coroutine) is destroyed without completing, the
//   Task coroutines waiting on it are destroyed without being resumed (their locals are released);
//   routines and other coroutines waiting on it are simply never resumed. This is what happens to
//   requests still in flight when the engine shuts down.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Log.h"

namespace engine {

template <class T = void>
class Task;
template <class T = void>
class TaskCompletionSource;

namespace detail {

/// Something waiting for a task: a Task coroutine (owned by nobody else while it waits, so it is
/// destroyed when the awaited work is abandoned), or a callable that resumes another coroutine.
struct TaskContinuation {
    std::coroutine_handle<> taskFrame;  // a suspended Task coroutine
    std::function<void()> resume;       // routines (through makeResumer) and foreign coroutines

    void run() const {
        if (taskFrame) {
            taskFrame.resume();  // a Task coroutine keeps its own exceptions
            return;
        }
        try {
            resume();
        } catch (const std::exception& e) {
            Log::Exception(e, "task continuation");
        } catch (...) {
            Log::Error("task continuation: unknown exception");
        }
    }
    void abandon() const {
        if (taskFrame) taskFrame.destroy();
    }
};

/// The part of a task's shared state that does not depend on T.
class TaskStateBase {
public:
    virtual ~TaskStateBase() = default;
    bool ready() const { return ready_; }
    bool failed() const { return ready_ && static_cast<bool>(error_); }
    const std::exception_ptr& error() const { return error_; }

    void addContinuation(TaskContinuation c) { continuations_.push_back(std::move(c)); }

    /// Marks the state complete (the value or error is already stored) and runs the waiters.
    void finish() {
        ready_ = true;
        runWaiters();
    }
    void markReady() { ready_ = true; }
    void setError(std::exception_ptr e) { error_ = std::move(e); }
    void runWaiters() {
        auto waiters = std::move(continuations_);
        continuations_.clear();
        for (auto& w : waiters) w.run();
    }
    void fail(std::exception_ptr e) {
        error_ = std::move(e);
        finish();
    }
    /// The producer is gone without completing: nobody will ever resume the waiters.
    void abandon() {
        auto waiters = std::move(continuations_);
        continuations_.clear();
        for (auto& w : waiters) w.abandon();
    }
    void rethrowIfFailed() const {
        if (error_) std::rethrow_exception(error_);
    }

private:
    bool ready_ = false;
    std::exception_ptr error_;
    std::vector<TaskContinuation> continuations_;
};

template <class T>
class TaskState : public TaskStateBase {
public:
    template <class U>
    void setValue(U&& v) {
        value_.emplace(std::forward<U>(v));
    }
    const T& value() const {
        rethrowIfFailed();
        return *value_;
    }
    T& value() {
        rethrowIfFailed();
        return *value_;
    }

private:
    std::optional<T> value_;
};

template <>
class TaskState<void> : public TaskStateBase {
public:
    void value() const { rethrowIfFailed(); }
};

struct TaskPromiseTag {};

template <class P>
TaskContinuation makeContinuation(std::coroutine_handle<P> h) {
    TaskContinuation c;
    if constexpr (std::is_base_of_v<TaskPromiseTag, P>) {
        c.taskFrame = h;
    } else if constexpr (requires { h.promise().makeResumer(h); }) {
        c.resume = h.promise().makeResumer(h);
    } else {
        c.resume = [h] { h.resume(); };
    }
    return c;
}

template <class T>
struct TaskPromiseBase : TaskPromiseTag {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    TaskPromiseBase() = default;
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;
    ~TaskPromiseBase() {
        // Destroyed while suspended (its awaited work was abandoned): pass that on.
        if (!state->ready()) state->abandon();
    }

    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            // The frame goes first; the waiters then run with only the shared state alive.
            std::shared_ptr<TaskState<T>> st = h.promise().state;
            st->markReady();
            h.destroy();
            st->runWaiters();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { state->setError(std::current_exception()); }
};

}  // namespace detail

/// Shared awaiter of Task and TaskCompletionSource results.
template <class T>
class TaskAwaiter {
public:
    explicit TaskAwaiter(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}
    bool await_ready() const noexcept { return state_->ready(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        state_->addContinuation(detail::makeContinuation(h));
    }
    decltype(auto) await_resume() {
        if constexpr (std::is_void_v<T>)
            state_->value();
        else
            return T(state_->value());
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::TaskPromiseBase<T> {
        Task get_return_object() { return Task(this->state); }
        template <class U = T>
        void return_value(U&& v) {
            this->state->setValue(std::forward<U>(v));
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}

    bool valid() const { return static_cast<bool>(state_); }
    /// Completed, with a value or a failure.
    bool ready() const { return state_ && state_->ready(); }
    bool failed() const { return state_ && state_->failed(); }
    std::exception_ptr exception() const { return state_ ? state_->error() : nullptr; }
    /// The result of a completed task; rethrows its failure.
    const T& result() const { return state_->value(); }

    TaskAwaiter<T> operator co_await() const { return TaskAwaiter<T>(state_); }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <>
class [[nodiscard]] Task<void> {
public:
    struct promise_type : detail::TaskPromiseBase<void> {
        Task get_return_object() { return Task(this->state); }
        void return_void() {}
    };

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<void>> s) : state_(std::move(s)) {}

    bool valid() const { return static_cast<bool>(state_); }
    bool ready() const { return state_ && state_->ready(); }
    bool failed() const { return state_ && state_->failed(); }
    std::exception_ptr exception() const { return state_ ? state_->error() : nullptr; }
    void result() const { state_->value(); }

    TaskAwaiter<void> operator co_await() const { return TaskAwaiter<void>(state_); }

private:
    std::shared_ptr<detail::TaskState<void>> state_;
};

/// Completes a Task from ordinary code (the HTTP client's pump). Move-only; completing twice is
/// ignored. Destroying it without completing abandons the waiters (see the contract above).
template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) {}
    TaskCompletionSource(TaskCompletionSource&& o) noexcept : state_(std::exchange(o.state_, nullptr)) {}
    TaskCompletionSource& operator=(TaskCompletionSource&& o) noexcept {
        if (this != &o) {
            release();
            state_ = std::exchange(o.state_, nullptr);
        }
        return *this;
    }
    TaskCompletionSource(const TaskCompletionSource&) = delete;
    TaskCompletionSource& operator=(const TaskCompletionSource&) = delete;
    ~TaskCompletionSource() { release(); }

    Task<T> task() const { return Task<T>(state_); }
    bool completed() const { return !state_ || state_->ready(); }

    template <class U = T>
    requires(!std::is_void_v<T>) void SetResult(U&& v) {
        if (completed()) return;
        state_->setValue(std::forward<U>(v));
        auto keep = state_;
        keep->finish();
    }
    void SetResult() requires std::is_void_v<T> {
        if (completed()) return;
        auto keep = state_;
        keep->finish();
    }
    void SetException(std::exception_ptr e) {
        if (completed()) return;
        auto keep = state_;
        keep->fail(std::move(e));
    }

private:
    void release() {
        if (state_ && !state_->ready()) state_->abandon();
        state_.reset();
    }
    std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace engine
