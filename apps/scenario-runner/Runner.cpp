/*
 * Plays a parsed scenario against a fresh engine and collects what its fields showed into a JSON
 * report. Names and "${...}" references are checked first; then process-wide state is reset, an
 * embedded tournament service is started if asked for, and the scene is loaded. Each pass of the
 * frame loop reads the observations that are due, applies the events that are due and steps the
 * engine once, on two clocks: game time and real time. Events and fields share the saved values,
 * so text read from the interface by one event can be used by a later one. The engine must be gone
 * before the service stops, which the inner scope in run ensures.
 */
#include "Runner.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "ScenarioCalls.h"
#include "ScenarioValues.h"
#include "TournamentService.h"
#include "UiPath.h"
#include "game/common/GameLog.h"
#include "game/common/ObservableFields.h"
#include "game/content/GameContent.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/RegisterDrivingObservables.h"
#include "game/frontend/FrontendObservables.h"
#include "game/frontend/gameSettings.h"
#include "game/frontend/levelButton.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Transform.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/ui/Canvas.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"
#include "tournament/connector/TourneyTime.h"
#include "tournament/screens/TournamentRoot.h"
#include "tourney/Config.h"

#include <stdlib.h>

#include <filesystem>

namespace scenario {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// checkNames calls this before it asks ObservableFields for names; without it, valid driving and
// front-end fields would be rejected as unknown.
void registerObservables() {
    game::RegisterDrivingObservables();
    game::RegisterFrontendObservables();
}

std::string joined(const std::vector<std::string>& names) {
    std::ostringstream o;
    for (size_t i = 0; i < names.size(); ++i) o << (i ? ", " : "") << names[i];
    return o.str();
}

// A float is widened to double in the JSON, so a stored 0.1f is reported as 0.10000000149011612,
// not 0.1.
json prefValue(const engine::PrefValue& v) {
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v)) return *f;
    return std::get<std::string>(v);
}

// Picks the source by prefix: "scene", then "ui:", then "prefs:", and otherwise the registered
// observables. Null stands for a preference that isn't set or an observable with no value now. A
// bad interface path is reported by exception instead, which the frame loop turns into an error
// entry.
json readField(const std::string& f) {
    if (f == "scene") return engine::SceneManager::GetActiveScene().name;
    if (f.rfind("ui:", 0) == 0) return ObserveUi(f.substr(3));
    if (f.rfind("prefs:", 0) == 0) {
        const std::string key = f.substr(6);
        if (!engine::PlayerPrefs::HasKey(key)) return nullptr;
        const auto snap = engine::PlayerPrefs::Snapshot();
        auto it = snap.find(key);
        return it == snap.end() ? json(nullptr) : prefValue(it->second);
    }
    auto v = game::ObservableFields::Read(f);
    return v ? *v : json(nullptr);
}

// A drift race controller identifies the car first; the "Player" tag is the fallback for scenes
// without one.
engine::GameObject* playerCar() {
    if (auto* d = engine::FindObjectOfType<game::DriftRaceController>(true)) return d->gameObject();
    return engine::GameObject::FindWithTag("Player");
}

// Delivers a physics callback by hand to the car's active, enabled components. The targets are
// gathered before the first call, because a handler may add or remove components and so invalidate
// a running iteration over the car's list.
void sendToCar(const std::function<void(engine::Component&)>& fn) {
    engine::GameObject* car = playerCar();
    if (!car) throw std::runtime_error("no player car in the scene");
    std::vector<engine::Component*> targets;
    for (const auto& c : car->components())
        if (c->isActiveAndEnabled()) targets.push_back(c.get());
    for (engine::Component* c : targets) fn(*c);
}

