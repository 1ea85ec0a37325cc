// The order of components within each frame step, the frame callbacks AddComponent finds, and
// the rules of the frame the engine checks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

// Lets components write into the fixture's vector. It is set only while an ExecutionOrderTest
// exists, and the Ordered callbacks dereference it unchecked, so those types work only inside that
// fixture.
std::vector<std::string>* g_calls = nullptr;

// Records "<name>.<callback>" for every per-component pass.
struct Ordered : Component {
    std::string label;
    void Start() override { g_calls->push_back(label + ".Start"); }
    // "Fixed" and "Late" are shortened on purpose of matching: pass() compares endings, and
    // "LateUpdate" would also be found when asking for "Update".
    void FixedUpdate() override { g_calls->push_back(label + ".Fixed"); }
    void Update() override { g_calls->push_back(label + ".Update"); }
    void LateUpdate() override { g_calls->push_back(label + ".Late"); }
};
// Lower values run earlier. A plain Ordered, which sets no value, runs between Car and Rig.
struct Driver : Ordered {
    static constexpr int kExecutionOrder = -200;
};
struct Car : Ordered {
    static constexpr int kExecutionOrder = -100;
};
struct SportsCar : Car {};  // inherits -100
struct Rig : Ordered {
    static constexpr int kExecutionOrder = 100;
};

template <class T>
T* make(const std::string& label) {
    auto* c = GameObject::Create(label)->AddComponent<T>();
    // Set after AddComponent returns, which is early enough because the recording callbacks run
    // only inside engine.step.
    c->label = label;
    return c;
}

class ExecutionOrderTest : public ::testing::Test {
protected:
    ExecutionOrderTest() { g_calls = &calls; }
    ~ExecutionOrderTest() override { g_calls = nullptr; }
    // Returns the labels that recorded this callback, in call order. The size check comes first so
    // that the subtraction cannot wrap below zero. The extra 1 removes the dot: "car.Update" has
    // 10 characters and "Update" 6, so substr(0, 3) gives "car".
    std::vector<std::string> pass(const std::string& callback) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.size() > callback.size() &&
                c.compare(c.size() - callback.size(), callback.size(), callback) == 0)
                out.push_back(c.substr(0, c.size() - callback.size() - 1));
        return out;
    }
    // Declared before the engine, so it is destroyed after it.
    std::vector<std::string> calls;
    Engine engine;
};

TEST_F(ExecutionOrderTest, EveryPassRunsByOrderThenByCreation) {
    // Created in an order unlike the execution order.
    make<Rig>("rig");
    make<Ordered>("logicA");
    make<SportsCar>("car");
    make<Driver>("driver");
    make<Ordered>("logicB");
    // Looking up by Car finds the SportsCar, whose order is the inherited one.
    EXPECT_EQ(GameObject::Find("car")->GetComponent<Car>()->executionOrder(), -100);

    // A 0.02 s frame holds exactly one fixed step, so each label appears once in every pass,
    // "Fixed" included.
    engine.step(1, 0.02);
    const std::vector<std::string> expected{"driver", "car", "logicA", "logicB", "rig"};
    for (const char* callback : {"Start", "Fixed", "Update", "Late"})
        EXPECT_EQ(pass(callback), expected) << callback;

    // The order holds when the lists are rebuilt (a component disabled and enabled again keeps
    // its place, a new one of the same order goes after the older ones).
    calls.clear();
    auto* car = GameObject::Find("car")->GetComponent<Car>();
    car->setEnabled(false);
    car->setEnabled(true);
    make<Car>("car2");
    engine.step(1, 0.02);  // car2 starts now and updates from the next frame
    // Drops the frame in which car2 started, leaving one full frame to compare.
    calls.clear();
    engine.step(1, 0.02);
    EXPECT_EQ(pass("Update"), (std::vector<std::string>{"driver", "car", "car2", "logicA", "logicB", "rig"}));
}

struct NoCallbacks : Component {};
struct OnlyUpdate : Component {
    void Update() override {}
};
struct LateBase : Component {
    void LateUpdate() override {}
};
// Declares nothing itself, so the search has to look through base classes too.
struct InheritsLate : LateBase {};
// A private override is still called through the virtual base method, so it has to be counted
// although outside code cannot name it.
struct HiddenFixed : Component {
private:
    void FixedUpdate() override {}
};
struct AllThree : InheritsLate {
    void FixedUpdate() override {}
    void Update() override {}
};

