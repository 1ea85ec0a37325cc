// Speed of whole races in the scenario runner, the cost of one frame of a map scene during the
// race (whole and per component type) and of one frame of the garage with its interface laid out.

#include <benchmark/benchmark.h>

#include <cxxabi.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "Runner.h"
#include "Scenario.h"
#include "game/content/GameContent.h"
#include "game/driving/RallyProgress.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"

namespace {

// Level 4 (Sezon_1_RallyMap, "selectedLevel" 3): about three minutes at 100 km/h.
std::string raceWith(const std::string& dt) {
    return std::string(
               R"({"scene": "Sezon_1_RallyMap", "prefs": {"selectedLevel": 3, "first open": 1}, "seed": 7, "dt": )") +
           dt + R"(, "until": 200,
  "car": [{"at": 0, "speed": 0}, {"at": 10, "speed": 100, "gas": 1}],
  "observe": [{"at": 200, "fields": ["RallyProgress.finish", "RallyProgress.raceTime", "RallyProgress.playerRank"]}]})";
}

void BM_RallyRace3Min(benchmark::State& state) {
    const std::string dt = state.range(0) == 20 ? "0.02" : state.range(0) == 50 ? "0.05" : "0.1";
    const scenario::Scenario s = scenario::parseScenario(raceWith(dt));
    double raceTime = 0;
    for (auto _ : state) {
        auto report = scenario::run(s);
        const auto& v = report["observations"][0]["values"];
        if (!v["RallyProgress.finish"].get<bool>()) state.SkipWithError("the race did not finish");
        raceTime = v["RallyProgress.raceTime"].get<double>();
        benchmark::DoNotOptimize(report);
    }
    state.counters["race_s"] = raceTime;
    state.counters["sim_s_per_wall_s"] =
        benchmark::Counter(s.until * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
// Frame lengths of 20, 50 and 100 ms; the fixed physics step stays 20 ms. With repetitions the
// minimum is reported too (the machine may be shared).
BENCHMARK(BM_RallyRace3Min)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum);

/// Building the map scene of level 4 (track, scenery, car, interface) and its first frame, in
/// which the physics world takes in the colliders; geometry only drawing needs waits for a draw.
void BM_MapSceneLoad(benchmark::State& state) {
    engine::PlayerPrefs::UseMemory();
    engine::PlayerPrefs::SetInt("selectedLevel", 3);
    engine::PlayerPrefs::SetInt("first open", 1);
    for (auto _ : state) {
        auto eng = std::make_unique<engine::Engine>();
        RegisterGameContent(*eng);
        eng->loadSceneNow("Sezon_1_RallyMap");
        eng->step(1, 0.02);
        state.PauseTiming();  // the teardown is not part of the load
        eng.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MapSceneLoad)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

/// A map scene in the middle of a race, for frame measurements.
struct MidRace {
    std::unique_ptr<engine::Engine> eng;
    MidRace() {
        engine::PlayerPrefs::UseMemory();
        engine::PlayerPrefs::SetInt("selectedLevel", 3);
        engine::PlayerPrefs::SetInt("first open", 1);
        eng = std::make_unique<engine::Engine>();
        RegisterGameContent(*eng);
        eng->loadSceneNow("Sezon_1_RallyMap");
        for (auto* c : eng->FindObjectsOfType<engine::Canvas>(true)) c->setEnabled(false);
        auto* car = eng->FindObjectOfType<engine::vehicle::TimelineDriver>(true);
        engine::vehicle::CarState go;
        go.at = 10;
        go.speed = 100.0f;
        go.gas = 1.0f;
        car->setTimeline({go});
        eng->stepSeconds(40, 0.02);
    }
    bool finished() const {
        const game::RallyProgress* p = game::RallyProgress::Instance.get();
        return p && p->finish;
    }
};

// Frames of the race itself. The car crosses the line about 177 s into the race, so after 120 s
// of racing (from 40 s in) the race is set up again, outside the timing; frames_after_finish
// counts the measured frames in which the race had already ended (it stays 0).
void BM_MapSceneFrame(benchmark::State& state) {
    constexpr int kFramesPerRace = 6000;  // 120 s at 20 ms
    auto race = std::make_unique<MidRace>();
    int frames = 0;
    long long afterFinish = 0;
    for (auto _ : state) {
        if (frames == kFramesPerRace) {
            state.PauseTiming();
            race.reset();  // one engine at a time
            race = std::make_unique<MidRace>();
            frames = 0;
            state.ResumeTiming();
        }
        race->eng->step(1, 0.02);
        ++frames;
        if (race->finished()) ++afterFinish;
    }
    state.counters["frames_after_finish"] = static_cast<double>(afterFinish);
}
BENCHMARK(BM_MapSceneFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

// One frame of the garage scene, headless but with its canvases enabled: the interface is laid
// out every frame.
void BM_GarageFrame(benchmark::State& state) {
    engine::PlayerPrefs::UseMemory();
    engine::PlayerPrefs::SetInt("first open", 1);
    engine::Engine eng;
    RegisterGameContent(eng);
    eng.loadSceneNow("garage");
    eng.step(10, 0.02);
    for (auto _ : state) eng.step(1, 0.02);
}
BENCHMARK(BM_GarageFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

std::string typeName(const engine::Component& c) {
    int status = 0;
    const char* mangled = typeid(c).name();
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
    return status == 0 ? std::string(d.get()) : std::string(mangled);
}

/// One frame's callbacks (FixedUpdate, Update, LateUpdate) of every active component of one type,
/// called again and again on the mid-race state (the game clock does not move in between).
void BM_ComponentFrame(benchmark::State& state, const std::string& type) {
    MidRace race;
    std::vector<engine::Component*> mine;
    for (engine::Component* c : race.eng->components())
        if (c && c->isActiveAndEnabled() && typeName(*c) == type) mine.push_back(c);
    for (auto _ : state) {
        for (engine::Component* c : mine) {
            c->FixedUpdate();
            c->Update();
            c->LateUpdate();
        }
    }
    state.counters["instances"] = static_cast<double>(mine.size());
}

void registerComponentBenchmarks() {
    MidRace race;
    std::map<std::string, int> types;
    for (engine::Component* c : race.eng->components())
        if (c && c->isActiveAndEnabled()) ++types[typeName(*c)];
    for (const auto& [t, n] : types) {
        (void)n;
        benchmark::RegisterBenchmark(("BM_ComponentFrame/" + t).c_str(), BM_ComponentFrame, t)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerComponentBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
