#pragma once
// The engine: owns the objects of the loaded scene and the kept ones, and runs the frame.
//
// One frame, in this order (FramePhase names each step):
//  1. SceneLoad: a pending scene load (old scene destroyed, new scene built and awakened);
//  2. Start for components that have not started;
//  3. FixedStep, while the accumulated scaled time holds a fixedDeltaTime: FixedUpdate on
//     every active component, one physics step, then collision and trigger callbacks;
//  4. Network: completed requests resume their awaiting tasks;
//  5. Update, then routines waiting for the next frame, game seconds, real seconds or a
//     condition, then due deferred calls (Invoke);
//  6. LateUpdate;
//  7. UILayout: the interface lays out every canvas (after all game code of the frame);
//  8. Render (when a renderer is installed), drawing the layout of the UILayout step;
//  9. EndOfFrame: routines waiting for the end of the frame, then pending destructions.
// Within the Start, FixedStep, Update and LateUpdate steps components run by execution order,
// then creation order (see Component.h).
//
// Exactly one engine is current at a time (the last one constructed); the static facades
// (Time, SceneManager, Resources, GameObject::Find, ...) read it. Single-threaded.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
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
    /// Runs one frame in which `realDeltaSeconds` of real time have passed. Outside the frame
    /// only: a call from inside a frame is logged and refused.
    void Frame(double realDeltaSeconds);
    /// Test clock: runs `frames` frames of `dt` real seconds each (outside the frame only).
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
    /// Destroys at once (OnDisable, OnDestroy, children first). Not inside a callback of the
    /// object itself or of one below it (logged and refused: use Destroy).
    void DestroyImmediate(Object* obj);
    void DontDestroyOnLoad(GameObject* go);
    /// Every live object, in no particular order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    /// The objects without a parent that the next scene load destroys, and the ones it keeps
    /// (DontDestroyOnLoad), each in no particular order.
    const std::vector<GameObject*>& sceneRoots() const { return sceneRoots_; }
    const std::vector<GameObject*>& keptRoots() const { return keptRoots_; }
    /// Every live component, in creation order (null holes for ones destroyed this frame).
    const std::vector<Component*>& components() const { return components_; }
    /// The first / every live component that is a T, in creation order (active objects only
    /// unless asked). The components of each asked type are remembered until a component is
    /// added or destroyed anywhere.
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
    /// Loads at once, outside the frame (boot and tests). Inside a frame the call is logged and
    /// refused: use loadScene, which loads at the start of the next frame.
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
    /// Called in the Network step of every frame.
    int addNetworkPump(Hook pump);
    void removeNetworkPump(int id);
    /// Called once per fixed step after FixedUpdate: step the physics world by dt and deliver
    /// collision and trigger callbacks.
    void setPhysicsStep(std::function<void(float dt)> step) { physicsStep_ = std::move(step); }
    /// Called in the UILayout step of every frame (the interface installs it).
    void setLayoutStep(Hook layout) { layoutStep_ = std::move(layout); }
    bool hasLayoutStep() const { return static_cast<bool>(layoutStep_); }
    /// Called in the Render step of every frame.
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

    /// Marks a callback of `component` as running for the scope's lifetime (the engine calls its
    /// own callbacks inside one; other services that call component callbacks, such as the
    /// physics world's touch callbacks, open one too). Scopes nest.
    class CallbackScope {
    public:
        CallbackScope(Engine& engine, Component* component)
            : engine_(engine), component_(component), outer_(engine.running_) {
            engine.running_ = this;
        }
        ~CallbackScope() { engine_.running_ = outer_; }
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;
        Component* component() const { return component_; }
        const CallbackScope* outer() const { return outer_; }

    private:
        Engine& engine_;
        Component* component_;
        CallbackScope* outer_;
    };
    /// The innermost running callback (null: none).
    const CallbackScope* runningCallback() const { return running_; }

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
    struct TypedComponent {
        Component* component;
        void* typed;  // the component as the asked type
    };
    struct TypeQuery {
        uint64_t epoch = 0;
        std::vector<TypedComponent> found;
    };
    template <class T>
    const std::vector<TypedComponent>& componentsOfType() const;
    const std::vector<TypedComponent>& componentsOfType(const std::type_info& type,
                                                        void* (*as)(Component*)) const;

    struct ServiceEntry {
        std::type_index type;
        std::shared_ptr<void> instance;
    };

    GameObject* createObject(const std::string& name, Transform* parent);
    void registerComponent(Component* c);
    void activateComponent(Component* c);  // awake if needed, then OnEnable if active
    void refreshActive(GameObject* go);    // recompute activeInHierarchy of a subtree
    void setComponentEnabled(Component* c, bool on);
    void disableComponent(Component* c);  // OnDisable if it was active
    void destroyNow(GameObject* go);
    void destroyComponentNow(Component* c);
    void removeObject(GameObject* go);  // out of the object and root lists, freed
    void rootChanged(GameObject* go);   // the object became a root, or stopped being one
    void addRoot(GameObject* go);
    void removeRoot(GameObject* go);
    void destroyRoots(bool keptToo);  // creation order, children first
    bool insideCallbackOf(const Object* obj) const;
    bool refuseInsideFrame(const char* what) const;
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
    CallbackScope* running_ = nullptr;
    // Objects by slot (GameObject::objectIndex_, swap-remove) and the roots by slot
    // (GameObject::rootIndex_): the ones of the scene and the ones kept across loads.
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> sceneRoots_, keptRoots_;
    // Components in creation order; a destroyed one leaves a null hole (Component::listIndex_)
    // until the list is compacted at the end of the frame.
    std::vector<Component*> components_;
    uint64_t nextCreationSeq_ = 1;
    uint64_t componentEpoch_ = 1;  // moves when a component is added or destroyed
    mutable std::unordered_map<const std::type_info*, TypeQuery> typeQueries_;
    std::vector<Ref<Component>> pendingStart_;  // weak: a pending component may be destroyed
    bool startsReady_ = false;                  // a pending component was enabled since the last pass
    std::vector<Ref<Component>> pendingAwake_;
    std::vector<Ref<Component>> startScratch_;  // storage reused by the start step
    std::vector<Ref<GameObject>> rootScratch_;  // storage reused by scene teardown
    std::vector<GameObject*> rootOrderScratch_;
    std::vector<Ref<Object>> destroyQueue_;  // weak: a scene load may free a queued object first
    std::vector<DelayedDestroy> delayedDestroy_;
    bool componentsDirty_ = false;
    // Components called by the fixed-step, update and late-update passes: active, started and
    // having the callback, by execution order then creation order. Rebuilt before a pass
    // whenever any of that changed.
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
    Hook layoutStep_;
    Hook renderer_;
    std::vector<ServiceEntry> services_;
    std::vector<const std::type_info*> serviceTypes_;  // services_[i]'s type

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
const std::vector<Engine::TypedComponent>& Engine::componentsOfType() const {
    return componentsOfType(typeid(T), [](Component* c) -> void* {
        T* t = dynamic_cast<T*>(c);
        return t ? static_cast<void*>(t) : nullptr;
    });
}

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (const TypedComponent& e : componentsOfType<T>())
        if (includeInactive || e.component->gameObject()->activeInHierarchy())
            return static_cast<T*>(e.typed);
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const TypedComponent& e : componentsOfType<T>())
        if (includeInactive || e.component->gameObject()->activeInHierarchy())
            out.push_back(static_cast<T*>(e.typed));
    return out;
}

template <class T>
T& Engine::service() {
    if (T* existing = findService<T>()) return *existing;
    auto inst = std::make_shared<T>();
    T& ref = *inst;
    services_.push_back({std::type_index(typeid(T)), std::static_pointer_cast<void>(inst)});
    serviceTypes_.push_back(&typeid(T));
    return ref;
}

template <class T>
T* Engine::findService() const {
    // The program is linked as one, so each type has one type_info: comparing their addresses
    // is enough (and saves comparing type names on every miss).
    const std::type_info* key = &typeid(T);
    for (size_t i = 0; i < serviceTypes_.size(); ++i)
        if (serviceTypes_[i] == key) return static_cast<T*>(services_[i].instance.get());
    return nullptr;
}

}  // namespace engine
