// Destroying objects and swapping scenes: the order of OnDisable/OnDestroy, children first, the
// objects kept across loads, weak handles, and the engine's lists of objects, roots and
// components staying consistent through removals in any order.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestRecorder.h"
#include "platform/core/Engine.h"

using namespace engine;
using enginetest::Journal;
using enginetest::makeRecorder;
using enginetest::Recorder;

namespace {

// Runs each test on its own engine and journal. The journal is declared first, so it is destroyed
// last and can still take the callbacks recorded while the engine shuts down.
class TeardownTest : public ::testing::Test {
protected:
    Journal j;  // outlives the engine
    Engine engine;

    // Picks the OnDestroy lines out of the journal and cuts off that 10-character ending, keeping
    // their order. "r1.c2.OnDestroy" has 15 characters and gives "r1.c2"; ids may contain dots
    // because only the end is compared.
    std::vector<std::string> destroyOrder() const {
        std::vector<std::string> out;
        for (const auto& l : j.lines)
            if (l.size() > 10 && l.compare(l.size() - 10, 10, ".OnDestroy") == 0)
                out.push_back(l.substr(0, l.size() - 10));
        return out;
    }
    // Counts children as well as roots, unlike the root lists.
    size_t liveObjects() const { return engine.objects().size(); }
};

TEST_F(TeardownTest, SceneSwapDestroysRootsInCreationOrderChildrenFirstAndKeepsTheKeptOnes) {
    engine.registerScene("a", 0, [this] {
        Recorder* r1 = makeRecorder(j, "r1");
        makeRecorder(j, "r1.c1", r1->transform());
        Recorder* r1c2 = makeRecorder(j, "r1.c2", r1->transform());
        makeRecorder(j, "r1.c2.g", r1c2->transform());
        Recorder* kept = makeRecorder(j, "kept");
        makeRecorder(j, "kept.c", kept->transform());
        DontDestroyOnLoad(kept->gameObject());
        makeRecorder(j, "r2");
        // A root that was a child once, and a child that was a root once: creation order counts.
        Recorder* late = makeRecorder(j, "r3");
        // Created after r3 but before r4. Once detached it is a root of its own, and its place in
        // the destruction order comes from its creation, not from the moment it became a root.
        Recorder* wasChild = makeRecorder(j, "r0", late->transform());
        wasChild->transform()->SetParent(nullptr);
        // Starts as a root and ends as a child of r3, so it has to be destroyed with r3, just
        // before it.
        makeRecorder(j, "r4")->transform()->SetParent(late->transform());
    });
    engine.registerScene("b", 1, [this] { makeRecorder(j, "b1"); });
    engine.loadSceneNow("a");
    Ref<GameObject> kept = GameObject::Find("kept");
    Ref<GameObject> r1 = GameObject::Find("r1");
    Ref<GameObject> grandchild = GameObject::Find("r1.c2.g");
    EXPECT_EQ(engine.keptRoots().size(), 1u);
    EXPECT_EQ(engine.sceneRoots().size(), 4u);  // r1, r2, r3, r0
    // Drops the lines written while scene a was built, leaving only what the swap causes.
    j.lines.clear();

    engine.loadSceneNow("b");
    // Children before parents (the last child first), roots by creation.
    EXPECT_EQ(destroyOrder(),
              (std::vector<std::string>{"r1.c2.g", "r1.c2", "r1.c1", "r1", "r2", "r4", "r3", "r0"}));
    // Samples a grandchild, a root with children and the detached root, each of which must be
    // disabled before it is destroyed.
    for (const char* id : {"r1.c2.g", "r1", "r0"})
        EXPECT_LT(j.indexOf(std::string(id) + ".OnDisable"), j.indexOf(std::string(id) + ".OnDestroy")) << id;
    EXPECT_FALSE(j.has("kept.OnDisable"));
    EXPECT_FALSE(j.has("kept.c.OnDestroy"));
    EXPECT_TRUE(kept);
    EXPECT_FALSE(r1);
    EXPECT_FALSE(grandchild);
    EXPECT_EQ(liveObjects(), 3u);  // kept, kept.c, b1
    EXPECT_EQ(engine.sceneRoots().size(), 1u);
    EXPECT_EQ(engine.sceneRoots()[0]->name(), "b1");
    EXPECT_EQ(engine.keptRoots().size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true).size(), 3u);
    for (Component* c : engine.components()) {
        // The component list may contain empty slots, so each entry is tested before use.
        if (!c) continue;
        const std::string& n = c->gameObject()->name();
        EXPECT_TRUE(n == "kept" || n == "kept.c" || n == "b1") << n;
    }
}

TEST_F(TeardownTest, RootsMadeByOnDestroyDuringTheSwapGoToo) {
    // Creates a new root in the middle of the teardown. The swap has to pick up such late arrivals
    // too, otherwise they would leak into the next scene.
    struct Spawner : Component {
        void OnDestroy() override { GameObject::Create("madeWhileLeaving"); }
    };
    engine.registerScene("a", 0, [] { GameObject::Create("spawner")->AddComponent<Spawner>(); });
    engine.registerScene("b", 1, [] {});
    engine.loadSceneNow("a");
    engine.loadSceneNow("b");
    EXPECT_EQ(GameObject::Find("madeWhileLeaving"), nullptr);
    // Scene b builds nothing, so any object left over from a shows up in this count.
    EXPECT_EQ(liveObjects(), 0u);
}

