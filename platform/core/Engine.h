#pragma once
// The engine: owns the objects of the loaded scene and the kept ones, and runs the frame.
//
// One frame, in this order:
//  1. a pending scene load (old scene destroyed, new scene built and awakened);
//  2. Start for components that have not started;
//  3. fixed steps while the accumulated scaled time holds a fixedDeltaTime: FixedUpdate on
//     every active component, one physics step, then collision and trigger callbacks;
//  4. network: completed requests resume their awaiting tasks;
//  5. Update, then routines waiting for the next frame, game seconds, real seconds or a
//     condition, then due deferred calls (Invoke);
//  6. LateUpdate;
//  7. render (when a renderer is installed);
//  8. routines waiting for the end of the frame, then pending destructions.
//
// Exactly one engine is current at a time (the last one constructed); the static facades
// (Time, SceneManager, Resources, GameObject::Find, ...) read it. Single-threaded.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FramePhase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine (null when none exists).
    static Engine* current();

    // ---- the frame -------------------------------------------------------------------
    /// Runs one frame in which `realDeltaSeconds` of real time have passed.
    void Frame(double realDeltaSeconds);
    /// Test clock: runs `frames` frames of `dt` real seconds each.
    void step(int frames, double dt = 1.0 / 60.0);
    /// Steps frames of `dt` until `seconds` of game time have passed (at most maxFrames).
    void stepSeconds(double seconds, double dt = 1.0 / 60.0, int maxFrames = 1000000);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    /// Which step of the frame runs now (FramePhase::None outside a frame).
    FramePhase framePhase() const { return phase_; }

    // ---- objects ---------------------------------------------------------------------
    /// Marks an object (game object or component) for destruction at the end of the frame,
    /// or after `delay` seconds of game time.
    void Destroy(Object* obj, double delay = 0);
    /// Destroys at once (OnDisable, OnDestroy, children first). Not for use inside callbacks of
    /// the object itself.
    void DestroyImmediate(Object* obj);
    void DontDestroyOnLoad(GameObject* go);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    /// Every live component, in creation order (null holes for ones destroyed this frame).
    const std::vector<Component*>& components() const { return components_; }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    /// While a build scope is open, new components are awakened only when the outermost scope
    /// closes, so builders can set their settings first.
    void beginBuild();
    void endBuild();

    // ---- scenes ----------------------------------------------------------------------
    void registerScene(const std::string& name, int buildIndex, SceneBuilder builder);
    bool hasScene(const std::string& name) const;
    int sceneCount() const { return static_cast<int>(sceneDefs_.size()); }
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
    /// Loads at once, outside the frame (boot and tests).
    void loadSceneNow(const std::string& name);
    const Scene& activeScene() const { return active_; }
    Event<const Scene&>& sceneLoaded() { return sceneLoaded_; }

    // ---- resources -------------------------------------------------------------------
    void registerPrefab(const std::string& path, std::function<GameObject*(Transform*)> build);
    const Prefab* findPrefab(const std::string& path) const;
    void registerAsset(const std::string& path, std::type_index type, std::shared_ptr<void> asset);
    std::shared_ptr<void> findAsset(const std::string& path, std::type_index type) const;

    // ---- hooks of the other engine services --------------------------------------------
    using Hook = std::function<void()>;
    /// Called in step 4 of every frame.
    int addNetworkPump(Hook pump);
    void removeNetworkPump(int id);
    /// Called once per fixed step after FixedUpdate: step the physics world by dt and deliver
    /// collision and trigger callbacks.
    void setPhysicsStep(std::function<void(float dt)> step) { physicsStep_ = std::move(step); }
    /// Called in step 7 of every frame.
    void setRenderer(Hook render) { renderer_ = std::move(render); }
    bool hasRenderer() const { return static_cast<bool>(renderer_); }

    /// Engine-lifetime service of type T, created on first use (physics world, HTTP client).
    /// Services are destroyed after all objects, in reverse order of creation.
    template <class T>
    T& service();
    template <class T>
    T* findService() const;

    // ---- application -----------------------------------------------------------------
    /// Calls OnApplicationPause(paused) on every active component.
    void SendApplicationPause(bool paused);
    /// Calls OnApplicationQuit on every active component once and marks the engine as quitting.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    RoutineScheduler& routines() { return *routines_; }
    bool hasRoutines() const { return static_cast<bool>(routines_); }

    /// Calls `fn`, logging and dropping any exception (no exception leaves the frame loop).
    static void Guard(const char* where, const std::function<void()>& fn);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct SceneDef {
        std::string name;
        int buildIndex;
        SceneBuilder builder;
    };
    struct PendingLoad {
        const SceneDef* def = nullptr;
        std::shared_ptr<AsyncOperation> op;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double due;
    };
    struct ServiceEntry {
        std::type_index type;
        std::shared_ptr<void> instance;
    };

    GameObject* createObject(const std::string& name, Transform* parent);
    void registerComponent(Component* c);
    void activateComponent(Component* c);  // awake if needed, then OnEnable if active
    void refreshActive(GameObject* go);    // recompute activeInHierarchy of a subtree
    void setComponentEnabled(Component* c, bool on);
    void destroyNow(GameObject* go);
    void destroyComponentNow(Component* c);
    void flushDestroyQueue();
    void compactComponents();
    void rebuildFrameLists();
    void forgetInFrameLists(Component* c);
    void performLoad(const SceneDef& def);
    const SceneDef* findScene(const std::string& name) const;
    const SceneDef* findScene(int buildIndex) const;
    void runStarts();
    void runFixedSteps();
    void runScenePhase();

    TimeState time_;
    FramePhase phase_ = FramePhase::None;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> pendingAwake_;
    std::vector<Ref<Object>> destroyQueue_;  // weak: a scene load may free a queued object first
    std::vector<DelayedDestroy> delayedDestroy_;
    bool componentsDirty_ = false;
    // Components called by the fixed-step, update and late-update passes: active, started and
    // having the callback. Rebuilt before a pass whenever any of that changed.
    std::vector<Component*> fixedList_, updateList_, lateList_;
    bool frameListsDirty_ = true;
    int buildDepth_ = 0;

    std::vector<SceneDef> sceneDefs_;
    Scene active_;
    int nextSceneHandle_ = 1;
    PendingLoad pending_;
    Event<const Scene&> sceneLoaded_;

    std::unordered_map<std::string, Prefab> prefabs_;
    std::unordered_map<std::string, std::vector<ServiceEntry>> assets_;

    std::vector<std::pair<int, Hook>> networkPumps_;
    int nextPumpId_ = 1;
    std::function<void(float)> physicsStep_;
    Hook renderer_;
    std::vector<ServiceEntry> services_;

    std::unique_ptr<RoutineScheduler> routines_;
    bool quitRequested_ = false;
    bool shuttingDown_ = false;
};

/// RAII build scope on the current engine.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// Free functions on the current engine.
void Destroy(Object* obj, double delay = 0);
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(GameObject* go);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::current()->FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::current()->FindObjectsOfType<T>(includeInactive);
}

// ---- template definitions ----------------------------------------------------------------

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (Component* c : components_) {
        if (!c) continue;
        if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : components_) {
        if (!c) continue;
        if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

template <class T>
T& Engine::service() {
    if (T* existing = findService<T>()) return *existing;
    auto inst = std::make_shared<T>();
    T& ref = *inst;
    services_.push_back({std::type_index(typeid(T)), std::static_pointer_cast<void>(inst)});
    return ref;
}

template <class T>
T* Engine::findService() const {
    for (const auto& s : services_)
        if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.instance.get());
    return nullptr;
}

}  // namespace engine
