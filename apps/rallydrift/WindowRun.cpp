/*
 * Runs the game in a window, from opening it to the final picture or counts. RunInWindow sets up
 * the window stack, sound, pointer input and an optional timeline, then repeats one loop: prepare
 * the window, change scene if due, advance the engine, finish the frame, measure and wait.
 * Screenshots and benchmarks use a fixed time step, other runs follow the clock. The renderer
 * belongs to the stack, so pixels and counts are read before the stack closes.
 */
#include "WindowRun.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#ifdef RALLY_HAVE_CONTENT
#include "game/content/MapCar.h"
#include "game/content/MapScene.h"
#endif
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/render/gl/Renderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"
#include "platform/window/WindowStack.h"

namespace {

// Skips the six characters of the label; stol then passes over the blanks and stops at the unit,
// so "VmRSS:  51200 kB" gives 51200. The result is 0 where the system has no such file or line.
long residentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Broken JSON throws from the parser, and the caller reports it like the errors thrown here. An
// empty list is valid and has the same effect as no timeline.
std::vector<engine::vehicle::CarState> readTimeline(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the timeline " + path);
    const nlohmann::json j = nlohmann::json::parse(in);
    if (!j.is_array()) throw std::runtime_error("the timeline " + path + " is not a JSON list");
    std::vector<engine::vehicle::CarState> out;
    for (const auto& e : j) out.push_back(engine::vehicle::CarState::FromJson(e));
    return out;
}

}  // namespace

// An empty result means that the options can be used together; otherwise the text is the message
// for the user. Only a screenshot makes demands here.
std::string WindowOptionsProblem(const GameOptions& opts, bool haveDisplay) {
    if (opts.screenshot.empty()) return {};
    if (opts.headless) return "--screenshot draws in a window: it cannot be combined with --headless";
    if (!haveDisplay) return "--screenshot needs a display (run it under xvfb-run where there is none)";
    return {};
}

