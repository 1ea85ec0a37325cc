/*
 * Moves values between parsed JSON and record fields, one key per call. The Reader methods look a
 * key up, leave the field untouched when it is missing or null, check the JSON type, and only then
 * assign. A mismatch goes to fail, which throws with the path that WirePath builds by walking its
 * parent links.
 */
#include "tournament/client/WireBinding.h"

#include <limits>

namespace Tolvyn::Wire {

namespace {
// The library's type_name says "number" for both kinds, so they are told apart here.
const char* typeName(const nlohmann::json& j) {
    if (j.is_number_integer()) return "integer";
    if (j.is_number_float()) return "fraction";
    return j.type_name();
}
}  // namespace

// Recurses to the root, whose empty path adds no leading dot: key "a", then index 3, then key "b"
// gives "a[3].b".
std::string WirePath::str() const {
    std::string base = parent ? parent->str() : std::string();
    if (key) return base.empty() ? std::string(key) : base + "." + key;
    if (parent) return base + "[" + std::to_string(index) + "]";
    return base;
}

std::string WirePath::child(const char* k) const {
    const std::string base = str();
    return base.empty() ? std::string(k) : base + "." + k;
}

void Reader::fail(const std::string& path, const char* expected, const nlohmann::json& got) {
    throw WireFormatError("\"" + path + "\": expected " + expected + ", got " + typeName(got));
}

void Reader::text(const char* key, std::string& out) {
    nlohmann::json* v = find(key);
    if (!v) return;
    if (!v->is_string()) fail(at(key), "text", *v);
    // Empties the document's string, so a key can be read only once.
    out = std::move(v->get_ref<std::string&>());
}

void Reader::integer(const char* key, int& out) {
    nlohmann::json* v = find(key);
    if (!v) return;
    // Unsigned values go first: read as int64_t, 18446744073709551615 would wrap to -1 and pass
    // the range check below.
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) fail(at(key), "32-bit integer", *v);
        out = static_cast<int>(u);
        return;
    }
    if (!v->is_number_integer()) fail(at(key), "32-bit integer", *v);
    const auto i = v->get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        fail(at(key), "32-bit integer", *v);
    out = static_cast<int>(i);
}

void Reader::boolean(const char* key, bool& out) {
    nlohmann::json* v = find(key);
    if (!v) return;
    if (!v->is_boolean()) fail(at(key), "true or false", *v);
    out = v->get<bool>();
}

void Reader::map(const char* key, TextMap& out) {
    nlohmann::json* v = find(key);
    if (!v) return;
    if (!v->is_object()) fail(at(key), "object of text", *v);
    // Entries are checked while filling, so a failure leaves the map partly filled.
    out.clear();
    for (auto it = v->begin(); it != v->end(); ++it) {
        if (it->is_null()) {
            out.emplace(it.key(), std::string());
            continue;
        }
        if (!it->is_string()) fail(at(key) + "." + it.key(), "text", *it);
        out.emplace(it.key(), std::move(it->get_ref<std::string&>()));
    }
}

void Writer::map(const char* key, const TextMap& v) {
    // An empty map is written as {}, not null.
    auto obj = nlohmann::ordered_json::object();
    for (const auto& [k, val] : v) obj[k] = val;
    out_[key] = std::move(obj);
}

}  // namespace Tolvyn::Wire