TEST_F(TeardownTest, ObjectsDestroyedInAnyOrderLeaveTheListsConsistent) {
    // Destroy every third object, then the rest in reverse: the survivors are always found, the
    // destroyed never, whatever slots the removals moved.
    std::vector<Ref<GameObject>> all;
    for (int i = 0; i < 60; ++i) {
        GameObject* go = GameObject::Create("o" + std::to_string(i));
        go->AddComponent<Recorder>();
        all.emplace_back(go);
    }
    for (int i = 0; i < 60; i += 3) Destroy(all[static_cast<size_t>(i)].get());
    // Destroy only marks the objects; the frame carries the removal out, after which the Refs must
    // read false.
    engine.step(1, 0.02);
    for (int i = 0; i < 60; ++i) {
        const bool gone = i % 3 == 0;
        EXPECT_EQ(static_cast<bool>(all[static_cast<size_t>(i)]), !gone) << i;
        EXPECT_EQ(GameObject::Find("o" + std::to_string(i)) != nullptr, !gone) << i;
    }
    // The indices 0, 3, ... 57 are 20 of the 60 objects, which leaves 40. Each object was a root
    // with one Recorder, so all three counts agree.
    EXPECT_EQ(liveObjects(), 40u);
    EXPECT_EQ(engine.sceneRoots().size(), 40u);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 40u);
    // Going backwards removes from the end of the lists, and the Refs already emptied by the first
    // round give null and are skipped. DestroyImmediate needs no frame, so the lists are checked
    // straight away.
    for (int i = 59; i >= 0; --i)
        if (GameObject* go = all[static_cast<size_t>(i)].get()) DestroyImmediate(go);
    EXPECT_EQ(liveObjects(), 0u);
    EXPECT_TRUE(engine.sceneRoots().empty());
    EXPECT_TRUE(engine.FindObjectsOfType<Recorder>(true).empty());
}

TEST_F(TeardownTest, RootBookkeepingFollowsParentingAndKeeping) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c", a->transform());
    // Only a and b are roots; c was created under a.
    EXPECT_EQ(engine.sceneRoots().size(), 2u);
    c->transform()->SetParent(nullptr);  // a new root, in a's scene
    EXPECT_EQ(engine.sceneRoots().size(), 3u);
    DontDestroyOnLoad(c);
    b->transform()->SetParent(c->transform());  // a scene object moved under a kept one
    // Only a is left: c moved to the kept roots, and b is no longer a root at all because it hangs
    // below c.
    EXPECT_EQ(engine.sceneRoots().size(), 1u);
    EXPECT_EQ(engine.keptRoots().size(), 1u);
    b->transform()->SetParent(nullptr);  // back out: it is now kept, like the root it left
    EXPECT_EQ(b->sceneHandle(), -1);
    EXPECT_EQ(engine.keptRoots().size(), 2u);
    engine.registerScene("s", 0, [] {});
    // The load confirms the bookkeeping by its effect: a goes with its scene, while b survives
    // although it was never passed to DontDestroyOnLoad itself.
    engine.loadSceneNow("s");
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_NE(GameObject::Find("b"), nullptr);
    EXPECT_NE(GameObject::Find("c"), nullptr);
}

// Counts once when started and once in each later frame, and never ends by itself. The int it
// points to must stay valid for as long as the routine can be resumed.
Routine counting(int* n) {
    for (;;) {
        ++*n;
        co_await NextFrame{};
    }
}

TEST_F(TeardownTest, RoutinesAndDeferredCallsEndWithTheirComponentOnly) {
    struct Host : Component {};
    // Sized once and never grown, because the routines hold pointers to its elements and a
    // reallocation would leave those dangling.
    std::vector<int> counts(6, 0);
    std::vector<Ref<GameObject>> hosts;
    int invoked = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        GameObject* go = GameObject::Create("h" + std::to_string(i));
        Host* h = go->AddComponent<Host>();
        h->StartCoroutine(counting(&counts[i]));
        h->StartCoroutine(counting(&counts[i]));
        h->Invoke([&invoked] { ++invoked; }, 0.1);
        hosts.emplace_back(go);
    }
    // Every count is 4 after this frame: two routines per host, each counting once at the start
    // and once in the frame.
    engine.step(1, 0.02);
    for (size_t i = 0; i < counts.size(); i += 2) Destroy(hosts[i].get());
    engine.step(1, 0.02);
    // Taken after the frame that carries out the destruction, so the test does not depend on
    // whether the dying routines still ran in it.
    const std::vector<int> afterDestroy = counts;
    // Ten frames with two routines make 20 more for a surviving host. The total of 12 frames, 0.24
    // s, also passes the 0.1 s delay of the deferred calls, which the destroyed hosts did not live
    // to see.
    engine.step(10, 0.02);
    for (size_t i = 0; i < counts.size(); ++i) {
        if (i % 2 == 0)
            EXPECT_EQ(counts[i], afterDestroy[i]) << "destroyed host " << i << " still runs routines";
        else
            EXPECT_EQ(counts[i], afterDestroy[i] + 20) << "host " << i;
    }
    EXPECT_EQ(invoked, 3);  // only the surviving hosts' deferred calls ran
    // Hosts 1, 3 and 5 remain with two endless routines each.
    EXPECT_EQ(engine.routines().running(), 6u);
}

}  // namespace
