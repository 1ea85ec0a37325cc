#pragma once
// Scenes registered by name and build index, loaded whole (the previous scene's objects are
// destroyed, objects kept with DontDestroyOnLoad survive).

#include <coroutine>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Event.h"

namespace engine {

/// A loaded (or registered) scene, by value.
struct Scene {
    std::string name;
    int buildIndex = -1;
    int handle = 0;  // changes with every load
    bool IsValid() const { return handle != 0; }
    bool operator==(const Scene& o) const { return handle == o.handle; }
};

/// Progress of an asynchronous scene load. `progress` goes from 0 to 1 over a few frames;
/// the load itself happens in a later frame's scene step, then isDone turns true.
/// With allowSceneActivation false the load waits at 0.9.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    Event<AsyncOperation&> completed;

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // co_await support (in routines and tasks): resumes after the load.
    struct Awaiter {
        AsyncOperation* op;
        bool await_ready() const { return op->done_; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) {
            if constexpr (requires { h.promise().makeResumer(h); })
                op->waiterResume_ = h.promise().makeResumer(h);
            else
                op->waiterResume_ = [h] { h.resume(); };
        }
        void await_resume() const {}
    };
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    friend class Engine;
    float progress_ = 0;
    bool done_ = false;
    int framesWaited_ = 0;
    std::function<void()> waiterResume_;
};

using SceneBuilder = std::function<void()>;

class SceneManager {
public:
    /// Registers a scene; the builder creates its objects when it loads.
    static void RegisterScene(const std::string& name, int buildIndex, SceneBuilder builder);
    static bool HasScene(const std::string& name);
    static int sceneCountInBuildSettings();
    /// The load happens at the start of the next frame.
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static Scene GetActiveScene();
    /// Raised after a scene has been built and its objects awakened.
    static Event<const Scene&>& sceneLoaded();
};

}  // namespace engine
