/*
 * Runs the game: it owns objects, scenes and assets and drives them from Frame, one phase after
 * another. A component enters through registerComponent, is awakened at once or when the outermost
 * build scope closes, waits for the start step and then appears in the lists the passes walk.
 * Destroy only queues; the removal comes at the end of the frame, while scene loads and
 * DestroyImmediate remove at once. Removed components leave null slots behind, so running loops
 * keep their place until the list is compacted. Callbacks run behind guards that log exceptions,
 * so the frame goes on.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/RoutineScheduler.h"

namespace engine {

namespace {
// Set by the constructor, by Frame and by the destructor, so with several engines the one built or
// stepped last answers the free functions.
Engine* g_current = nullptr;
// Scene handle that marks a root as kept across scene loads; addRoot and removeRoot choose the
// root list by it.
constexpr int kKeptScene = -1;
constexpr int kAsyncLoadFrames = 3;  // frames an asynchronous load reports progress before it loads
}  // namespace

Engine* Engine::current() {
    return g_current;
}

Engine::Engine() : routines_(std::make_unique<RoutineScheduler>()) {
    g_current = this;
    // An unnamed scene with handle 0 is active until the first load, so objects can be created
    // before any scene is loaded.
    active_ = Scene{"", -1, 0};
}

Engine::~Engine() {
    // Callbacks run during the teardown may use the free functions, which must reach this engine
    // even if another one became current since.
    g_current = this;
    shuttingDown_ = true;
    // Destroy every root (kept ones too), children first, with their callbacks.
    while (!sceneRoots_.empty() || !keptRoots_.empty()) destroyRoots(true);
    // Services (physics world, HTTP client) go before the routine scheduler: failing their
    // pending work may still resume routines, which then find their owners gone.
    while (!services_.empty()) {
        // The list is emptied from its end, so a service is let go while those registered before
        // it are still there to be used.
        std::shared_ptr<void> last = std::move(services_.back().instance);
        services_.pop_back();
        serviceTypes_.pop_back();
        last.reset();  // its destructor no longer finds itself
    }
    routines_.reset();
    if (g_current == this) g_current = nullptr;
}

// The do/while(0) wrapper makes the macro a single statement, so it can follow an unbraced if, as
// in runFixedSteps. Whatever the call throws, the statements after the macro still run.
#define ENGINE_GUARDED(where, call)                                 \
    do {                                                            \
        try {                                                       \
            call;                                                   \
        } catch (const std::exception& e_) {                        \
            Log::Exception(e_, where);                              \
        } catch (...) {                                             \
            Log::Error(std::string(where) + ": unknown exception"); \
        }                                                           \
    } while (0)

// A callback of component `c`, inside a callback scope, its exception logged and dropped.
#define ENGINE_CALLBACK(c, where, call)   \
    do {                                  \
        CallbackScope scope_(*this, (c)); \
        ENGINE_GUARDED(where, (c)->call); \
    } while (0)

void Engine::Guard(const char* where, const std::function<void()>& fn) {
    ENGINE_GUARDED(where, fn());
}

// Calls `call` on every component of a frame list (built from the active, started components
// that have the callback) while it is still active. An exception is logged and the pass goes on
// with the next component; the try block sits outside the loop so the common path is a plain
// loop of virtual calls.
template <class Call>
static void forEachListed(Engine& engine, const std::vector<Component*>& list, const char* where, Call call) {
    const size_t n = list.size();
    // The index lives outside the try block so that a catch can step past the component that
    // threw: in [A, B, C] with a throw from B, i is 1, becomes 2, and the loop resumes at C. The
    // length holds for the whole pass because the lists are rebuilt only before a pass.
    size_t i = 0;
    while (i < n) {
        try {
            for (; i < n; ++i) {
                Component* c = list[i];
                // A slot is null when its component was destroyed during this pass; one disabled
                // by an earlier callback is still listed and is skipped by its flag.
                if (!c || !c->isActiveAndEnabled()) continue;
                Engine::CallbackScope scope(engine, c);
                call(c);
            }
        } catch (const std::exception& e) {
            Log::Exception(e, where);
            ++i;
        } catch (...) {
            Log::Error(std::string(where) + ": unknown exception");
            ++i;
        }
    }
}

namespace {
bool runsBefore(const Component* a, const Component* b) {
    return a->executionOrder() < b->executionOrder();
}
}  // namespace

void Engine::rebuildFrameLists() {
    // Changes only set the dirty flag, and the work is done once before the next pass. A started
    // component enabled in the middle of Update therefore gets no Update in that frame, but can
    // get its LateUpdate.
    if (!frameListsDirty_) return;
    frameListsDirty_ = false;
    fixedList_.clear();
    updateList_.clear();
    lateList_.clear();
    bool ordered = false;  // any order other than the default
    for (Component* c : components_) {
        if (!c || !c->activeAndEnabled_ || !c->started_) continue;
        const unsigned char has = c->frameCallbacks_;
        if (has == 0) continue;
        ordered = ordered || c->executionOrder_ != 0;
        if (has & Component::kHasFixedUpdate) fixedList_.push_back(c);
        if (has & Component::kHasUpdate) updateList_.push_back(c);
        if (has & Component::kHasLateUpdate) lateList_.push_back(c);
    }
    // The lists are in creation order; a stable sort by execution order keeps it for ties.
    if (ordered)
        for (auto* list : {&fixedList_, &updateList_, &lateList_})
            std::stable_sort(list->begin(), list->end(), runsBefore);
}

void Engine::forgetInFrameLists(Component* c) {
    frameListsDirty_ = true;
    // Outside the passes the lists are rebuilt before they are read again.
    if (phase_ != FramePhase::FixedStep && phase_ != FramePhase::Update && phase_ != FramePhase::LateUpdate)
        return;
    // Slots are set to null and not erased, because forEachListed may be walking one of these
    // lists with a fixed length and index.
    for (auto* list : {&fixedList_, &updateList_, &lateList_})
        for (auto& slot : *list)
            if (slot == c) slot = nullptr;
}

// ---- objects --------------------------------------------------------------------------------

GameObject* Engine::createObject(const std::string& name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(name, active_.handle));
    GameObject* raw = go.get();
    // The object remembers its slot so that removeObject finds it without a search; whoever moves
    // an entry of objects_ must update this index.
    raw->objectIndex_ = objects_.size();
    objects_.push_back(std::move(go));
    auto t = std::make_unique<Transform>();
    raw->transform_ = t.get();
    raw->attach(std::move(t), 0, 0);
    addRoot(raw);
    if (parent) raw->transform_->SetParent(parent, false);
    return raw;
}

void Engine::addRoot(GameObject* go) {
    if (go->isRoot_) return;
    auto& roots = go->sceneHandle_ == kKeptScene ? keptRoots_ : sceneRoots_;
    go->isRoot_ = true;
    go->rootIndex_ = roots.size();
    roots.push_back(go);
}

void Engine::removeRoot(GameObject* go) {
    if (!go->isRoot_) return;
    auto& roots = go->sceneHandle_ == kKeptScene ? keptRoots_ : sceneRoots_;
    // The last root fills the gap: removing index 1 from [A, B, C, D] gives [A, D, C], and D's
    // rootIndex_ becomes 1. The lists thus lose creation order, which is why destroyRoots sorts.
    // When the object is itself the last entry, the assignments change nothing before the pop.
    const size_t i = go->rootIndex_;
    GameObject* last = roots.back();
    roots[i] = last;
    last->rootIndex_ = i;
    roots.pop_back();
    go->isRoot_ = false;
}

// Expects the Transform's parent to be updated already. Both calls return early when the root flag
// is already right, so a move from one parent to another changes nothing here.
void Engine::rootChanged(GameObject* go) {
    if (go->transform_->parent())
        removeRoot(go);
    else
        addRoot(go);
}

const std::vector<Engine::TypedComponent>& Engine::componentsOfType(const std::type_info& type,
                                                                    void* (*as)(Component*)) const {
    // Results are cached per type, and the search is repeated only when componentEpoch_ has moved
    // since. The returned reference points into the cache and the next search for that type
    // refills the same vector, so a caller that adds or removes components while walking it should
    // work on a copy.
    TypeQuery& q = typeQueries_[&type];
    if (q.epoch != componentEpoch_) {
        q.found.clear();
        for (Component* c : components_)
            if (c)
                if (void* t = as(c)) q.found.push_back({c, t});
        q.epoch = componentEpoch_;
    }
    return q.found;
}

void Engine::registerComponent(Component* c) {
    ++componentEpoch_;
    c->creationSeq_ = nextCreationSeq_++;
    c->listIndex_ = components_.size();
    components_.push_back(c);
    // Inside a build scope the component is only queued, as a weak reference: the builder may
    // still be changing its settings, or may destroy it again before endBuild gets to it.
    if (buildDepth_ > 0) {
        pendingAwake_.emplace_back(c);
        return;
    }
    activateComponent(c);
}

// Takes a component as far as its state allows: Awake once, then OnEnable if it is enabled. Both
// flags are set before their callbacks, so a nested call cannot run the same callback twice. A
// disabled component on an active object still gets Awake, then waits in pendingStart_ until it is
// enabled.
void Engine::activateComponent(Component* c) {
    GameObject* go = c->gameObject();
    if (c->destroyed_ || !go->activeInHierarchy()) return;
    if (!c->awakened_) {
        c->awakened_ = true;
        ENGINE_CALLBACK(c, "Awake", Awake());
        if (c->destroyed_ || !go->activeInHierarchy()) return;
        pendingStart_.emplace_back(c);
    }
    if (c->enabled_ && !c->activeAndEnabled_ && go->activeInHierarchy()) {
        c->activeAndEnabled_ = true;
        frameListsDirty_ = true;
        if (!c->started_) startsReady_ = true;
        ENGINE_CALLBACK(c, "OnEnable", OnEnable());
    }
}

void Engine::disableComponent(Component* c) {
    if (!c->activeAndEnabled_) return;
    // The flag falls before OnDisable runs, so disabling again from inside the callback returns at
    // once and each OnEnable is matched by one OnDisable.
    c->activeAndEnabled_ = false;
    frameListsDirty_ = true;
    ENGINE_CALLBACK(c, "OnDisable", OnDisable());
}

void Engine::beginBuild() {
    ++buildDepth_;
}

void Engine::endBuild() {
    if (buildDepth_ == 0) {
        Log::Error("endBuild: no build scope is open");
        return;
    }
    // Scopes nest and only the outermost one awakens, so a prefab instantiated by a scene builder
    // wakes together with the rest of the scene.
    if (--buildDepth_ > 0) return;
    // Awake every component the builders created, in creation order.
    std::vector<Ref<Component>> batch;
    // The queue is swapped out first because an Awake may open a build scope of its own, which
    // fills pendingAwake_ again and handles its own batch when it closes.
    batch.swap(pendingAwake_);
    for (const Ref<Component>& r : batch)
        if (Component* c = r.get(); c && !c->destroyed_) activateComponent(c);
    // The storage serves the next build (a scene's worth of entries).
    batch.clear();
    if (pendingAwake_.empty()) pendingAwake_.swap(batch);
}

void Engine::setComponentEnabled(Component* c, bool on) {
    if (c->enabled_ == on) return;
    c->enabled_ = on;
    // Before Awake there is no OnEnable to undo, so switching off only records the flag. Switching
    // on during a build is left to endBuild, which will awaken the component anyway.
    if (!c->awakened_) {
        if (on && buildDepth_ == 0) activateComponent(c);
        return;
    }
    if (on)
        activateComponent(c);
    else
        disableComponent(c);
}

void Engine::refreshActive(GameObject* go) {
    const Transform* parent = go->transform()->parent();
    // An object is active only if its own flag and the whole chain above it are on. With the
    // parent off, a child whose activeSelf_ is true still comes out inactive, and it turns active
    // again with the parent. Where the result does not change, the subtree below is not visited.
    const bool nowActive = go->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (nowActive == go->activeInHierarchy_) return;
    go->activeInHierarchy_ = nowActive;
    if (nowActive) {
        // Parents are enabled before their children.
        if (buildDepth_ == 0) {
            for (size_t i = 0; i < go->components_.size(); ++i) activateComponent(go->components_[i].get());
        }
        for (Transform* child : std::vector<Transform*>(go->transform()->children()))
            refreshActive(child->gameObject());
    } else {
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* comp = go->components_[i].get();
            // Switching an object off stops the routines of its components, before OnDisable is
            // called. Disabling a single component through setComponentEnabled leaves its routines
            // alone.
            routines_->stopAllOf(comp);
            disableComponent(comp);
        }
        for (Transform* child : std::vector<Transform*>(go->transform()->children()))
            refreshActive(child->gameObject());
    }
}

void Engine::Destroy(Object* obj, double delay) {
    if (!obj) return;
    if (delay > 0) {
        // The delay runs on scaled game time: Destroy with a delay of 2 at time 10 takes effect at
        // the end of the first frame whose time is at least 12. The reference is weak, so an
        // object destroyed earlier by other means is simply dropped.
        delayedDestroy_.push_back({Ref<Object>(obj), time_.time + delay});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->destroyPending_) return;
        // The pending flags keep an object from being queued twice. Marking the object marks its
        // components too, so a later Destroy of one of them adds nothing; child objects are not
        // marked.
        go->destroyPending_ = true;
        for (auto& c : go->components_) c->destroyPending_ = true;
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        // The Transform holds the object's place in the hierarchy, which the engine reads without
        // a null check, so it may go only together with its object.
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Destroy: a Transform cannot be destroyed apart from its object");
            return;
        }
        if (c->destroyPending_) return;
        c->destroyPending_ = true;
    }
    destroyQueue_.push_back(obj);
}

bool Engine::insideCallbackOf(const Object* obj) const {
    const auto* go = dynamic_cast<const GameObject*>(obj);
    // Follows the nested callback scopes from the innermost outwards. For a GameObject it also
    // climbs from each running component to the root, so destroying a car from a callback on its
    // wheel is recognised: the wheel does not match, but its parent does.
    for (const CallbackScope* s = running_; s; s = s->outer()) {
        const Component* c = s->component();
        if (c == obj) return true;
        if (!go || !c->gameObject()) continue;
        for (const Transform* t = c->transform(); t; t = t->parent())
            if (t->gameObject() == go) return true;
    }
    return false;
}

bool Engine::refuseInsideFrame(const char* what) const {
    // The phase is None only between frames. A nested frame or immediate load would rebuild lists
    // and move the phase while the outer frame is still working with them.
    if (phase_ == FramePhase::None) return false;
    Log::Error(std::string(what) + ": refused inside the frame (" + FramePhaseName(phase_) +
               " step); call it outside the frame");
    return true;
}

void Engine::DestroyImmediate(Object* obj) {
    if (!obj) return;
    if (insideCallbackOf(obj)) {
        Log::Error("DestroyImmediate: refused inside a callback of the object being destroyed; use Destroy");
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        destroyNow(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("DestroyImmediate: a Transform cannot be destroyed apart from its object");
            return;
        }
        destroyComponentNow(c);
    }
}

// The order matters: OnDisable and OnDestroy run while the component is still attached and listed,
// then it is taken off the engine's lists, and erasing it from its object comes last because that
// ends its life. A component that never had Awake gets no OnDestroy.
void Engine::destroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    GameObject* go = c->gameObject();
    routines_->cancelAllOwnedBy(c);
    disableComponent(c);
    if (c->awakened_) ENGINE_CALLBACK(c, "OnDestroy", OnDestroy());
    forgetInFrameLists(c);
    c->destroyed_ = true;
    go->forgetLookups();
    routines_->cancelAllOwnedBy(c);  // routines the callbacks may have started
    if (c->listIndex_ < components_.size() && components_[c->listIndex_] == c) {
        // The slot is emptied and not erased, so the listIndex_ of every other component stays
        // right until compactComponents closes the gaps.
        components_[c->listIndex_] = nullptr;
        componentsDirty_ = true;
        ++componentEpoch_;
    }
    auto& list = go->components_;
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].get() == c) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    go->forgetLookups();
    Transform::bumpHierarchy();
}

void Engine::destroyNow(GameObject* go) {
    if (!go) return;
    // The loops below read the child list afresh on each turn, because removeObject detaches each
    // destroyed child and callbacks may change the list as well. They end when no child is left.
    go->destroyPending_ = true;
    // Children first.
    while (!go->transform()->children().empty()) destroyNow(go->transform()->children().back()->gameObject());
    // Then this object's components (its Transform last).
    for (size_t i = go->components_.size(); i-- > 0;) {
        if (i >= go->components_.size()) continue;  // a callback destroyed more than one
        Component* c = go->components_[i].get();
        // The other components' callbacks may still ask for the object's transform, so it stays in
        // place until they are gone. It gets no callbacks of its own and is freed with the object.
        if (c == go->transform_) continue;
        destroyComponentNow(c);
    }
    // Children a callback added meanwhile go too.
    while (!go->transform()->children().empty()) destroyNow(go->transform()->children().back()->gameObject());
    Transform* t = go->transform_;
    routines_->cancelAllOwnedBy(t);
    if (t->listIndex_ < components_.size() && components_[t->listIndex_] == t) {
        components_[t->listIndex_] = nullptr;
        componentsDirty_ = true;
    }
    removeObject(go);
}

void Engine::removeObject(GameObject* go) {
    removeRoot(go);
    go->transform_->detachFromParent();
    go->transform_->touch();
    Transform::bumpHierarchy();
    const size_t i = go->objectIndex_;
    if (i >= objects_.size() || objects_[i].get() != go) return;
    // The object is moved out first and freed last, so its destructor runs when objects_ is whole
    // again. Of five objects, removing index 1 moves the one at index 4 into slot 1 and corrects
    // its objectIndex_; if the doomed object is the last, its slot is just popped.
    std::unique_ptr<GameObject> doomed = std::move(objects_[i]);
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->objectIndex_ = i;
    }
    objects_.pop_back();
    doomed.reset();
}

void Engine::destroyRoots(bool keptToo) {
    // Roots in creation order (instance ids grow with creation), held weakly: a callback may
    // destroy another root first. The storage is kept for the next teardown (freeing a scene's
    // worth of entries at once makes the allocator tidy up every small block freed before).
    std::vector<GameObject*> order;
    order.swap(rootOrderScratch_);
    order.assign(sceneRoots_.begin(), sceneRoots_.end());
    if (keptToo) order.insert(order.end(), keptRoots_.begin(), keptRoots_.end());
    std::sort(order.begin(), order.end(), [](const GameObject* a, const GameObject* b) {
        return a->GetInstanceID() < b->GetInstanceID();
    });
    std::vector<Ref<GameObject>> victims;
    victims.swap(rootScratch_);
    victims.assign(order.begin(), order.end());
    order.clear();
    rootOrderScratch_.swap(order);
    for (const Ref<GameObject>& r : victims) {
        GameObject* go = r.get();
        // Callbacks of an earlier victim may have given this root a parent or marked it as kept,
        // so it is tested again just before its turn. Roots created meanwhile are not in this
        // snapshot; the callers repeat until the lists are empty.
        if (!go || !go->isRoot_ || (!keptToo && go->sceneHandle_ == kKeptScene)) continue;
        destroyNow(go);
    }
    victims.clear();
    rootScratch_.swap(victims);
}

void Engine::flushDestroyQueue() {
    // Delayed destructions whose time has come join the queue.
    for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
        if (time_.time >= it->due) {
            // With a delay of 0 the object goes to destroyQueue_ and not to the list being walked,
            // so the iterator stays valid.
            if (Object* o = it->target.get()) Destroy(o, 0);
            it = delayedDestroy_.erase(it);
        } else {
            ++it;
        }
    }
    // Destructions requested by OnDestroy callbacks are handled in the same pass.
    while (!destroyQueue_.empty()) {
        // The queue is swapped out because OnDestroy callbacks may add to it during the loop. The
        // references are weak: if a parent and its child are both queued, the child is already
        // gone when its turn comes and reads as null.
        std::vector<Ref<Object>> batch;
        batch.swap(destroyQueue_);
        for (auto& r : batch) {
            Object* o = r.get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                destroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                destroyComponentNow(c);
        }
    }
}

void Engine::compactComponents() {
    if (!componentsDirty_) return;
    // Live entries slide down over the gaps and keep their creation order: [A, null, C] becomes
    // [A, C], with C's listIndex_ set to 1. The write position never overtakes the read position,
    // so one pass in place is enough.
    size_t n = 0;
    for (Component* c : components_) {
        if (!c) continue;
        c->listIndex_ = n;
        components_[n++] = c;
    }
    components_.resize(n);
    componentsDirty_ = false;
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // Keeping applies to a whole tree, so a call on a child marks its root.
    GameObject* root = go->transform()->root()->gameObject();
    if (root->sceneHandle_ == kKeptScene) return;
    // Both root functions choose their list by sceneHandle_, so the root must leave the old list
    // before the handle changes and join the new one after.
    removeRoot(root);
    root->sceneHandle_ = kKeptScene;
    addRoot(root);
}

// ---- scenes ---------------------------------------------------------------------------------

void Engine::registerScene(const std::string& name, int buildIndex, SceneBuilder builder) {
    // Scenes can be looked up by name or by build index, so a clash in either one is refused with
    // an exception.
    for (auto& d : sceneDefs_)
        if (d.name == name || d.buildIndex == buildIndex) {
            throw std::invalid_argument("scene registered twice: " + name + " / " +
                                        std::to_string(buildIndex));
        }
    sceneDefs_.push_back({name, buildIndex, std::move(builder)});
}

bool Engine::hasScene(const std::string& name) const {
    return findScene(name) != nullptr;
}

const Engine::SceneDef* Engine::findScene(const std::string& name) const {
    for (auto& d : sceneDefs_)
        if (d.name == name) return &d;
    return nullptr;
}
const Engine::SceneDef* Engine::findScene(int buildIndex) const {
    for (auto& d : sceneDefs_)
        if (d.buildIndex == buildIndex) return &d;
    return nullptr;
}

void Engine::loadScene(const std::string& name) {
    const SceneDef* d = findScene(name);
    if (!d) {
        Log::Error("LoadScene: no scene named '" + name + "'");
        return;
    }
    // There is a single pending slot, so a later request replaces an earlier one. The load itself
    // waits for the scene phase at the start of a frame; requested during Update, it happens in
    // the next frame.
    pending_ = {d, nullptr};
}

void Engine::loadScene(int buildIndex) {
    const SceneDef* d = findScene(buildIndex);
    if (!d) {
        Log::Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pending_ = {d, nullptr};
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(const std::string& name) {
    const SceneDef* d = findScene(name);
    if (!d) {
        Log::Error("LoadSceneAsync: no scene named '" + name + "'");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    pending_ = {d, op};
    return op;
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(int buildIndex) {
    const SceneDef* d = findScene(buildIndex);
    if (!d) {
        Log::Error("LoadSceneAsync: no scene with build index " + std::to_string(buildIndex));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    pending_ = {d, op};
    return op;
}

void Engine::loadSceneNow(const std::string& name) {
    const SceneDef* d = findScene(name);
    if (!d) throw std::invalid_argument("no scene named '" + name + "'");
    if (refuseInsideFrame("loadSceneNow")) return;
    // A request still pending is dropped, or it would replace this scene in the next frame.
    pending_ = {};
    performLoad(*d);
}

void Engine::performLoad(const SceneDef& def) {
    // Destroy every object that is not kept, roots in creation order, children first (and the
    // roots their callbacks create meanwhile).
    while (!sceneRoots_.empty()) destroyRoots(false);
    compactComponents();
    // The new handle must be set before the builder runs, because createObject stamps it on each
    // object.
    active_ = Scene{def.name, def.buildIndex, nextSceneHandle_++};
    beginBuild();
    // If the builder throws, the error is logged and the scope is still closed, so the objects
    // made up to that point are awakened and remain in the scene.
    ENGINE_GUARDED("scene builder", def.builder());
    endBuild();
    // A copy is passed on, so listeners are told about this scene even if one of them loads
    // another.
    const Scene loaded = active_;
    ENGINE_GUARDED("sceneLoaded", sceneLoaded_.Invoke(loaded));
}

void Engine::runScenePhase() {
    if (!pending_.def) return;
    if (pending_.op) {
        AsyncOperation& op = *pending_.op;
        ++op.framesWaited_;
        // With framesWaited_ at 1 the progress is 0.3, at 2 it is 0.6, and at 3 the load goes
        // ahead in this same phase. Without allowSceneActivation the progress stays at 0.9 and the
        // scene waits until the flag is set.
        if (op.framesWaited_ < kAsyncLoadFrames || !op.allowSceneActivation) {
            op.progress_ = std::min(0.9f, 0.9f * static_cast<float>(op.framesWaited_) / kAsyncLoadFrames);
            return;
        }
    }
    // The slot is cleared before loading, so a load requested by an Awake or a sceneLoaded
    // listener is kept for the next frame.
    PendingLoad load = pending_;
    pending_ = {};
    performLoad(*load.def);
    if (load.op) {
        // The operation is marked finished before anyone is told, so listeners and the waiting
        // routine see it done. The waiter is moved out of it and so is resumed once.
        load.op->progress_ = 1.0f;
        load.op->done_ = true;
        ENGINE_GUARDED("AsyncOperation.completed", load.op->completed.Invoke(*load.op));
        if (auto resume = std::move(load.op->waiterResume_)) ENGINE_GUARDED("scene load waiter", resume());
    }
}

// ---- resources ------------------------------------------------------------------------------

void Engine::registerPrefab(const std::string& path, std::function<GameObject*(Transform*)> build) {
    // Registering a path again replaces its prefab.
    prefabs_[path] = Prefab{path, std::move(build)};
}

const Prefab* Engine::findPrefab(const std::string& path) const {
    auto it = prefabs_.find(path);
    return it == prefabs_.end() ? nullptr : &it->second;
}

void Engine::registerAsset(const std::string& path, std::type_index type, std::shared_ptr<void> asset) {
    // One path can hold several assets as long as their types differ; the same path and type again
    // replaces the instance in place.
    auto& list = assets_[path];
    for (auto& e : list)
        if (e.type == type) {
            e.instance = std::move(asset);
            return;
        }
    list.push_back({type, std::move(asset)});
}

std::shared_ptr<void> Engine::findAsset(const std::string& path, std::type_index type) const {
    auto it = assets_.find(path);
    if (it == assets_.end()) return nullptr;
    for (auto& e : it->second)
        if (e.type == type) return e.instance;
    return nullptr;
}

// ---- hooks and application ------------------------------------------------------------------

int Engine::addNetworkPump(Hook pump) {
    const int id = nextPumpId_++;
    networkPumps_.emplace_back(id, std::move(pump));
    return id;
}

void Engine::removeNetworkPump(int id) {
    std::erase_if(networkPumps_, [id](const auto& p) { return p.first == id; });
}

void Engine::SendApplicationPause(bool paused) {
    // The count is taken once, so components created by these callbacks do not get the call. The
    // second bound covers a list that became shorter meanwhile.
    const size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->activeAndEnabled_)
            ENGINE_CALLBACK(c, "OnApplicationPause", OnApplicationPause(paused));
}

void Engine::Quit() {
    if (quitRequested_) return;
    // Set before the callbacks, so an OnApplicationQuit that calls Quit again does not start a
    // second round.
    quitRequested_ = true;
    const size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->activeAndEnabled_)
            ENGINE_CALLBACK(c, "OnApplicationQuit", OnApplicationQuit());
}

// ---- the frame ------------------------------------------------------------------------------

void Engine::runStarts() {
    // Most frames only hold components waiting to be enabled: nothing to do then. A pending
    // component becomes ready only by being enabled, which sets the flag.
    if (pendingStart_.empty() || !startsReady_) return;
    startsReady_ = false;  // set again by what the Start callbacks enable
    std::vector<Component*> batch;
    batch.reserve(pendingStart_.size());
    std::vector<Ref<Component>> notYet;
    notYet.swap(startScratch_);  // reused storage
    notYet.clear();
    for (const Ref<Component>& r : pendingStart_) {
        Component* c = r.get();
        if (!c || c->destroyed_ || c->started_) continue;
        if (!c->activeAndEnabled_) {
            notYet.push_back(r);
            continue;
        }
        batch.push_back(c);
    }
    // Emptied before the Start calls, so that afterwards it holds just the components those calls
    // added.
    pendingStart_.clear();
    // By execution order, then creation order.
    std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
        return a->executionOrder_ != b->executionOrder_ ? a->executionOrder_ < b->executionOrder_
                                                        : a->creationSeq_ < b->creationSeq_;
    });
    std::vector<Ref<Component>> held(batch.begin(), batch.end());  // a Start may destroy another
    for (const Ref<Component>& r : held) {
        Component* c = r.get();
        if (!c || c->destroyed_ || c->started_) continue;
        if (!c->activeAndEnabled_) {  // disabled by an earlier Start
            notYet.push_back(r);
            continue;
        }
        // Set before the call, so a Start that throws is not repeated. The lists are rebuilt after
        // this step, so the component can have its first Update in the same frame.
        c->started_ = true;
        frameListsDirty_ = true;
        ENGINE_CALLBACK(c, "Start", Start());
    }
    // Components added by Start callbacks wait for the next frame, after the inactive ones.
    notYet.insert(notYet.end(), pendingStart_.begin(), pendingStart_.end());
    pendingStart_.swap(notYet);
    notYet.clear();
    startScratch_.swap(notYet);
}

void Engine::runFixedSteps() {
    // Frame time is saved up and spent in whole steps. With a step of 0.02 and frames of 0.05 at
    // time scale 1, the first frame runs two steps and keeps 0.01; the second has 0.06 and runs
    // three. Capping the frame time limits how many steps one slow frame can cause.
    time_.fixedAccumulator +=
        std::min<double>(time_.unscaledDeltaTime, time_.maximumDeltaTime) * time_.timeScale;
    const double fixed = time_.fixedDeltaTime;
    // A step of zero or less would never use up the saved time, and the loop below would not end.
    if (fixed <= 0) return;
    // Repeated adding and subtracting leaves rounding errors; with this tolerance a remainder of
    // 0.01999999 still counts as a full step of 0.02. Such a step ends slightly below zero, which
    // the last line of the method sets back to 0.
    constexpr double kEpsilon = 1e-7;
    while (time_.fixedAccumulator + kEpsilon >= fixed) {
        time_.fixedAccumulator -= fixed;
        time_.inFixedStep = true;
        // Rebuilt for each step, since callbacks of the previous step may have enabled, disabled
        // or destroyed components. Physics runs after FixedUpdate, so what the callbacks set takes
        // effect in the same step.
        rebuildFrameLists();
        forEachListed(*this, fixedList_, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
        if (physicsStep_) ENGINE_GUARDED("physics step", physicsStep_(static_cast<float>(fixed)));
        time_.fixedTime += fixed;
        time_.inFixedStep = false;
    }
    if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;
}

void Engine::Frame(double realDelta) {
    if (refuseInsideFrame("Frame")) return;
    g_current = this;
    if (realDelta < 0) realDelta = 0;
    TimeState& t = time_;
    t.frameCount += 1;
    t.unscaledDeltaTime = static_cast<float>(realDelta);
    t.realtimeSinceStartup += realDelta;
    // A slow frame moves the game clocks by no more than maximumDeltaTime, while
    // realtimeSinceStartup takes the full delta. If the maximum is 0.1 and the time scale 0.5, a
    // delta of 0.5 adds 0.5 to real time, 0.1 to unscaledTime and 0.05 to time.
    const double clamped = std::min<double>(realDelta, t.maximumDeltaTime);
    t.unscaledTime += clamped;
    t.deltaTime = static_cast<float>(clamped * t.timeScale);
    t.time += clamped * t.timeScale;

    // Loading comes first so that the new scene's components can start and update in this same
    // frame. The phase value also decides what refuseInsideFrame rejects and whether
    // forgetInFrameLists must clear slots.
    phase_ = FramePhase::SceneLoad;
    runScenePhase();
    phase_ = FramePhase::Start;
    runStarts();
    phase_ = FramePhase::FixedStep;
    runFixedSteps();
    phase_ = FramePhase::Network;
    for (size_t i = 0; i < networkPumps_.size(); ++i) {
        // Copied because a pump may add or remove pumps, which can move the entries while the
        // function is still running.
        Hook pump = networkPumps_[i].second;
        ENGINE_GUARDED("network step", pump());
    }
    phase_ = FramePhase::Update;
    rebuildFrameLists();
    forEachListed(*this, updateList_, "Update", [](Component* c) { c->Update(); });
    // Waiting routines resume between Update and LateUpdate, so LateUpdate callbacks already see
    // what they changed.
    routines_->runFrameWaits(t.time, t.realtimeSinceStartup, t.frameCount);
    phase_ = FramePhase::LateUpdate;
    rebuildFrameLists();
    forEachListed(*this, lateList_, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    phase_ = FramePhase::UILayout;
    if (layoutStep_) ENGINE_GUARDED("interface layout", layoutStep_());
    phase_ = FramePhase::Render;
    if (renderer_) ENGINE_GUARDED("render", renderer_());
    phase_ = FramePhase::EndOfFrame;
    routines_->runEndOfFrame(t.frameCount);
    // Destruction waits until rendering and the end-of-frame routines are through, so they can
    // still use the doomed objects. Compaction follows because destruction is what leaves the
    // gaps.
    flushDestroyQueue();
    compactComponents();
    Input::EndFrame();
    phase_ = FramePhase::None;
}

void Engine::step(int frames, double dt) {
    if (refuseInsideFrame("step")) return;
    for (int i = 0; i < frames; ++i) Frame(dt);
}

void Engine::stepSeconds(double seconds, double dt, int maxFrames) {
    if (refuseInsideFrame("stepSeconds")) return;
    // The small allowance prevents one frame too many when the summed steps fall a hair short of
    // the target: 0.1 seconds at 0.02 takes five frames, not six. The frame limit ends the loop
    // when game time does not advance, as at time scale 0.
    const double end = time_.time + seconds - 1e-9;
    for (int i = 0; i < maxFrames && time_.time < end; ++i) Frame(dt);
}

// ---- BuildScope and free functions ------------------------------------------------------------

BuildScope::BuildScope() {
    Engine::current()->beginBuild();
}
BuildScope::~BuildScope() {
    // Closing in the destructor keeps the build depth balanced even when the code inside the scope
    // leaves by an exception.
    Engine::current()->endBuild();
}

void Destroy(Object* obj, double delay) {
    Engine::current()->Destroy(obj, delay);
}
void DestroyImmediate(Object* obj) {
    Engine::current()->DestroyImmediate(obj);
}
void DontDestroyOnLoad(GameObject* go) {
    Engine::current()->DontDestroyOnLoad(go);
}

const char* FramePhaseName(FramePhase p) {
    switch (p) {
        case FramePhase::None:
            return "None";
        case FramePhase::SceneLoad:
            return "SceneLoad";
        case FramePhase::Start:
            return "Start";
        case FramePhase::FixedStep:
            return "FixedStep";
        case FramePhase::Network:
            return "Network";
        case FramePhase::Update:
            return "Update";
        case FramePhase::LateUpdate:
            return "LateUpdate";
        case FramePhase::UILayout:
            return "UILayout";
        case FramePhase::Render:
            return "Render";
        case FramePhase::EndOfFrame:
            return "EndOfFrame";
    }
    // Reached only by a value outside the enumeration. Without a default label, compilers can warn
    // when a new phase has no case here.
    return "?";
}

}  // namespace engine
