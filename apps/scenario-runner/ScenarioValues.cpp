/*
 * Replaces "${name|filter}" references in scenario texts with saved values and keeps those values
 * in a JSON file between runs. One scanner, scan, holds the whole syntax and reports pieces
 * through callbacks; referencedNames uses it to check a text and expand to fill it in, so both
 * accept the same references. SavedValues reads its file once, on construction, and rewrites it on
 * each save.
 */
#include "ScenarioValues.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scenario.h"

namespace scenario {

namespace {

struct Reference {
    size_t begin = 0, end = 0;  // the whole "${...}", end one past the brace
    std::string name;
    std::vector<std::string> filters;
};

// Yields at least one part, even for empty input, so the caller may read parts[0] unchecked.
// "code|lower" gives "code" and "lower"; a trailing bar gives an empty last part, later refused as
// an unknown filter.
std::vector<std::string> splitBars(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = s.find('|', start);
        parts.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

/// Walks `text`, handing literal pieces and references to the callbacks in order.
template <class Literal, class Ref>
void scan(const std::string& text, Literal literal, Ref ref) {
    size_t i = 0;
    while (i < text.size()) {
        // The escape must be tested before the reference: otherwise "$${a}" would yield a plain
        // "$" and then be read as the reference "${a}".
        if (text.compare(i, 3, "$${") == 0) {
            literal("${");
            i += 3;
            continue;
        }
        if (text.compare(i, 2, "${") != 0) {
            literal(std::string(1, text[i]));
            ++i;
            continue;
        }
        // The first closing brace ends the reference, so references do not nest. In "x-${code}", i
        // is 2 and close is 8, which makes the inner text the 4 characters from position 4.
        const size_t close = text.find('}', i + 2);
        if (close == std::string::npos)
            throw ScenarioError("\"" + text +
                                "\": \"${\" without a closing \"}\" (write \"$${\" for a literal)");
        Reference r;
        r.begin = i;
        r.end = close + 1;
        std::vector<std::string> parts = splitBars(text.substr(i + 2, close - i - 2));
        r.name = parts[0];
        if (!validValueName(r.name))
            throw ScenarioError("\"" + text + "\": \"${" + text.substr(i + 2, close - i - 2) +
                                "}\" names no value (letters, digits, - and _)");
        r.filters.assign(parts.begin() + 1, parts.end());
        ref(r);
        i = close + 1;
    }
}

std::string applyFilter(const std::string& filter, std::string v) {
    if (filter == "lower") {
        // The cast to unsigned char matters: std::tolower is undefined for the negative values a
        // plain char can hold.
        for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (filter == "upper") {
        for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        throw ScenarioError("unknown filter \"" + filter + "\"; accepted: lower, upper");
    }
    return v;
}

}  // namespace

bool validValueName(const std::string& name) {
    return !name.empty() && name.find_first_not_of(
                                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "0123456789-_") == std::string::npos;
}

std::string valuesFileIn(const std::string& serviceDir) {
    return (std::filesystem::path(serviceDir) / "scenario-values.json").string();
}

std::set<std::string> referencedNames(const std::string& text) {
    std::set<std::string> names;
    scan(
        text, [](const std::string&) {},
        [&](const Reference& r) {
            // Run on an empty text just for its exception, so a misspelt filter shows up before
            // any value has been saved.
            for (const std::string& f : r.filters) applyFilter(f, "");
            names.insert(r.name);
        });
    return names;
}

SavedValues::SavedValues(std::string file) : file_(std::move(file)) {
    if (file_.empty() || !std::filesystem::exists(file_)) return;
    std::ifstream in(file_);
    std::stringstream buf;
    buf << in.rdbuf();
    // With exceptions turned off, malformed JSON comes back as a discarded value, which is no
    // object and so meets the same error below.
    nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, false);
    if (!j.is_object()) throw std::runtime_error("the saved values in " + file_ + " are not a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it->is_string())
            throw std::runtime_error("the saved value \"" + it.key() + "\" in " + file_ + " is not a text");
        values_[it.key()] = it->get<std::string>();
    }
}

void SavedValues::save(const std::string& name, const std::string& value) {
    values_[name] = value;
    if (file_.empty()) return;
    const nlohmann::json j(values_);
    const std::string tmp = file_ + ".tmp";
    {
        // Writing beside the target and renaming afterwards keeps a half-written file from
        // replacing the old one. The inner block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump(1) << "\n";
        if (!out) throw std::runtime_error("cannot write " + tmp);
    }
    std::filesystem::rename(tmp, file_);
}

std::string SavedValues::expand(const std::string& text) const {
    std::string out;
    scan(
        text, [&](const std::string& piece) { out += piece; },
        [&](const Reference& r) {
            auto it = values_.find(r.name);
            if (it == values_.end()) {
                std::string known;
                for (const auto& [k, v] : values_) known += (known.empty() ? "" : ", ") + k;
                throw ScenarioError("unknown value \"${" + r.name +
                                    "}\"; saved so far: " + (known.empty() ? "none" : known));
            }
            std::string v = it->second;
            // Filters apply left to right: "Ab1" with lower, then upper, becomes "ab1", then
            // "AB1". The result is appended without another scan, so a "${" inside a saved value
            // stays as it is.
            for (const std::string& f : r.filters) v = applyFilter(f, v);
            out += v;
        });
    return out;
}

}  // namespace scenario
