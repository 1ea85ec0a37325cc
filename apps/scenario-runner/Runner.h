#pragma once
// Runs a scenario headless: a fresh engine with the game's content, the stored values of the
// file, the scene, the scripted car's timeline, the events at their times and the observations,
// and returns the report
//   {"observations": [{"at": 12.5, "values": {...}}], "final": {"scene": "...", "prefs": {...}}}
// (plus "errors" when an event could not be applied).

#include <nlohmann/json.hpp>

#include "Scenario.h"

namespace scenario {

/// Field names a scenario may observe, besides "Type.field": "scene" and "prefs:KEY".
/// Throws ScenarioError naming the first unknown field or call and listing the accepted ones.
void checkNames(const Scenario& s);

/// Runs the scenario (names are checked first).
nlohmann::ordered_json run(const Scenario& s);

}  // namespace scenario
