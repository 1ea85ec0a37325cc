// The game executable: boots the start-up scene and runs frames, in a window or headless.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <variant>

#include "GameConfig.h"
#include "GameOptions.h"
#include "TournamentService.h"
#include "WindowRun.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "tournament/screens/ScreenShowcase.h"
#include "tournament/screens/TournamentRoot.h"
#include "tourney/Config.h"
#ifdef RALLY_HAVE_CONTENT
#include "AutopilotRun.h"
#include "game/content/GameContent.h"
#include "game/content/GameData.h"
#include "game/content/MapCar.h"
#endif

namespace {

// Written only by the handler and polled by both the window loop and the headless loop. The
// handler does nothing but store, because a signal may interrupt code that holds a lock or is
// allocating.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}

// An empty variable counts as unset: DISPLAY="" without a Wayland display gives false.
bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

// Takes its snapshot from the running engine, so it has to be called before the engine goes out of
// scope. The ordered JSON type prints the keys in the order they are added here.
nlohmann::ordered_json stateJson(const engine::Engine& engine, const GameConfig& config,
                                 const TournamentService& service) {
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (const auto& [key, value] : engine::PlayerPrefs::Snapshot()) {
        // The visitor stores the alternative the variant holds, so an integer stays a number and a
        // text stays a text in the output.
        std::visit([&](const auto& v) { prefs[key] = v; }, value);
    }
    nlohmann::ordered_json out;
    out["scene"] = engine.activeScene().name;
    out["frames"] = engine.time().frameCount;
    out["time"] = engine.time().time;
    out["prefs"] = std::move(prefs);
    // The tournament service in use (never the app secret).
    out["tournament"] = {{"config", config.path},
                         {"scheme", service.settings.scheme},
                         {"host", service.settings.host},
                         {"gameID", service.settings.gameID}};
    // The service's own entries go into the same "tournament" object; one with a key already used
    // above replaces that value.
    const nlohmann::ordered_json described = service.describe();
    for (auto it = described.begin(); it != described.end(); ++it) out["tournament"][it.key()] = *it;
#ifdef RALLY_HAVE_CONTENT
    // The key is left out, not written as null, when there is no car pose to report.
    if (auto car = CarPoseJson(engine); !car.is_null()) out["car"] = std::move(car);
#endif
    return out;
}

/// Reads the level and car data inside the game's error handling: the built-in copies, or the
/// files of --assets DIR. Returns the message of an unusable file (empty when all is well).
std::string loadGameData(const GameOptions& opts) {
#ifdef RALLY_HAVE_CONTENT
    // Only DataError becomes a returned message, which main prints before exiting with 1. Any
    // other exception passes through to the caller.
    try {
        if (opts.assetsDir.empty()) {
            game::content::loadBuiltInGameData();
        } else {
            const std::filesystem::path dir(opts.assetsDir);
            game::content::loadGameDataFiles((dir / "levels.json").string(), (dir / "cars.json").string());
        }
    } catch (const game::content::DataError& e) {
        return e.what();
    }
#else
    (void)opts;
#endif
    return {};
}

#ifdef RALLY_HAVE_CONTENT
// Runs one race without the frame loop in main and prints its result as JSON. A failure goes to
// stderr and gives exit code 2, so stdout holds nothing but a result.
int RunAutopilotMode(const GameOptions& opts) {
    AutopilotRunOptions run;
    run.level = opts.level;
    run.seed = opts.seed;
    run.car = opts.car;
    run.frames = opts.frames;
    run.printState = opts.printState;
    try {
        std::cout << RunAutopilotRace(run).dump(2) << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "rallydrift: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
#endif

// Must run before main calls loadScene(0), since that index has to be registered in either build.
void registerContent(engine::Engine& engine) {
#ifdef RALLY_HAVE_CONTENT
    RegisterGameContent(engine);
#else
    // No content yet: an empty start-up scene.
    engine.registerScene("startup", 0, [] {});
#endif
}

}  // namespace

int main(int argc, char** argv) {
    GameOptions opts;
    try {
        opts = ParseGameOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "rallydrift: " << e.what() << "\n" << GameUsage();
        return 2;
    }
    if (opts.help) {
        std::cout << GameUsage();
        return 0;
    }

    const std::string dataDir = opts.dataDir.empty() ? engine::Application::defaultDataPath() : opts.dataDir;
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a directory that already
    // exists is no error, so later starts pass here as well.
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::cerr << "rallydrift: cannot create the data directory " << dataDir << ": " << ec.message()
                  << "\n";
        return 1;
    }
    // The data path, log file and preferences file are set before the settings are loaded, so the
    // log lines below already go to the file in this directory.
    engine::Application::SetPersistentDataPath(dataDir);
    engine::Log::setFile((std::filesystem::path(dataDir) / "rallydrift.log").string());
    engine::PlayerPrefs::UseFile((std::filesystem::path(dataDir) / engine::PlayerPrefs::kFileName).string());

    GameConfig config;
    try {
        config = LoadGameConfig(opts.configFile, dataDir);
    } catch (const Tolvyn::Common::SettingsError& e) {
        std::cerr << "rallydrift: " << e.what() << "\n";
        return 2;
    }
    if (!config.path.empty()) engine::Log::Info("settings from " + config.path);

    if (const std::string bad = loadGameData(opts); !bad.empty()) {
        std::cerr << "rallydrift: " << bad << "\n";
        return 1;
    }

    // Checked before any service or engine exists, so a bad combination of options ends the
    // program with nothing to shut down.
    if (const std::string problem = WindowOptionsProblem(opts, haveDisplay()); !problem.empty()) {
        std::cerr << "rallydrift: " << problem << "\n";
        return 2;
    }
    // --headless wins even where a display exists; without the option, a missing display leads to
    // the same mode and is logged.
    const bool headless = opts.headless || !haveDisplay();
    if (!opts.headless && headless) engine::Log::Info("no display found: running headless");
    engine::Application::SetHeadless(true);  // until a window opens

#ifdef RALLY_HAVE_CONTENT
    // Returns before the tournament service, the signal handlers and the engine below are set up,
    // so this mode needs no shutdown steps.
    if (opts.autopilot) return RunAutopilotMode(opts);                    // one level, no tournament service
    game::content::mapCarDriver() = game::content::MapCarDriver::Player;  // the player drives
#endif

    // The configured tournament service, or the reference service inside the game.
    TournamentService tournament = TournamentService::Choose(config.tournament, config.namesTournamentService,
                                                             dataDir, tourney::Config::defaultAssetsDir());

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    int rc = 0;
    {
        // The inner scope destroys the engine before tournament.Stop() runs.
        engine::Engine engine;
        // Content is registered first because the scene load below looks up what was registered.
        registerContent(engine);
        Tolvyn::Tourney::UI::CreateTournamentRoot(tournament.settings);
        if (!opts.tournamentScreen.empty() && !Tolvyn::Tourney::UI::OpenShowcase(opts.tournamentScreen)) {
            std::cerr << "rallydrift: unknown tournament screen '" << opts.tournamentScreen << "'\n";
            return 2;
        }
        try {
            engine.loadScene(0);
        } catch (const std::exception& e) {
            std::cerr << "rallydrift: cannot start: " << e.what() << "\n";
            return 1;
        }
        // Headless frames are simulated at the target frame rate, as fast as they run.
        const int fps =
            engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate() : 60;
        // At a target of 50 a frame advances the game by 0.02 seconds; a target of zero or less
        // falls back to 60.
        const double dt = 1.0 / fps;
        long frames = 0;
        // Three outcomes: -1 means no window, so the headless loop below runs; 0 means the window
        // run ended well; a positive code becomes the exit code.
        const int windowRc = headless ? -1 : RunInWindow(engine, opts, g_stop);
        if (windowRc > 0) rc = windowRc;
        // A screenshot needs a window, so there is no falling back to headless frames.
        if (windowRc < 0 && !opts.screenshot.empty()) return 1;
        // Without a frame limit the loop runs until a signal or a quit request; a limit of 0 runs
        // no frame at all.
        while (windowRc < 0 && !g_stop && !engine.quitRequested() &&
               (!opts.frames || frames < *opts.frames)) {
            engine.Frame(dt);
            ++frames;
        }
        // Quitting comes before saving, so a value stored during shutdown is still part of the
        // save.
        engine.Quit();
        if (!engine::PlayerPrefs::Save()) {
            engine::Log::Error("some stored values could not be written: " +
                               std::to_string(engine::PlayerPrefs::unsavedCount()));
            // Lost values make the run a failure even when the window run itself returned 0.
            rc = 1;
        }
        if (opts.printState) std::cout << stateJson(engine, config, tournament).dump(2) << std::endl;
    }
    // After the engine: requests still in flight have been cancelled with it.
    tournament.Stop();
    return rc;
}
