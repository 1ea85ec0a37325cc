#pragma once
// Values a scenario saves under a name and uses later, in the same run or in a later run against
// the same kept service: {"at": 5, "save": "ui:PATH.text", "as": "code"} keeps what the field shows,
// and "${code}" in a typed text or an interface path stands for it. Filters after a bar change the
// value: "${code|lower}", "${code|upper}", "${code|lower|upper}". "$${" is a literal "${".
//
// With a kept service folder the values live in its file "scenario-values.json", so a second
// player's scenario can type the code the first player's run read off the screen.

#include <map>
#include <optional>
#include <set>
#include <string>

namespace scenario {

/// The values known to a run, kept in a file when one is given.
class SavedValues {
public:
    /// The values of `file` (none when it does not exist); an empty name keeps them in memory.
    /// Throws std::runtime_error when the file exists but is not an object of texts.
    explicit SavedValues(std::string file = "");

    /// Keeps `value` under `name` (and writes the file at once).
    void save(const std::string& name, const std::string& value);
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    const std::map<std::string, std::string>& all() const { return values_; }

    /// `text` with every "${name|filter...}" replaced; throws ScenarioError for an unknown name
    /// or filter, naming the values known so far.
    std::string expand(const std::string& text) const;

private:
    std::string file_;
    std::map<std::string, std::string> values_;
};

/// The names `text` refers to by "${...}"; throws ScenarioError for a reference that is not
/// closed or names no value ("${}").
std::set<std::string> referencedNames(const std::string& text);

/// True for a name of letters, digits, - and _.
bool validValueName(const std::string& name);

/// Throws ScenarioError unless `pattern` is a regular expression with exactly one group.
void checkPattern(const std::string& pattern);
/// The first group of the first match of `pattern` in `text`; none without a match.
std::optional<std::string> firstGroup(const std::string& pattern, const std::string& text);

/// The file a kept service folder holds the values in.
std::string valuesFileIn(const std::string& serviceDir);

}  // namespace scenario
