#pragma once
// Runs a scenario headless: a fresh engine with the game's content, the stored values of the
// file, the scene, the scripted car's timeline, the events at their times and the observations,
// and returns the report
//   {"observations": [{"at": 12.5, "values": {...}}], "final": {"scene": "...", "prefs": {...}}}
// (plus "errors" when an event could not be applied).

#include <string>

#include <nlohmann/json.hpp>

#include "Scenario.h"

namespace scenario {

/// Field names a scenario may observe, besides "Type.field": "scene" and "prefs:KEY".
/// Throws ScenarioError naming the first unknown field or call and listing the accepted ones.
void checkNames(const Scenario& s);

/// Runs the scenario (names are checked first). With `serviceDir`, the game's own tournament
/// service keeps its database there (a folder that exists), so a later run meets what this one left;
/// without it the service lives in a temporary folder.
nlohmann::ordered_json run(const Scenario& s, const std::string& serviceDir = "");

}  // namespace scenario