// Applies one event and reports failure by throwing; the frame loop records the message and goes
// on with the next event. Click, type, slide and save expand "${name}" at this moment, so they see
// values saved earlier in the same run. Call, trigger and collision use their target as written.
void applyEvent(const Event& e, SavedValues& values) {
    switch (e.kind) {
        case Event::Kind::Call:
            runCall(e.target, e.args);
            break;
        case Event::Kind::Click:
            ClickUi(values.expand(e.target));
            break;
        case Event::Kind::Type:
            TypeUi(values.expand(e.target), values.expand(e.text));
            break;
        case Event::Kind::Slide:
            SlideUi(values.expand(e.target), static_cast<float>(e.value));
            break;
        case Event::Kind::Save: {
            const json v = readField(values.expand(e.target));
            if (v.is_null()) throw std::runtime_error("\"" + e.target + "\" shows nothing to save");
            // A text is saved without JSON quotes so that it can be typed back as it was shown;
            // other values are saved in their JSON form, such as 3 or true.
            std::string shown = v.is_string() ? v.get<std::string>() : v.dump();
            if (!e.pattern.empty()) {
                // With a pattern only its first group is kept. No match is an error, so a
                // half-read text is never saved under the name.
                const std::optional<std::string> part = firstGroup(e.pattern, shown);
                if (!part)
                    throw std::runtime_error("\"" + e.target + "\" shows \"" + shown +
                                             "\", which has no match of \"" + e.pattern + "\"");
                shown = *part;
            }
            values.save(e.text, shown);
            break;
        }
        case Event::Kind::Trigger: {
            engine::GameObject* zone = engine::GameObject::Find(e.target);
            // A missing object and an object without a collider end in the same error.
            engine::Collider* col = zone ? zone->GetComponent<engine::Collider>() : nullptr;
            if (!col) throw std::runtime_error("no active trigger named " + e.target);
            sendToCar([col](engine::Component& c) { c.OnTriggerEnter(*col); });
            break;
        }
        case Event::Kind::Collision: {
            // The collision needs a real object to refer to, so a temporary one carrying the
            // target as its tag is created, reported to the car and then destroyed. Handlers get
            // `hit` by reference to a local, so it is valid only during the call.
            engine::GameObject* other = engine::GameObject::Create("ScenarioObstacle");
            other->setTag(e.target);
            auto* box = other->AddComponent<engine::BoxCollider>();
            engine::Collision hit;
            hit.collider = box;
            hit.gameObject = other;
            hit.transform = other->transform();
            hit.impulse = {0, 0, 5000};
            sendToCar([&hit](engine::Component& c) { c.OnCollisionEnter(hit); });
            engine::Destroy(other);
            break;
        }
    }
}

/// Lets every request in flight finish (game time stands still meanwhile), at most `capSeconds`.
void settleNetwork(engine::Engine& eng, double capSeconds = 20) {
    engine::HttpClient& http = engine::HttpClient::Default();
    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(capSeconds);
    while (http.inFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
        http.waitForActivity(20);
        // A step of zero seconds lets the engine process finished requests while game time, and
        // with it the scenario's timeline, stays where it is.
        eng.step(1, 0.0);
    }
}

/// A temporary data directory for the runner's own tournament service.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/scenario-tourney-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("cannot make a temporary directory");
        path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing; a folder that can't be
        // removed is left behind.
        std::filesystem::remove_all(path, ec);
    }
};

// Puts process-wide settings and static game fields back to fixed values, since they outlive an
// engine and would carry over from a previous run in the same process. It must run before the
// scenario's player id, preferences and scene are applied. A new static field that affects play
// needs a line here to keep runs repeatable.
void resetProcessState(uint32_t seed) {
    engine::PlayerPrefs::UseMemory();
    engine::Random::InitState(seed);
    engine::Input::Reset();
    engine::Application::SetHeadless(true);
    engine::vehicle::CarSettings::Instance().resetToDefaults();
    game::DriftRaceController::isDriftMode = false;
    game::GameLog::setEnabled(true);
    game::levelButton::LastUnlockedLvl = 0;
    game::selectedCarOpen::selectedCarNo = 0;
    game::selectedCarOpen::selectedSkinNo = 0;
    engine::Screen::Reset();
    game::gameSettings::isResSet = false;
}

/// An interface field's path is looked up when it is read (screens come and go); its field is
/// known at once.
void checkUiField(const std::string& f) {
    // The last dot separates path from field, so a path may contain dots itself. At least one path
    // character is required: in "ui:a.text" the dot is at index 4 and passes, in "ui:.text" it is
    // at index 3 and fails.
    const size_t dot = f.rfind('.');
    const std::string field = dot == std::string::npos ? std::string() : f.substr(dot + 1);
    const std::string accepted = AcceptedUiFields();
    if (dot == std::string::npos || dot < 4 || field.empty() ||
        (", " + accepted + ",").find(", " + field + ",") == std::string::npos)
        throw ScenarioError("interface field \"" + f + "\" must end in one of: " + accepted);
}