TEST_F(ExecutionOrderTest, AddComponentFindsTheFrameCallbacksAClassOverrides) {
    struct Case {
        const char* what;
        Component* component;
        // A bit mask, so several callbacks are combined with OR.
        unsigned char expected;
    };
    GameObject* go = GameObject::Create("host");
    const Case cases[] = {
        {"none", go->AddComponent<NoCallbacks>(), 0},
        {"Update only", go->AddComponent<OnlyUpdate>(), Component::kHasUpdate},
        {"inherited LateUpdate", go->AddComponent<InheritsLate>(), Component::kHasLateUpdate},
        {"private override", go->AddComponent<HiddenFixed>(), Component::kHasFixedUpdate},
        {"all three", go->AddComponent<AllThree>(),
         Component::kHasFixedUpdate | Component::kHasUpdate | Component::kHasLateUpdate},
        {"Transform", go->transform(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.component->frameCallbacks(), c.expected) << c.what;
}

// A subclass whose Update calls its base class's version.
struct CountingBase : Component {
    int baseUpdates = 0;
    void Update() override { ++baseUpdates; }
};
// Two counters show that one call per frame reaches both versions, neither skipped nor doubled.
struct CallsItsBase : CountingBase {
    int updates = 0;
    void Update() override {
        CountingBase::Update();
        ++updates;
    }
};
// Calls the engine's own empty base versions, as generated or defensive code does.
struct CallsComponentBase : Component {
    int fixed = 0, updates = 0, lates = 0;
    void FixedUpdate() override {
        Component::FixedUpdate();
        ++fixed;
    }
    void Update() override {
        Component::Update();
        ++updates;
    }
    void LateUpdate() override {
        Component::LateUpdate();
        ++lates;
    }
};

TEST_F(ExecutionOrderTest, OverridesThatCallTheirBaseRunEveryFrame) {
    auto* a = GameObject::Create("a")->AddComponent<CallsItsBase>();
    auto* b = GameObject::Create("b")->AddComponent<CallsComponentBase>();
    // Ten frames of 0.02 s also make ten fixed steps. A count of ten everywhere shows that calling
    // the empty base version does not take a component out of later frames.
    engine.step(10, 0.02);
    EXPECT_EQ(a->updates, 10);
    EXPECT_EQ(a->baseUpdates, 10);
    EXPECT_EQ(b->fixed, 10);
    EXPECT_EQ(b->updates, 10);
    EXPECT_EQ(b->lates, 10);
}

// ---- the rules of the frame ------------------------------------------------------------------

struct Misuse : Component {
    std::function<void(Misuse&)> inUpdate;
    void Update() override {
        if (inUpdate) inUpdate(*this);
        // Cleared after one call, so later steps do not repeat the action. This write needs the
        // component to be alive, which holds because destroying it during its own callback is
        // refused.
        inUpdate = nullptr;
    }
};

class FrameRulesTest : public ::testing::Test {
protected:
    FrameRulesTest() {
        // Keeps only errors and swallows other messages while the fixture lives. The old sink is
        // saved for the destructor.
        previous_ = Log::setSink([this](LogType t, const std::string& m) {
            if (t == LogType::Error) errors.push_back(m);
        });
        engine.registerScene("one", 0, [] { GameObject::Create("sceneObject"); });
        engine.registerScene("two", 1, [] { GameObject::Create("otherSceneObject"); });
        engine.loadSceneNow("one");
    }
    // Runs before the members are destroyed, so messages logged while the engine is torn down no
    // longer reach the lambda and its `errors` vector.
    ~FrameRulesTest() override { Log::setSink(previous_); }
    // Creates an object whose next Update runs `fn` once. The function is stored before any step,
    // so the first Update already sees it; a null parent makes a root object.
    Misuse* misuse(std::function<void(Misuse&)> fn, Transform* parent = nullptr) {
        auto* m = GameObject::Create("misuse", parent)->AddComponent<Misuse>();
        m->inUpdate = std::move(fn);
        return m;
    }
    std::vector<std::string> errors;
    Engine engine;

private:
    Log::Sink previous_;
};

TEST_F(FrameRulesTest, DestroyImmediateOfTheObjectWhoseCallbackRunsIsRefused) {
    struct Case {
        const char* what;
        bool destroyParent;  // else the object itself
    };
    // Destroying the parent would take the running child with it, so it has to be refused just
    // like destroying the object itself.
    for (const Case& c : {Case{"itself", false}, Case{"its parent", true}}) {
        errors.clear();
        GameObject* parent = GameObject::Create("parent");
        // A Ref turns false once its object is destroyed, which a raw pointer could not show.
        Ref<GameObject> parentRef = parent;
        Misuse* m = misuse(
            [&c](Misuse& self) {
                DestroyImmediate(c.destroyParent ? self.transform()->parent()->gameObject()
                                                 : self.gameObject());
            },
            parent->transform());
        Ref<Misuse> ref = m;
        engine.step(1, 0.02);
        EXPECT_TRUE(ref) << c.what;
        EXPECT_TRUE(parentRef) << c.what;
        // Asserted rather than expected, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find("DestroyImmediate: refused"), std::string::npos) << errors[0];
        DestroyImmediate(parent);  // outside the frame it is fine
        EXPECT_FALSE(ref);
    }
}

TEST_F(FrameRulesTest, DestroyImmediateOfAnotherObjectInsideACallbackWorks) {
    Ref<GameObject> other = GameObject::Create("other");
    struct Watcher : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    // This raw pointer is left dangling by the step below, so the checks use only the Ref.
    Watcher* w = other->AddComponent<Watcher>();
    misuse([&other](Misuse&) { DestroyImmediate(other.get()); });
    engine.step(1, 0.02);  // the misuse object was created first: its Update runs before Watcher's
    EXPECT_FALSE(other);
    EXPECT_TRUE(errors.empty());
    (void)w;
}

TEST_F(FrameRulesTest, LoadSceneNowAndSteppingInsideTheFrameAreRefused) {
    // -1 would show that the callback never ran.
    int64_t framesInside = -1;
    // A refused call logs an error and returns, so the callback carries on and can read the frame
    // count. Three nested frames would have raised it from 1 to 4.
    misuse([&](Misuse&) {
        engine.loadSceneNow("two");
        engine.step(3, 0.02);
        framesInside = Time::frameCount();
    });
    engine.step(1, 0.02);
    EXPECT_EQ(engine.activeScene().name, "one");
    EXPECT_NE(GameObject::Find("sceneObject"), nullptr);
    EXPECT_EQ(framesInside, 1);  // no nested frames ran
    EXPECT_EQ(Time::frameCount(), 1);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("loadSceneNow: refused inside the frame (Update step)"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("step: refused inside the frame"), std::string::npos) << errors[1];
    // The deferred load still works from inside the frame.
    misuse([](Misuse&) { SceneManager::LoadScene("two"); });
    // The first step makes the request during Update; the second leaves the load a frame boundary
    // to happen at.
    engine.step(2, 0.02);
    EXPECT_EQ(engine.activeScene().name, "two");
}

}  // namespace
