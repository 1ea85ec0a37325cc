// A whole headless race with the physical car and the autopilot, as `rallydrift --autopilot`
// plays it but with frames of the game's fixed step (0.02 s): simulated seconds per wall-clock
// second, and the cost of one frame, on the shortest and the longest rally level and a drift
// level (the track's mesh grows with its length; the step cost must not).
#include <benchmark/benchmark.h>

#include <memory>

#include "game/content/GameContent.h"
#include "game/content/MapCar.h"
#include "game/driving/RallyProgress.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/ui/Canvas.h"

namespace {

const char* sceneOf(int level) {
    static const char* rally[] = {"Sezon_1_RallyMap", "Sezon_2_RallyMap", "Sezon_3_RallyMap",
                                  "Sezon_4_RallyMap"};
    static const char* drift[] = {"Sezon_1_DriftMap", "Sezon_2_DriftMap", "Sezon_3_DriftMap",
                                  "Sezon_4_DriftMap"};
    const int season = (level - 1) / 8;
    return level % 8 == 0 ? drift[season] : rally[season];
}

struct Race {
    std::unique_ptr<engine::Engine> eng;
    explicit Race(int level) {
        engine::PlayerPrefs::UseMemory();
        engine::PlayerPrefs::SetInt("first open", 1);
        engine::PlayerPrefs::SetInt("selectedLevel", level - 1);
        engine::Random::InitState(1);
        game::content::mapCarDriver() = game::content::MapCarDriver::Autopilot;
        eng = std::make_unique<engine::Engine>();
        RegisterGameContent(*eng);
        eng->loadSceneNow(sceneOf(level));
        for (auto* c : eng->FindObjectsOfType<engine::Canvas>(true)) c->setEnabled(false);
        game::content::mapCarDriver() = game::content::MapCarDriver::Script;
    }
    bool finished() const {
        auto* rp = game::RallyProgress::Instance.get();
        return rp && rp->finish;
    }
};

/// One iteration is a whole race, from the scene load to the end.
void BM_AutopilotRace(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double simulated = 0;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Race race(level);
        state.ResumeTiming();
        const double start = race.eng->time().time;
        while (!race.finished() && race.eng->time().time - start < 900.0) {
            race.eng->Frame(0.02);
            ++frames;
        }
        simulated += race.eng->time().time - start;
        state.PauseTiming();
        race.eng.reset();
        state.ResumeTiming();
    }
    state.counters["realtime_x"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["race_s"] = simulated / static_cast<double>(state.iterations());
}
// Shortest and longest rally level, and a drift level.
BENCHMARK(BM_AutopilotRace)->Arg(17)->Arg(23)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// One frame of the race once it has started, on the shortest and the longest level; a race
/// that ends is started again (outside the timing), so no frame after the finish counts.
void BM_RaceFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    auto race = std::make_unique<Race>(level);
    race->eng->stepSeconds(12.0, 0.02);  // past the start sequence
    for (auto _ : state) {
        race->eng->Frame(0.02);
        if (race->finished()) {
            state.PauseTiming();
            race.reset();
            race = std::make_unique<Race>(level);
            race->eng->stepSeconds(12.0, 0.02);
            state.ResumeTiming();
        }
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.02, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RaceFrame)->Arg(17)->Arg(23)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