/// Every "${name}" must name a value saved by an earlier run or by a save event of this file.
void checkValueNames(const Scenario& s, const SavedValues& values) {
    // Collects names without looking at times, so a value that is used before its save event still
    // passes here. That case shows up during the run as an error on the field or event concerned.
    std::set<std::string> known;
    for (const auto& [k, v] : values.all()) known.insert(k);
    for (const auto& e : s.events)
        if (e.kind == Event::Kind::Save) known.insert(e.text);
    auto check = [&](const std::string& text) {
        for (const std::string& name : referencedNames(text))
            if (!known.count(name)) {
                std::string listed;
                for (const auto& k : known) listed += (listed.empty() ? "" : ", ") + k;
                throw ScenarioError(
                    "unknown value \"${" + name + "}\" in \"" + text +
                    "\"; neither an earlier run nor a save event of this file keeps it; known: " +
                    (listed.empty() ? "none" : listed));
            }
    };
    for (const auto& e : s.events) {
        check(e.target);
        // In a save event this member holds the name being defined, not text with references, so
        // only the typed text is checked.
        if (e.kind == Event::Kind::Type) check(e.text);
    }
    for (const auto& o : s.observe)
        for (const auto& f : o.fields) check(f);
}

}  // namespace

void checkNames(const Scenario& s) {
    registerObservables();
    for (const auto& e : s.events)
        if (e.kind == Event::Kind::Save) checkUiField(e.target);
    for (const auto& o : s.observe)
        for (const auto& f : o.fields) {
            // A bare "prefs:" has six characters and no key, so it isn't accepted here and goes on
            // to the lookup below.
            if (f == "scene" || (f.rfind("prefs:", 0) == 0 && f.size() > 6)) continue;
            if (f.rfind("ui:", 0) == 0) {
                checkUiField(f);
                continue;
            }
            if (game::ObservableFields::Has(f)) continue;
            throw ScenarioError("unknown field \"" + f + "\"; accepted: scene, prefs:KEY, ui:PATH.FIELD, " +
                                joined(game::ObservableFields::Names()));
        }
    for (const auto& e : s.events)
        if (e.kind == Event::Kind::Call && !hasCall(e.target))
            throw ScenarioError("unknown call \"" + e.target + "\"; accepted: " + joined(callNames()));
    if (const int* idx = std::get_if<int>(&s.scene)) {
        if (!GameSceneName(*idx))
            throw ScenarioError("no scene with build index " + std::to_string(*idx) + "; accepted: 0..9");
    } else {
        const std::string& name = std::get<std::string>(s.scene);
        bool found = false;
        // GameSceneName returns null past the last index, which ends the loop; scene indices
        // therefore have to be contiguous from 0.
        for (int i = 0; GameSceneName(i); ++i) found = found || name == GameSceneName(i);
        if (!found) {
            std::vector<std::string> all;
            for (int i = 0; GameSceneName(i); ++i) all.emplace_back(GameSceneName(i));
            throw ScenarioError("unknown scene \"" + name + "\"; accepted: " + joined(all));
        }
    }
}

/// 2026-03-10T20:00:00Z: every daily tournament of the default set ends at midnight, four hours on.
constexpr std::int64_t kScenarioServiceTime = 1773172800;

