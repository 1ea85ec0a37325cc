// The regular expressions of "save" events, kept to this file: GCC 12 reports uninitialised
// members inside libstdc++'s own regex automaton when it is built with the sanitizers (a false
// report from the header, not from this code), so the warning is off here alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <regex>

#include "Scenario.h"
#include "ScenarioValues.h"

namespace scenario {

void checkPattern(const std::string& pattern) {
    try {
        if (std::regex(pattern).mark_count() != 1)
            throw ScenarioError("\"pattern\" must hold exactly one group (...)");
    } catch (const std::regex_error& e) {
        throw ScenarioError(std::string("\"pattern\" is no regular expression: ") + e.what());
    }
}

std::optional<std::string> firstGroup(const std::string& pattern, const std::string& text) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return std::nullopt;
    return m[1].str();
}

}  // namespace scenario