// Returns 0 after a normal run, 1 when the screenshot cannot be written, 2 for an unknown scene or
// unusable timeline, and -1 when the window cannot be opened. The stop flag has a type that a
// signal handler may set, and it is looked at between frames, so a frame in progress is completed.
int RunInWindow(engine::Engine& engine, const GameOptions& opts, volatile std::sig_atomic_t& stop) {
    using Clock = std::chrono::steady_clock;
    namespace win = engine::window;
    namespace render = engine::render;

    // Checked before the window opens, so a mistyped name gives only the message.
    if (!opts.scene.empty() && !engine.hasScene(opts.scene)) {
        std::cerr << "rallydrift: unknown scene '" << opts.scene << "' (scenes: garage, Sezon_1_RallyMap to "
                  << "Sezon_4_RallyMap, Sezon_1_DriftMap to Sezon_4_DriftMap)\n";
        return 2;
    }
    win::WindowStack stack;
    win::WindowConfig cfg;
    cfg.width = opts.width;
    cfg.height = opts.height;
    // A screenshot should have the size that was asked for, so the user may not resize its window.
    // Waiting for the display is also off for it, as its time step does not depend on real time.
    cfg.resizable = opts.screenshot.empty();
    cfg.vsync = opts.screenshot.empty() && !opts.benchmark;
    if (!stack.open(engine, cfg, [] {
            return render::QualityForLevel(engine::PlayerPrefs::GetInt("qualty settings", 2));
        }))
        return -1;
    render::IRenderer* r = &stack.renderer();
    // The stored sound setting holds from the first frame ("sounds settings" 1 is off).
    if (engine::PlayerPrefs::GetInt("sounds settings", 0) == 1) engine::AudioListener::setVolume(0);

    // Pointer input reaches the interface through one kept event system.
    engine::GameObject* es = engine::GameObject::Create("EventSystem");
    es->AddComponent<engine::EventSystem>();
    engine::DontDestroyOnLoad(es);

    if (!opts.scene.empty()) engine.loadScene(opts.scene);
    std::vector<engine::vehicle::CarState> timeline;
    try {
        if (!opts.timeline.empty()) timeline = readTimeline(opts.timeline);
    } catch (const std::exception& e) {
        std::cerr << "rallydrift: " << e.what() << "\n";
        return 2;
    }
    engine::EventToken subscription = 0;
    if (!timeline.empty()) {
#ifdef RALLY_HAVE_CONTENT
        game::content::mapCarDriver() = game::content::MapCarDriver::Script;  // the timeline drives
#endif
        // The list is captured by reference and has to outlive the subscription, which is why it
        // is cancelled before this function returns. The driver is looked up after every scene
        // load, and a scene without one is left alone.
        subscription = engine.sceneLoaded().Subscribe([&timeline](const engine::Scene&) {
            if (auto* driver = engine::FindObjectOfType<engine::vehicle::TimelineDriver>())
                driver->setTimeline(timeline);
        });
    }

    // Soak runs: the garage, then every map scene with its first level, over and over.
    std::vector<std::pair<std::string, int>> cycle = {{"garage", -1}};
#ifdef RALLY_HAVE_CONTENT
    for (const auto& m : game::content::mapScenes())
        cycle.push_back({m.name, (m.season - 1) * 8 + (m.drift ? 7 : 0)});
#endif
    size_t cycleNext = 0;
    // The first change comes one full interval after the start, and it goes to the garage, the
    // first entry.
    auto nextCycle = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(opts.cycleSeconds));

    const int fps = engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate() : 60;
    const double fixedDt = 1.0 / fps;
    // With a fixed step the game advances equally per frame however long drawing takes, so frame N
    // of a screenshot stands for the same game time on a slow or fast machine.
    const bool fixedStep = !opts.screenshot.empty() || opts.benchmark;
    long frames = 0;
    int rc = 0;
    auto last = Clock::now();
    const auto started = last;
    double renderMs = 0;  // engine frames (the renderer included) since the last sample
    long sampleFrames = 0;
    auto lastSample = last;
    while (!stop && !engine.quitRequested() && !stack.window().quitRequested() &&
           (!opts.frames || frames < *opts.frames)) {
        stack.beforeFrame();
        const auto now = Clock::now();
        if (opts.cycleSeconds > 0 && now >= nextCycle) {
            const auto& [scene, level] = cycle[cycleNext++ % cycle.size()];
            // Stored before the scene is requested, so the new map finds its own level.
            if (level >= 0) engine::PlayerPrefs::SetInt("selectedLevel", level);
            engine.loadScene(scene);
            // Counted from this frame and not from the planned moment, so a long load does not
            // cause several changes in a row.
            nextCycle = now + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(opts.cycleSeconds));
        }
        const double dt = fixedStep ? fixedDt : std::chrono::duration<double>(now - last).count();
        last = now;
        const auto t0 = Clock::now();
        engine.Frame(dt);
        // Covers engine.Frame alone; the work in beforeFrame and afterFrame and the sleep below
        // are left out of the average.
        renderMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        stack.afterFrame();
        ++frames;
        ++sampleFrames;
        if (now - lastSample >= std::chrono::seconds(5)) {
            // Measurements for soak runs; the game may switch its log off, so they go to stderr.
            if (opts.printRender) {
                const render::RenderStats& st = r->stats();
                nlohmann::ordered_json j;
                j["frame"] = frames;
                j["residentKiB"] = residentKiB();
                j["scene"] = engine.activeScene().name;
                // The frame has been counted by now, so the divisor is at least 1.
                j["frameMs"] = renderMs / static_cast<double>(sampleFrames);
                j["drawCalls"] = st.drawCalls;
                j["triangles"] = st.triangles;
                j["glErrors"] = r->errorCount();
                std::cerr << j.dump() << std::endl;
            }
            // Cleared even when nothing is printed, so each average covers just its own stretch of
            // about five seconds.
            renderMs = 0;
            sampleFrames = 0;
            lastSample = now;
        }
        if (!fixedStep) {
            // No faster than the target frame rate when the display does not pace the swaps.
            const auto next =
                now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(fixedDt));
            // The target is measured from the start of the frame: at 60 frames per second, one
            // that took 10 ms sleeps for about 6.7 ms. A frame that overran goes straight on, and
            // the lost time is not made up.
            if (Clock::now() < next) std::this_thread::sleep_until(next);
        }
    }
    if (!opts.screenshot.empty()) {
        engine::PixelImage img;
        // A failed read or write sets the exit code but does not return, so the counts are still
        // printed and the window is still closed.
        if (!r->readPixels(img) || !engine::WritePng(opts.screenshot, img)) {
            std::cerr << "rallydrift: cannot write the screenshot " << opts.screenshot << "\n";
            rc = 1;
        } else {
            engine::Log::Info("screenshot written: " + opts.screenshot);
        }
    }
    if (opts.printRender) {
        const render::RenderStats& s = r->stats();
        nlohmann::ordered_json j;
        j["frames"] = frames;
        j["seconds"] = std::chrono::duration<double>(Clock::now() - started).count();
        j["width"] = s.width;
        j["height"] = s.height;
        j["drawCalls"] = s.drawCalls;
        j["triangles"] = s.triangles;
        j["glErrors"] = r->errorCount();
        j["residentKiB"] = residentKiB();
        std::cerr << j.dump() << std::endl;
    }
    // The token is 0 when no timeline was given, and then there is nothing to cancel.
    if (subscription) engine.sceneLoaded().Unsubscribe(subscription);
    stack.close();
    return rc;
}
