#pragma once
// A scenario file for the runner: the scene to load, the stored values written first, the
// seed, the frame length, the end time, the scripted car's timeline, timed events and the
// observations to report.
//
// {"scene": "Sezon_1_DriftMap" | 6, "prefs": {"selectedLevel": 7, "name": "text"}, "seed": 1,
//  "dt": 0.02, "until": 40,
//  "car": [{"at": 10, "speed": 50, ...}],
//  "events": [{"at": 12, "collision": "Untagged"}, {"at": 30, "trigger": "FinishCollider"},
//             {"at": 5, "call": "DriftRaceController.recoButton"},
//             {"at": 6, "call": "levelButton.levelSelect", "args": [3]}],
//  "observe": [{"at": 12.5, "fields": ["DriftRaceController.driftText", "prefs:Season1Level", "scene"]}]}
//
// With "tournament": true the game gets a tournament service of its own, as a fresh install does:
// the reference service started inside the runner over a temporary database. Interface objects
// are then driven by their paths (see UiPath.h): {"at": 3, "click": "TourneyPanel/Lobby/Tabs/Duels"},
// {"at": 4, "type": "PATH", "text": "Ana"}, and observed as "ui:PATH.text" (also .image, .active,
// .toggle, .interactable); {"at": 5, "slide": "PATH", "value": 3} moves a Slider there as a drag
// would. {"at": 6, "save": "ui:PATH.text", "as": "code"} keeps what a field shows under a name
// (with "pattern": "Code (\\w+)" only the first group of that expression's first match), and
// "${code}" (also "${code|lower}", "${code|upper}") stands for it in a later typed text, interface
// path or observed field; with --service-dir the values outlive the run (see ScenarioValues.h) and
// the report lists them under "values". While the game waits for the service, game time stands still: the
// runner lets every request finish before it runs the next frame.
// "player": "ID" makes the game run as that device, so two scenario files run against one kept
// service (scenario-runner --service-dir DIR) play as two players. "service": {...} is laid over
// the settings the game's own service starts with (the service's config.json keys).
// "at" counts game seconds from the first scene load; they stand still while the game is paused.
// An event or observation may give "realAt" instead: real seconds from the first scene load,
// which also pass while the game is paused ({"realAt": 32, "call": "gameSettings.resumeGame"}).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/vehicle/ScriptedCar.h"

namespace scenario {

/// A malformed scenario: the message says what is wrong and lists what is accepted.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Event {
    double at = 0;
    bool realTime = false;  // "realAt": `at` counts real seconds
    enum class Kind { Collision, Trigger, Call, Click, Type, Slide, Save } kind = Kind::Call;
    // The tag, the trigger object's name, "Type.method", an interface path, or (Save) the field.
    std::string target;
    nlohmann::json args = nlohmann::json::array();
    std::string text;     // what a Type event types; the name a Save event keeps the value under
    double value = 0;     // where a Slide event moves the slider
    std::string pattern;  // Save: the part of the field kept, the first group of this expression
};

struct Observation {
    double at = 0;
    bool realTime = false;  // "realAt": `at` counts real seconds
    std::vector<std::string> fields;
};

struct Scenario {
    std::variant<std::string, int> scene;
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    uint32_t seed = 1;
    double dt = 0.02;
    double until = 10;
    std::vector<engine::vehicle::CarState> car;
    std::vector<Event> events;
    std::vector<Observation> observe;
    bool tournament = false;
    /// The device the game runs as (its player on the tournament service); empty: this machine's.
    std::string player;
    /// Settings of the game's own service laid over its usual ones (objects merge key by key,
    /// lists replace): {"friendly": {"races": [...]}} fixes what a new friendly tournament races.
    nlohmann::json service = nlohmann::json::object();
};

/// Top-level keys of a scenario file, comma separated.
const char* acceptedTopLevelKeys();

/// Reads a scenario; throws ScenarioError. Field names are checked later, against the running
/// game (see Runner), because the published fields are known only then.
Scenario parseScenario(const std::string& text);

}  // namespace scenario
