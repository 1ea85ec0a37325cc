// Cost of the physical car: one fixed step of the whole engine with the car driving in circles
// on a flat mesh, how it grows with the number of static colliders in the scene, the wheel ray
// casts alone and the tyre model alone.
#include <benchmark/benchmark.h>

#include <cmath>

#include "CarRigs.h"
#include "platform/vehicle/TyreModel.h"

using namespace cartest;

namespace {

/// Static boxes scattered beside the driving area (they take part in the broadphase).
void scatterBoxes(int count) {
    for (int i = 0; i < count; ++i) {
        GameObject* g = GameObject::Create("Box");
        const float x = 60.0f + static_cast<float>(i % 100) * 3.0f;
        const float z = -500.0f + static_cast<float>(i / 100) * 3.0f;
        g->transform()->setPosition({x, 0.5f, z});
        g->AddComponent<BoxCollider>()->setSize({1, 1, 1});
    }
}

/// The car at speed on a wide circle: a frame of 0.02 s holds exactly one fixed step.
void BM_CarFixedStep(benchmark::State& state) {
    PhysicalRig rig;
    scatterBoxes(static_cast<int>(state.range(0)));
    rig.drive(0.5f, 0.0f, 0.15f);
    rig.run(5.0, 0.02);
    for (auto _ : state) rig.eng->Frame(0.02);
    state.counters["per_wheel_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 4.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.02, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CarFixedStep)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

/// The same frame without the car's simulation: what the engine and the world cost around it.
void BM_WorldStepWithoutCar(benchmark::State& state) {
    PhysicalRig rig;
    scatterBoxes(static_cast<int>(state.range(0)));
    rig.drive(0.5f, 0.0f, 0.15f);
    rig.run(5.0, 0.02);
    rig.car->setEnabled(false);
    for (auto _ : state) rig.eng->Frame(0.02);
}
BENCHMARK(BM_WorldStepWithoutCar)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TyreForce(benchmark::State& state) {
    TyreModel tyre;
    float k = 0.01f;
    for (auto _ : state) {
        k = k > 0.5f ? 0.01f : k * 1.01f;
        benchmark::DoNotOptimize(tyre.force(k, 0.1f - k, 3500.0f, 1.0f, 0.9f));
    }
}
BENCHMARK(BM_TyreForce);

}  // namespace
BENCHMARK_MAIN();
