/*
 * Drives an Engine frame by frame and checks which component callbacks run, in what order, and
 * when objects really come and go. Most tests build objects through static calls such as
 * GameObject::Create, advance time with step(frames, seconds per frame), then compare the lines
 * that Recorder components wrote into the shared Journal. Those lines pile up from creation
 * onwards, so tests clear them just before the action whose callbacks they examine. Destruction is
 * a request that takes effect at the end of a frame, so a step must follow it before handles and
 * lookups turn null. The last two tests stand outside the fixture: one ends its own engine early,
 * the other exercises Event alone.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestRecorder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;
using enginetest::Journal;
using enginetest::makeRecorder;
using enginetest::Recorder;

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    Journal j;  // outlives the engine, whose shutdown still records callbacks
    Engine engine;
};

TEST_F(LifecycleTest, CallbacksRunInFrameOrderAcrossTwoObjects) {
    makeRecorder(j, "a", nullptr, true);
    makeRecorder(j, "b", nullptr, true);
    // Creation: Awake and OnEnable of each, in creation order, at once.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    j.lines.clear();
    // One frame of 0.02 s gives exactly one FixedUpdate. Each phase finishes for both objects
    // before the next begins, so b.Start comes before a.FixedUpdate.
    engine.step(1, 0.02);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate",
                                                 "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    j.lines.clear();
    // The second frame has no Start lines: Start runs once, before the first updates.
    engine.step(1, 0.02);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                                                 "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, AwakeInsideBuildScopeSeesSettingsAndRunsAfterWholeTree) {
    struct Reader : Component {
        int setting = 0;
        // Starts at -1 to tell the outcomes apart: -1 means Awake did not run, 0 that it ran
        // before the setting was assigned, 7 that it ran after.
        int seenInAwake = -1;
        bool childExistedInAwake = false;
        void Awake() override {
            seenInAwake = setting;
            childExistedInAwake = transform()->childCount() == 1;
        }
    };
    Reader* r;
    {
        // While this scope is open Awake is held back, which leaves time to set fields and add
        // children. Closing the brace releases it, so the checks on the result must stand after
        // the block.
        BuildScope scope;
        auto* go = GameObject::Create("root");
        r = go->AddComponent<Reader>();
        r->setting = 7;
        GameObject::Create("child", go->transform());
        EXPECT_FALSE(r->awakened());
    }
    EXPECT_TRUE(r->awakened());
    EXPECT_EQ(r->seenInAwake, 7);
    EXPECT_TRUE(r->childExistedInAwake);
}

TEST_F(LifecycleTest, DeactivationDisablesSubtreeAndReactivationEnables) {
    Recorder* parent = makeRecorder(j, "p");
    makeRecorder(j, "c", parent->transform());
    j.lines.clear();
    parent->gameObject()->SetActive(false);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
    // The child's own flag stays true while its effective state turns false, because the latter
    // also depends on its ancestors. That is how reactivating the parent can bring the child back
    // without touching it.
    EXPECT_FALSE(parent->transform()->GetChild(0)->gameObject()->activeInHierarchy());
    EXPECT_TRUE(parent->transform()->GetChild(0)->gameObject()->activeSelf());
    j.lines.clear();
    parent->gameObject()->SetActive(true);
    // Awake is absent here: reactivation repeats OnEnable only.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveIsAwakenedWhenFirstActivated) {
    Recorder* r;
    {
        BuildScope scope;
        auto* go = GameObject::Create("late");
        // The object is switched off before the scope closes, so closing it does not awaken the
        // component. The journal and id are also set inside, ready for the first callback whenever
        // it comes.
        go->SetActive(false);
        r = go->AddComponent<Recorder>();
        r->journal = &j;
        r->id = "late";
    }
    EXPECT_TRUE(j.lines.empty());
    engine.step(2, 0.02);
    EXPECT_TRUE(j.lines.empty());
    // Awake and OnEnable run inside this call, but Start still waits for the next frame.
    r->gameObject()->SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    engine.step(1, 0.02);
    EXPECT_TRUE(j.has("late.Start"));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndStartWaits) {
    Recorder* r = makeRecorder(j, "r", nullptr, true);
    r->setEnabled(false);
    // Drops the lines from creation and from the disabling above, so that whatever shows up next
    // can only come from the three frames.
    j.lines.clear();
    engine.step(3, 0.02);
    EXPECT_TRUE(j.lines.empty());
    r->setEnabled(true);
    engine.step(1, 0.02);
    // OnEnable is recorded by setEnabled itself, ahead of the frame. Start was still owed, since
    // no frame had run while the component was enabled.
    EXPECT_EQ(j.lines.front(), "r.OnEnable");
    EXPECT_TRUE(j.has("r.Start"));
    EXPECT_TRUE(j.has("r.Update"));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameChildrenFirstAndHandlesTurnNull) {
    Recorder* parent = makeRecorder(j, "p");
    Recorder* child = makeRecorder(j, "c", parent->transform());
    Ref<GameObject> parentRef = parent->gameObject();
    Ref<Recorder> childRef = child;
    // Lets the first frame pass before the journal is cleared, so the list compared below holds
    // nothing but the teardown.
    engine.step(1, 0.02);
    j.lines.clear();

    struct Killer : Component {
        GameObject* victim = nullptr;
        bool stillThereAfterDestroy = false;
        void Update() override {
            if (!victim) return;
            Destroy(victim);
            stillThereAfterDestroy = GameObject::Find("p") == victim;  // still found until the frame ends
            // Forgets the victim after one request, so that a later Update neither destroys it
            // again nor uses a pointer to a freed object.
            victim = nullptr;
        }
    };
    auto* killer = GameObject::Create("killer")->AddComponent<Killer>();
    killer->victim = parent->gameObject();
    // The killer starts, updates and has its request carried out within this single step.
    engine.step(1, 0.02);  // killer starts
    EXPECT_TRUE(killer->stillThereAfterDestroy);
    // The child is torn down completely before its parent, and for each object OnDisable comes
    // before OnDestroy.
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(childRef.get(), nullptr);
    EXPECT_EQ(GameObject::Find("p"), nullptr);
    EXPECT_EQ(GameObject::Find("c"), nullptr);
}

TEST_F(LifecycleTest, StaleHandleToReusedSlotStaysNull) {
    Ref<GameObject> stale = GameObject::Create("first");
    Destroy(stale.get());
    // Destroy was called between frames, so this step supplies the end of frame at which the
    // object is freed.
    engine.step(1, 0.02);
    EXPECT_FALSE(stale);
    // New objects may reuse the slot; the old handle must not see them.
    for (int i = 0; i < 10; ++i) GameObject::Create("next");
    EXPECT_FALSE(stale);
}

TEST_F(LifecycleTest, ObjectQueuedForDestructionAndFreedByASceneLoadFirstIsSkipped) {
    // The scene's builder is empty, so reloading it brings back no object called "doomed" and the
    // lookup at the end must give null.
    engine.registerScene("one", 0, [] {});
    engine.loadSceneNow("one");
    GameObject* doomed = GameObject::Create("doomed");
    Destroy(doomed);
    engine.loadSceneNow("one");  // frees the object before the end of the frame
    EXPECT_NO_THROW(engine.step(1, 0.02));
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    Ref<GameObject> go = GameObject::Create("timed");
    Destroy(go.get(), 0.5);
    engine.step(20, 0.02);  // 0.4 s
    EXPECT_TRUE(go);
    // Six more frames add 0.12 s, which makes 0.52 s in total and passes the 0.5 s delay.
    engine.step(6, 0.02);
    EXPECT_FALSE(go);
}

TEST_F(LifecycleTest, DestroyingComponentKeepsObject) {
    Recorder* r = makeRecorder(j, "r");
    Ref<GameObject> go = r->gameObject();
    engine.step(1, 0.02);
    j.lines.clear();
    Destroy(r);
    // The component is still attached until the frame ends. After the step it is gone while its
    // object lives on.
    EXPECT_NE(go->GetComponent<Recorder>(), nullptr);
    engine.step(1, 0.02);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
    EXPECT_TRUE(go);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, ComponentLookupsSelfChildrenParentTypeAndName) {
    struct A : Component {};
    struct B : Component {};
    // The tree is root (A) > mid (B) > leaf (B), so each lookup below has one right answer
    // depending on its direction and starting point.
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid", root->transform());
    auto* leaf = GameObject::Create("leaf", mid->transform());
    auto* a = root->AddComponent<A>();
    auto* b1 = mid->AddComponent<B>();
    auto* b2 = leaf->AddComponent<B>();
    EXPECT_EQ(root->GetComponent<A>(), a);
    EXPECT_EQ(root->GetComponent<B>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<B>(), b1);
    EXPECT_EQ(root->GetComponentsInChildren<B>(), (std::vector<B*>{b1, b2}));
    EXPECT_EQ(leaf->GetComponentInParent<A>(), a);
    // The upward search begins at the component's own object, so b2 finds itself and not b1 above
    // it.
    EXPECT_EQ(b2->GetComponentInParent<B>(), b2);
    EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
    // A bare name matches direct children only. The leaf is a grandchild and needs the path
    // "mid/leaf".
    EXPECT_EQ(root->transform()->Find("leaf"), nullptr);
    // Switching off mid hides b2 as well as b1. The searches then come back empty unless they are
    // passed true to include inactive objects.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<B>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<B>(true), b1);
    EXPECT_EQ(FindObjectOfType<B>(), nullptr);
    EXPECT_EQ(FindObjectsOfType<B>(true).size(), 2u);
    EXPECT_EQ(GameObject::Find("leaf"), nullptr);  // inactive objects are not found
    mid->SetActive(true);
    EXPECT_EQ(GameObject::Find("leaf"), leaf);
}

TEST_F(LifecycleTest, TagsAndFindWithTag) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->setTag("Player");
    EXPECT_TRUE(a->CompareTag("Player"));
    EXPECT_TRUE(b->CompareTag("Untagged"));
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    // Only b is left, because a's tag was replaced. A new object carries "Untagged" until told
    // otherwise.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged"), (std::vector<GameObject*>{b}));
}

TEST_F(LifecycleTest, ExceptionInCallbackIsLoggedAndFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> logged;
    auto old = Log::setSink([&](LogType, const std::string& m) { logged.push_back(m); });
    GameObject::Create("t")->AddComponent<Thrower>();
    Recorder* r = makeRecorder(j, "r", nullptr, true);
    EXPECT_NO_THROW(engine.step(2, 0.02));
    // Puts the earlier sink back before `logged` goes out of scope, since the test's sink holds a
    // reference to it.
    Log::setSink(old);
    // The recorder was created after the thrower and still gets both updates, so an exception in
    // one component does not cut the frame short for the next.
    EXPECT_EQ(j.count("r.Update"), 2u);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("boom"), std::string::npos);
    (void)r;
}

TEST_F(LifecycleTest, PrefabsRegisteredByPathInstantiateUnderParent) {
    struct Row : Component {
        int awakeChildren = -1;
        void Awake() override { awakeChildren = transform()->childCount(); }
    };
    // The row component is added before its label, yet awakeChildren must be 1 below. Instantiate
    // therefore holds Awake back until this function has built the whole object; an immediate
    // Awake would have counted 0.
    engine.registerPrefab("Theme/Portrait/Row", [](Transform* parent) {
        auto* go = GameObject::Create("Row", parent);
        go->AddComponent<Row>();
        GameObject::Create("Label", go->transform());
        return go;
    });
    auto* list = GameObject::Create("List");
    const Prefab* prefab = Resources::Load("Theme/Portrait/Row");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(Resources::Load("Theme/Portrait/Missing"), nullptr);
    GameObject* a = Instantiate(prefab, list->transform());
    GameObject* b = Instantiate(prefab, list->transform());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(list->transform()->childCount(), 2);
    EXPECT_EQ(a->transform()->parent(), list->transform());
    EXPECT_EQ(a->GetComponent<Row>()->awakeChildren, 1);
}

TEST_F(LifecycleTest, AssetsByPathAndType) {
    struct Sprite {
        std::string name;
    };
    Resources::RegisterAsset("carIcons/c1v1", std::make_shared<Sprite>(Sprite{"c1v1"}));
    EXPECT_EQ(Resources::Load<Sprite>("carIcons/c1v1")->name, "c1v1");
    // A path that exists but holds another type gives null, just like a path that is not
    // registered.
    EXPECT_EQ(Resources::Load<int>("carIcons/c1v1"), nullptr);
    EXPECT_EQ(Resources::Load<Sprite>("carIcons/none"), nullptr);
}

TEST_F(LifecycleTest, TransformWorldPoseThroughParents) {
    auto* p = GameObject::Create("p");
    auto* c = GameObject::Create("c", p->transform());
    p->transform()->setPosition({10, 0, 0});
    p->transform()->setRotation(math::Euler({0, 90, 0}));
    p->transform()->setLocalScale({2, 2, 2});
    c->transform()->setLocalPosition({0, 0, 1});
    // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees about Y to (2, 0,
    // 0), then moved by the parent's position to (12, 0, 0).
    const Vector3 w = c->transform()->position();
    EXPECT_NEAR(w.x, 12, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    // Passing true keeps the world pose, so the position stays at x = 12 and the scale of 2
    // survives the loss of the parent.
    c->transform()->SetParent(nullptr, true);
    EXPECT_NEAR(c->transform()->position().x, 12, 1e-4);
    EXPECT_NEAR(c->transform()->lossyScale().x, 2, 1e-4);
    const Vector3 e = math::EulerAngles(math::Euler({30, 45, 10}));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST_F(LifecycleTest, ApplicationPauseAndQuitReachActiveComponents) {
    makeRecorder(j, "a");
    Recorder* b = makeRecorder(j, "b");
    b->gameObject()->SetActive(false);
    j.lines.clear();
    engine.SendApplicationPause(true);
    engine.SendApplicationPause(false);
    engine.Quit();
    // The second call must add nothing: a.Quit is expected once. The inactive b receives none of
    // these messages.
    engine.Quit();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Pause", "a.Resume", "a.Quit"}));
    EXPECT_TRUE(engine.quitRequested());
}

TEST(EngineShutdown, DestroysEverythingWithCallbacks) {
    Journal j;
    {
        Engine e;
        Recorder* r = makeRecorder(j, "x");
        // This mark protects an object from scene loads, not from shutdown, so x gets its
        // OnDestroy as y does.
        DontDestroyOnLoad(r->gameObject());
        makeRecorder(j, "y");
    }
    EXPECT_TRUE(j.has("x.OnDestroy"));
    EXPECT_TRUE(j.has("y.OnDestroy"));
}

TEST(EventTest, SubscribeUnsubscribeDuringInvoke) {
    Event<int> ev;
    std::vector<int> seen;
    EventToken second = 0;
    ev.Subscribe([&](int v) {
        seen.push_back(v);
        // Captured by reference, `second` already holds the real token when the event fires. The
        // first Invoke removes the second handler before its turn, so 10 is not recorded, and the
        // second Invoke repeats the removal with no effect.
        ev.Unsubscribe(second);
    });
    second = ev.Subscribe([&](int v) { seen.push_back(v * 10); });
    ev.Invoke(1);
    ev.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