// Problems in the scenario file or in starting the service are thrown. Failing events and
// unreadable interface fields are listed under "errors" in the report, and the run continues.
ordered_json run(const Scenario& s, const std::string& serviceDir) {
    // Both checks come before the reset, so a faulty file is rejected before the reset touches any
    // game state.
    checkNames(s);
    SavedValues values(serviceDir.empty() ? std::string() : valuesFileIn(serviceDir));
    checkValueNames(s, values);
    resetProcessState(s.seed);
    ordered_json report;
    report["observations"] = ordered_json::array();
    ordered_json errors = ordered_json::array();
    // Declared before the service so that it is destroyed after it: the temporary folder must
    // outlast the service that works in it.
    std::unique_ptr<ScratchDir> scratch;
    TournamentService tournament;
    if (!s.player.empty()) engine::SystemInfo::SetDeviceUniqueIdentifier(s.player);
    if (s.tournament) {
        std::string dir = serviceDir;
        if (dir.empty()) {
            scratch = std::make_unique<ScratchDir>();
            dir = scratch->path;
        } else if (!std::filesystem::is_directory(dir)) {
            throw std::runtime_error("the service folder " + dir + " does not exist");
        }
        if (s.service.empty()) {
            tournament = TournamentService::Choose({}, false, dir, tourney::Config::defaultAssetsDir());
            if (tournament.kind == TournamentService::Kind::None)
                throw std::runtime_error("the tournament service did not start: " + tournament.problem);
        } else {
            // Parsing with exceptions off yields a discarded value on bad input, which isn't an
            // object and is replaced by an empty one. The scenario's own settings are then merged
            // with it.
            json own = json::parse(EmbeddedService::kOverlay, nullptr, false);
            if (!own.is_object()) own = json::object();
            try {
                tournament.embedded = EmbeddedService::Start(dir, tourney::Config::defaultAssetsDir(),
                                                             tourney::Config::merge(own, s.service).dump());
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("the tournament service did not start: ") + e.what());
            }
            tournament.settings = tournament.embedded->clientSettings({});
            tournament.kind = TournamentService::Kind::Embedded;
        }
        // The service and the client's clock stand still at one evening, so what a scenario sees
        // (which tournaments run, their order by end time, the time left) never depends on when
        // it runs.
        tournament.embedded->FixClock(kScenarioServiceTime);
        Tolvyn::Tourney::Connector::SetUtcNowSource([] { return kScenarioServiceTime; });
    }
    {
        // This scope ends the engine before tournament.Stop() below, and the handlers that capture
        // locals by reference go no further than it.
        engine::Engine eng;
        RegisterGameContent(eng);
        if (s.tournament) Tolvyn::Tourney::UI::CreateTournamentRoot(tournament.settings);
        // Nothing is drawn here: canvases keep their elements and values but skip the layout
        // pass, which only places rectangles for drawing and pointer hits.
        eng.sceneLoaded().Subscribe([&eng](const engine::Scene&) {
            for (auto* c : eng.FindObjectsOfType<engine::Canvas>(true)) c->setEnabled(false);
        });
        // Stored before the scene loads, so start-up code already reads them. The parser lets
        // through only integers and texts, which is why the second branch can assume an integer.
        for (auto it = s.prefs.begin(); it != s.prefs.end(); ++it) {
            if (it->is_string())
                engine::PlayerPrefs::SetString(it.key(), it->get<std::string>());
            else
                engine::PlayerPrefs::SetInt(it.key(), it->get<int>());
        }
        // checkNames has already refused an index without a name, so the string is never built
        // from null.
        const std::string scene = std::holds_alternative<std::string>(s.scene)
                                      ? std::get<std::string>(s.scene)
                                      : std::string(GameSceneName(std::get<int>(s.scene)));
        // The timeline counts from the first scene load; a car of a later scene (next level,
        // retry) takes the rest of it, with the states already due applied at once.
        double t0 = -1;
        eng.sceneLoaded().Subscribe([&eng, &s, &t0](const engine::Scene&) {
            auto* car = eng.FindObjectOfType<engine::vehicle::TimelineDriver>(true);
            if (!car) return;
            const double elapsed = t0 < 0 ? 0.0 : eng.time().time - t0;
            std::vector<engine::vehicle::CarState> rest = s.car;
            for (auto& st : rest) {
                // With a scene loaded 8 seconds in, a state at 5 moves to 0 and loses its
                // position, while one at 12 moves to 4 and keeps it.
                if (st.at < elapsed) st.position.reset();  // a past teleport belongs to the old scene
                st.at = std::max(0.0, st.at - elapsed);
            }
            car->setTimeline(std::move(rest));
        });
        eng.loadSceneNow(scene);
        t0 = eng.time().time;

        const double r0 = eng.time().realtimeSinceStartup;

        // Events and observations by clock, each list in time order.
        auto byTime = [](const auto& a, const auto& b) { return a.at < b.at; };
        // Index 0 holds entries on game time and index 1 those on real time, in step with `now`
        // below.
        std::vector<Event> events[2];
        for (const Event& e : s.events) events[e.realTime ? 1 : 0].push_back(e);
        std::vector<Observation> observe[2];
        for (const Observation& o : s.observe) observe[o.realTime ? 1 : 0].push_back(o);
        for (int c = 0; c < 2; ++c) {
            // A stable sort keeps entries with equal times in file order, so a save and a click at
            // the same second run as written.
            std::stable_sort(events[c].begin(), events[c].end(), byTime);
            std::stable_sort(observe[c].begin(), observe[c].end(), byTime);
        }
        size_t nextEvent[2] = {0, 0}, nextObs[2] = {0, 0};
        // Game time stands still while the game is paused; the frame budget ends such a run.
        const long long maxFrames = static_cast<long long>(s.until / s.dt * 20.0) + 1000;
        for (long long frame = 0;; ++frame) {
            // Both clocks are read once per pass, so time spent on observations can't make more
            // events due in it.
            const double now[2] = {eng.time().time - t0, eng.time().realtimeSinceStartup - r0};
            // Observations go before events, so one due in the same pass as an event shows the
            // state before it. The small tolerance absorbs rounding: ten steps of 0.1 add up to
            // slightly less than 1.0 and must still reach an entry at 1.
            for (int c = 0; c < 2; ++c)
                while (nextObs[c] < observe[c].size() && observe[c][nextObs[c]].at <= now[c] + 1e-9) {
                    const Observation& o = observe[c][nextObs[c]];
                    ordered_json seen = ordered_json::object();
                    for (const auto& f : o.fields) {
                        auto unread = [&](const std::exception& ex) {
                            // The field stays in the report as null, so every requested field has
                            // an entry even when it couldn't be read.
                            seen[f] = nullptr;
                            errors.push_back(
                                {{o.realTime ? "realAt" : "at", o.at}, {"field", f}, {"error", ex.what()}});
                        };
                        try {
                            seen[f] = readField(values.expand(f));
                        } catch (const UiPathError& ex) {
                            unread(ex);
                        } catch (const ScenarioError& ex) {  // a value saved only later
                            unread(ex);
                        }
                    }
                    report["observations"].push_back(
                        {{o.realTime ? "realAt" : "at", o.at}, {"values", seen}});
                    ++nextObs[c];
                }
            // Placed between the two loops: an observation at `until` is still taken, but an event
            // that falls due only in this last pass isn't applied.
            if (now[0] >= s.until - 1e-9 || frame >= maxFrames) break;
            for (int c = 0; c < 2; ++c)
                while (nextEvent[c] < events[c].size() && events[c][nextEvent[c]].at <= now[c] + 1e-9) {
                    const Event& e = events[c][nextEvent[c]];
                    try {
                        applyEvent(e, values);
                    } catch (const std::exception& ex) {
                        errors.push_back({{e.realTime ? "realAt" : "at", e.at},
                                          {"event", e.target},
                                          {"error", ex.what()}});
                    }
                    // Advances after a failure too, so each event gets one attempt and can't block
                    // those behind it.
                    ++nextEvent[c];
                }
            eng.step(1, s.dt);
            // Waiting after every frame means the next pass sees the answers to requests made in
            // this one, so results don't hang on how fast the service replies, up to the time
            // limit.
            if (s.tournament) settleNetwork(eng);
        }
        ordered_json prefs = ordered_json::object();
        for (const auto& [k, v] : engine::PlayerPrefs::Snapshot()) prefs[k] = prefValue(v);
        report["final"] = {{"scene", engine::SceneManager::GetActiveScene().name}, {"prefs", prefs}};
    }
    tournament.Stop();
    // The fixed time source is process-wide, so it is removed here and doesn't reach code that
    // runs after this scenario.
    Tolvyn::Tourney::Connector::SetUtcNowSource(nullptr);
    // Includes values kept by earlier runs in the same service folder, not just those saved now.
    if (!values.all().empty()) report["values"] = values.all();
    if (!errors.empty()) report["errors"] = errors;
    return report;
}

}  // namespace scenario
