/*
 * Turns the JSON text of a scenario into a Scenario and rejects a malformed file with a
 * ScenarioError that says where the fault is. parseScenario walks the top-level keys one after
 * another, relying on small helpers for numbers, times and unknown keys. Only the form is checked
 * at this stage; whether scenes, calls and fields exist is decided later by checkNames. Events and
 * observations keep their file order, and sorting by time is left to the run.
 */
#include "Scenario.h"

#include <set>

#include "ScenarioValues.h"

namespace scenario {

using nlohmann::json;

// Serves only as message text. The set passed to onlyKeys in parseScenario decides what is
// accepted, so a new key has to be added in both places.
const char* acceptedTopLevelKeys() {
    return "scene, prefs, seed, dt, until, car, events, observe, tournament, player, service";
}

namespace {

// Integers count as numbers and are converted, so 2 and 2.0 give the same result. `where` is put
// in front of the message to locate the fault.
double number(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) throw ScenarioError(where + ": missing \"" + key + "\"");
    if (!j[key].is_number()) throw ScenarioError(where + ": \"" + key + "\" must be a number");
    return j[key].get<double>();
}

/// "at" or "realAt" (exactly one) of an event or observation.
double timeOf(const json& j, const std::string& where, bool& realTime) {
    const bool game = j.contains("at"), real = j.contains("realAt");
    // Equal flags mean both keys or neither, so one comparison covers the two mistakes.
    if (game == real)
        throw ScenarioError(where +
                            ": give exactly one of \"at\" (game seconds) and \"realAt\" (real seconds)");
    realTime = real;
    return number(j, real ? "realAt" : "at", where);
}

// Turns a misspelt key into an error; otherwise it would be ignored and its default used in
// silence. `list` is shown in the message and isn't compared with `allowed`, so the two have to be
// kept in step by hand.
void onlyKeys(const json& j, const std::set<std::string>& allowed, const std::string& where,
              const char* list) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!allowed.count(it.key()))
            throw ScenarioError(where + ": unknown key \"" + it.key() + "\"; accepted: " + list);
}

}  // namespace

