// Frame cost per active component against a plain loop of virtual calls over the same
// objects, and the cost of one routine resume.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

struct Spinner : Component {
    int counter = 0;
    void Update() override { benchmark::DoNotOptimize(++counter); }
};

constexpr int kComponents = 10000;

void BM_EngineFrame(benchmark::State& state) {
    Engine engine;
    engine.time().fixedDeltaTime = 1e9f;  // measure the update steps, not fixed steps
    for (int i = 0; i < kComponents; ++i) GameObject::Create("s")->AddComponent<Spinner>();
    engine.step(1, 0.0);
    for (auto _ : state) engine.Frame(0.0);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EngineFrame);

// The same components, called directly in a loop through their virtual Update (the one frame
// callback they have; the frame learns to skip the empty LateUpdate after the first frame).
void BM_PlainVirtualLoop(benchmark::State& state) {
    Engine engine;
    std::vector<Component*> list;
    for (int i = 0; i < kComponents; ++i) list.push_back(GameObject::Create("s")->AddComponent<Spinner>());
    for (auto _ : state)
        for (Component* c : list) c->Update();
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualLoop);

struct Host : Component {};

Routine forever(int* n) {
    for (;;) {
        ++*n;
        co_await NextFrame{};
    }
}

void BM_RoutineResume(benchmark::State& state) {
    Engine engine;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    const int routines = static_cast<int>(state.range(0));
    int n = 0;
    for (int i = 0; i < routines; ++i) host->StartCoroutine(forever(&n));
    engine.step(1, 0.0);
    // Each pass stands for a later frame, so every routine waiting for the next frame resumes.
    int64_t frame = engine.time().frameCount;
    for (auto _ : state) engine.routines().runFrameWaits(0, 0, ++frame);
    state.SetItemsProcessed(state.iterations() * routines);
    // Every routine must have resumed once per pass.
    state.counters["resumes_per_pass"] =
        static_cast<double>(n - routines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoutineResume)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
