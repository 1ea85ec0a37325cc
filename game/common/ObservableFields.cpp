/*
 * Answers lookups by "Type.field" from two process-wide tables: one maps a type name to its fields
 * and reader, the other a full name to a getter. Has and Read try the static getters first and
 * split the name only when that finds nothing. Registration fills the tables, so a name is unknown
 * until its registration has run.
 */
#include "game/common/ObservableFields.h"

#include <algorithm>

namespace game {

std::map<std::string, ObservableFields::TypeEntry>& ObservableFields::registry() {
    static std::map<std::string, TypeEntry> r;
    return r;
}

std::map<std::string, std::function<nlohmann::json()>>& ObservableFields::statics() {
    static std::map<std::string, std::function<nlohmann::json()>> s;
    return s;
}

namespace {
bool split(const std::string& qualified, std::string& type, std::string& field) {
    // Cuts at the first dot: "A.b.c" gives "A" and "b.c", while "A", ".b" and "A." are refused.
    const auto dot = qualified.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= qualified.size()) return false;
    type = qualified.substr(0, dot);
    field = qualified.substr(dot + 1);
    return true;
}
}  // namespace

bool ObservableFields::Has(const std::string& qualified) {
    if (statics().count(qualified)) return true;
    std::string type, field;
    if (!split(qualified, type, field)) return false;
    auto it = registry().find(type);
    if (it == registry().end()) return false;
    for (const auto& f : it->second.fields)
        if (f == field) return true;
    return false;
}

std::optional<nlohmann::json> ObservableFields::Read(const std::string& qualified) {
    if (auto it = statics().find(qualified); it != statics().end()) return it->second();
    std::string type, field;
    if (!split(qualified, type, field)) return std::nullopt;
    auto it = registry().find(type);
    if (it == registry().end()) return std::nullopt;
    return it->second.read(field);
}

std::vector<std::string> ObservableFields::Names() {
    std::vector<std::string> out;
    for (const auto& [type, entry] : registry())
        for (const auto& f : entry.fields) out.push_back(type + "." + f);
    // A name present in both tables is listed once.
    for (const auto& [name, getter] : statics())
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace game