// Returns a complete Scenario or throws at the first fault found, so a caller never gets a partly
// filled one. Optional keys that are absent leave the defaults of the Scenario members in place.
Scenario parseScenario(const std::string& text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw ScenarioError(std::string("not valid JSON: ") + e.what());
    }
    if (!root.is_object())
        throw ScenarioError(std::string("a scenario is a JSON object with the keys: ") +
                            acceptedTopLevelKeys());
    onlyKeys(root,
             {"scene", "prefs", "seed", "dt", "until", "car", "events", "observe", "tournament", "player",
              "service"},
             "scenario", acceptedTopLevelKeys());

    Scenario s;
    if (!root.contains("scene"))
        throw ScenarioError("scenario: missing \"scene\" (a scene name or build index)");
    if (root["scene"].is_string())
        s.scene = root["scene"].get<std::string>();
    else if (root["scene"].is_number_integer())
        s.scene = root["scene"].get<int>();
    else
        throw ScenarioError("scenario: \"scene\" must be a scene name or a build index");

    if (root.contains("prefs")) {
        if (!root["prefs"].is_object())
            throw ScenarioError("scenario: \"prefs\" must be an object of key: integer or text");
        for (auto it = root["prefs"].begin(); it != root["prefs"].end(); ++it) {
            // Fractions, booleans, null and nested values are refused, because the run stores a
            // preference either as a text or as an integer.
            if (!it->is_number_integer() && !it->is_string())
                throw ScenarioError("prefs: \"" + it.key() + "\" must be an integer or a text");
            s.prefs[it.key()] = *it;
        }
    }
    if (root.contains("seed")) {
        if (!root["seed"].is_number_integer() || root["seed"].get<long long>() < 0)
            throw ScenarioError("scenario: \"seed\" must be a non-negative integer");
        s.seed = root["seed"].get<uint32_t>();
    }
    if (root.contains("tournament")) {
        if (!root["tournament"].is_boolean())
            throw ScenarioError("scenario: \"tournament\" must be true or false");
        s.tournament = root["tournament"].get<bool>();
    }
    if (root.contains("player")) {
        const json& p = root["player"];
        // Every character must come from the listed set, and an empty id is refused; leaving the
        // key out is the way to keep the default device id.
        const bool plain =
            p.is_string() && !p.get<std::string>().empty() &&
            p.get<std::string>().find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") == std::string::npos;
        if (!plain)
            throw ScenarioError("scenario: \"player\" must be a device id of letters, digits, - and _");
        s.player = p.get<std::string>();
    }
    if (root.contains("service")) {
        if (!root["service"].is_object())
            throw ScenarioError("scenario: \"service\" must be an object of the service's settings");
        // Depends on "tournament" having been read above, so these two blocks can't change places.
        if (!s.tournament) throw ScenarioError("scenario: \"service\" needs \"tournament\": true");
        s.service = root["service"];
    }
    if (root.contains("dt")) s.dt = number(root, "dt", "scenario");
    // Tested outside the `if`, so the default is held to the range as well. Zero must be excluded:
    // game time would never advance, and the run divides by dt to get its frame budget.
    if (s.dt <= 0 || s.dt > 1) throw ScenarioError("scenario: \"dt\" must lie in (0, 1] seconds");
    // Unlike dt this has no default, so a file without it is an error. Zero is allowed and gives a
    // run that observes the freshly loaded scene without a step.
    s.until = number(root, "until", "scenario");
    if (s.until < 0) throw ScenarioError("scenario: \"until\" must not be negative");

    if (root.contains("car")) {
        if (!root["car"].is_array()) throw ScenarioError("scenario: \"car\" must be a list of car states");
        size_t i = 0;
        for (const json& c : root["car"]) {
            try {
                // The parser of a car state doesn't know its place in the list, so its error is
                // caught and thrown again with the index in front: a fault in the third state is
                // reported as car[2].
                s.car.push_back(engine::vehicle::CarState::FromJson(c));
            } catch (const std::exception& e) {
                throw ScenarioError("car[" + std::to_string(i) + "]: " + e.what());
            }
            ++i;
        }
    }
    if (root.contains("events")) {
        if (!root["events"].is_array()) throw ScenarioError("scenario: \"events\" must be a list");
        size_t i = 0;
        for (const json& e : root["events"]) {
            // The index counts from 0 and is advanced here, so every message below can use the
            // same prefix.
            const std::string where = "events[" + std::to_string(i++) + "]";
            if (!e.is_object()) throw ScenarioError(where + ": an event is an object");
            onlyKeys(e,
                     {"at", "realAt", "collision", "trigger", "call", "args", "click", "type", "text",
                      "slide", "value", "save", "as", "pattern"},
                     where,
                     "at or realAt, and one of collision, trigger, call (with args), click, type (with "
                     "text), slide "
                     "(with value), save (with as and an optional pattern)");
            Event ev;
            ev.at = timeOf(e, where, ev.realTime);
            static const char* const kinds[] = {"collision", "trigger", "call", "click",
                                                "type",      "slide",   "save"};
            // Counts the kind keys and remembers the last one seen. `key` is used only when the
            // count is exactly 1, so it is then the event's only kind and never null. An event
            // with both "click" and "type" counts 2 and is refused.
            int given = 0;
            const char* key = nullptr;
            for (const char* k : kinds)
                if (e.contains(k)) {
                    ++given;
                    key = k;
                }
            if (given != 1)
                throw ScenarioError(
                    where + ": give exactly one of collision, trigger, call, click, type, slide, save");
            if (!e[key].is_string()) throw ScenarioError(where + ": \"" + key + "\" must be a text");
            ev.target = e[key].get<std::string>();
            const std::string k = key;
            // The last branch takes whatever is left as Save, so a new entry in `kinds` needs its
            // own branch here or it would be treated as a save.
            ev.kind = k == "collision" ? Event::Kind::Collision
                      : k == "trigger" ? Event::Kind::Trigger
                      : k == "call"    ? Event::Kind::Call
                      : k == "click"   ? Event::Kind::Click
                      : k == "type"    ? Event::Kind::Type
                      : k == "slide"   ? Event::Kind::Slide
                                       : Event::Kind::Save;
            // An extra key that doesn't fit the event's kind is an error throughout this block, so
            // a misplaced argument can't go unnoticed.
            if (e.contains("args")) {
                if (ev.kind != Event::Kind::Call) throw ScenarioError(where + ": \"args\" belongs to a call");
                if (!e["args"].is_array()) throw ScenarioError(where + ": \"args\" must be a list");
                ev.args = e["args"];
            }
            if (ev.kind == Event::Kind::Type) {
                if (!e.contains("text") || !e["text"].is_string())
                    throw ScenarioError(where + ": a \"type\" event needs a \"text\"");
                ev.text = e["text"].get<std::string>();
            } else if (e.contains("text")) {
                throw ScenarioError(where + ": \"text\" belongs to a type event");
            }
            if (ev.kind == Event::Kind::Slide) {
                // Only the type is checked here; no range is enforced on the slider value.
                ev.value = number(e, "value", where);
            } else if (e.contains("value")) {
                throw ScenarioError(where + ": \"value\" belongs to a slide event");
            }
            if (ev.kind == Event::Kind::Save) {
                if (ev.target.rfind("ui:", 0) != 0)
                    throw ScenarioError(where + ": \"save\" takes an interface field \"ui:PATH.FIELD\"");
                if (!e.contains("as") || !e["as"].is_string() || !validValueName(e["as"].get<std::string>()))
                    throw ScenarioError(
                        where + ": a \"save\" event needs \"as\", a name of letters, digits, - and _");
                // The same member holds the typed text of a type event and the value's name of a
                // save event; `kind` tells which, and code reading it has to look there first.
                ev.text = e["as"].get<std::string>();
                if (e.contains("pattern")) {
                    if (!e["pattern"].is_string())
                        throw ScenarioError(where + ": \"pattern\" must be a text");
                    ev.pattern = e["pattern"].get<std::string>();
                    try {
                        // Trying the pattern now makes a bad one fail on loading, not in the
                        // middle of a run; the message gains the event's index on the way out.
                        checkPattern(ev.pattern);
                    } catch (const ScenarioError& ex) {
                        throw ScenarioError(where + ": " + ex.what());
                    }
                }
            } else if (e.contains("as") || e.contains("pattern")) {
                throw ScenarioError(where + ": \"as\" and \"pattern\" belong to a save event");
            }
            // A malformed "${...}" is a fault of the file, found before anything runs.
            referencedNames(ev.target);
            referencedNames(ev.text);
            s.events.push_back(ev);
        }
    }
    if (root.contains("observe")) {
        if (!root["observe"].is_array()) throw ScenarioError("scenario: \"observe\" must be a list");
        size_t i = 0;
        for (const json& o : root["observe"]) {
            const std::string where = "observe[" + std::to_string(i++) + "]";
            if (!o.is_object()) throw ScenarioError(where + ": an observation is an object");
            onlyKeys(o, {"at", "realAt", "fields"}, where, "at or realAt, fields");
            Observation ob;
            ob.at = timeOf(o, where, ob.realTime);
            if (!o.contains("fields") || !o["fields"].is_array())
                throw ScenarioError(where + ": \"fields\" must be a list of names");
            for (const json& f : o["fields"]) {
                if (!f.is_string()) throw ScenarioError(where + ": field names are texts");
                // Names are stored unchecked and in order, and the report lists them the same way.
                // An empty list is allowed and gives an observation without values.
                ob.fields.push_back(f.get<std::string>());
                referencedNames(ob.fields.back());
            }
            s.observe.push_back(ob);
        }
    }
    return s;
}

}  // namespace scenario
