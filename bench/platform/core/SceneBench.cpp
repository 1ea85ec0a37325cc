// Swapping scenes of 1,000 to 16,000 objects: the old scene's objects are destroyed (OnDisable,
// OnDestroy, children first) and the new one's built and awakened. The cost per object should
// stay flat as the scene grows (s_per_object).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"

using namespace engine;

namespace {

struct Counted : Component {
    int updates = 0;
    int destroyed = 0;
    void Update() override { ++updates; }
    void OnDestroy() override { ++destroyed; }
};

// A scene of `objects` objects: roots of four (a root and three children), each with a
// component, every eighth with a static box collider and every sixteenth with a routine.
void buildScene(int objects) {
    for (int i = 0; i < objects; i += 4) {
        GameObject* root = GameObject::Create("root" + std::to_string(i));
        root->AddComponent<Counted>();
        for (int k = 1; k < 4 && i + k < objects; ++k) {
            GameObject* child = GameObject::Create("child", root->transform());
            child->transform()->setLocalPosition(Vector3(static_cast<float>(k), 0, 0));
            auto* c = child->AddComponent<Counted>();
            if ((i + k) % 8 == 1) child->AddComponent<BoxCollider>()->setSize(Vector3(1, 1, 1));
            if ((i + k) % 16 == 3) c->Invoke([] {}, 100.0);
        }
        root->transform()->setPosition(Vector3(static_cast<float>(i % 200), 0, static_cast<float>(i / 200)));
    }
}

void BM_SceneSwap(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    Engine engine;
    engine.registerScene("a", 0, [objects] { buildScene(objects); });
    engine.registerScene("b", 1, [objects] { buildScene(objects); });
    engine.loadSceneNow("a");
    engine.step(1, 0.02);
    bool toB = true;
    for (auto _ : state) {
        engine.loadSceneNow(toB ? "b" : "a");  // destroys one full scene, builds the other
        engine.step(1, 0.02);                  // its first frame: Start, colliders enter the world
        toB = !toB;
    }
    state.counters["objects"] = objects;
    state.counters["s_per_object"] =
        benchmark::Counter(static_cast<double>(objects) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneSwap)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
