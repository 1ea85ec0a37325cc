// Frame time of the garage and of a map scene in the middle of a race, drawn in a window with
// the GL renderer (run under xvfb-run: Mesa's software renderer), side by side with the same
// frame headless. Arguments: scene, window (0 headless), quality level of the game's setting.
// Counters: draw calls and triangles of the last frame.
//
//   xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bench/platform/render/bench_platform_render
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "game/common/PrefKeys.h"
#include "game/content/GameContent.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Screen.h"
#include "platform/vehicle/TimelineDriver.h"
#include "platform/window/WindowStack.h"

namespace {

struct SceneCase {
    const char* scene;
    int selectedLevel;
};
const SceneCase kCases[] = {{"garage", 0}, {"Sezon_1_RallyMap", 3}, {"Sezon_1_DriftMap", 7}};

/// User and system CPU time of the whole process (all its threads), in seconds.
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::unique_ptr<engine::Engine> boot(const SceneCase& c, int quality) {
    engine::PlayerPrefs::UseMemory();
    engine::PlayerPrefs::SetInt("first open", 1);
    // The stored quality: the scene's own settings apply it (resolution, fog, grading) as they
    // do in the game; without it a map scene would go back to the highest setting.
    engine::PlayerPrefs::SetInt(game::PrefKeys::kQualtySettings, quality);
    engine::PlayerPrefs::SetInt("selectedLevel", c.selectedLevel);
    auto e = std::make_unique<engine::Engine>();
    RegisterGameContent(*e);
    e->loadSceneNow(c.scene);
    if (auto* driver = engine::FindObjectOfType<engine::vehicle::TimelineDriver>()) {
        // Mid-race: past the roll-out and the countdown, at speed, sliding on the drift map.
        engine::vehicle::CarState go;
        go.at = 10;
        go.speed = 90;
        go.gas = 1;
        go.rpm = 6000;
        go.drifting = c.selectedLevel == 7;
        driver->setTimeline({go});
    }
    e->stepSeconds(14);
    return e;
}

void BM_Frame(benchmark::State& state) {
    const SceneCase& c = kCases[state.range(0)];
    const bool window = state.range(1) != 0;
    const int quality = static_cast<int>(state.range(2));
    engine::Screen::SetSize(1280, 720);
    auto e = boot(c, quality);
    engine::window::WindowStack stack;
    if (window) {
        engine::window::WindowConfig cfg;
        cfg.vsync = false;
        cfg.resizable = false;
        if (!stack.open(*e, cfg, [quality] { return engine::render::QualityForLevel(quality); })) {
            state.SkipWithError("no window (run under xvfb-run)");
            return;
        }
        // The resolution of the quality setting, as the settings panel sets it: native at 2,
        // native / 1.5 at 1, native / 2 at 0; the frame is stretched onto the window.
        const int w = stack.window().drawableWidth(), h = stack.window().drawableHeight();
        if (quality == 1)
            engine::Screen::SetResolution(static_cast<int>(w / 1.5), static_cast<int>(h / 1.5), true);
        if (quality == 0) engine::Screen::SetResolution(w / 2, h / 2, true);
        for (int i = 0; i < 5; ++i) {  // shader compiles and first uploads
            stack.beforeFrame();
            e->Frame(1.0 / 60);
            stack.afterFrame();
        }
    }
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        stack.beforeFrame();
        e->Frame(1.0 / 60);
        stack.afterFrame();
        if (window) stack.renderer().finish();  // the frame is done when its pixels are
    }
    if (window) {
        const auto& s = stack.renderer().stats();
        state.counters["draw_calls"] = s.drawCalls;
        state.counters["triangles"] = static_cast<double>(s.triangles);
        state.counters["gl_errors"] = stack.renderer().errorCount();
        // CPU of every thread of the process (the game thread and the rasteriser's) per frame:
        // the work a frame needs, whatever else the machine runs meanwhile.
        state.counters["cpu_ms_all_threads"] =
            (processCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(state.iterations());
    }
    state.SetLabel(std::string(c.scene) + (window ? " window 1280x720, quality " + std::to_string(quality) +
                                                        ", frame " + std::to_string(engine::Screen::width()) +
                                                        "x" + std::to_string(engine::Screen::height())
                                                  : " headless"));
    stack.close();
}
BENCHMARK(BM_Frame)
    ->Args({0, 0, 2})
    ->Args({1, 0, 2})
    ->Args({2, 0, 2})
    ->ArgsProduct({{0, 1, 2}, {1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    // Wall-clock time: in a window the frame's pixels are made by the rasteriser's threads,
    // not by the game thread's CPU time.
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
