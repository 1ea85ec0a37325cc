/*
 * Turns JSON layout files into checked documents and builds trees of UI objects from them. Text is
 * parsed into a library first; resolving then expands the templates of a layout, indexes its
 * elements by path, and checks components, settings and references against the schema registry. A
 * layout that raised a problem gets no document, and the building code relies on that, since it
 * reads values without checking their shape again. Building works in two passes, objects and
 * components first and settings second, so that a reference may point to an element further down.
 * The folder functions at the end run the whole chain and register the resulting documents as
 * prefabs.
 */
#include "tournament/screens/ScreenLayout.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UI.h"
#include "tournament/screens/ScreenSchema.h"

namespace Tolvyn::Tourney::UI::Layout {

// Gives "file: element: message", or "file: message" when the problem concerns the file as a whole
// and has no element path.
std::string LayoutProblem::text() const {
    std::string out = file;
    if (!element.empty()) out += ": " + element;
    return out + ": " + message;
}

namespace {
std::string joinProblems(const std::vector<LayoutProblem>& problems) {
    std::string out;
    for (const auto& p : problems) out += (out.empty() ? "" : "\n") + p.text();
    return out;
}
}  // namespace

// The base class is initialised before the members, so what() gets its joined text while
// `problems` is still full; after that the list is moved into problems_.
LayoutError::LayoutError(std::vector<LayoutProblem> problems)
    : std::runtime_error(joinProblems(problems)), problems_(std::move(problems)) {}

// ---- palette and values --------------------------------------------------------------------

namespace {

struct NamedColour {
    const char* name;
    engine::Color colour;
};

// Takes channels from 0 to 255 but alpha already from 0 to 1. A caller with an alpha byte has to
// divide it by 255 first, as parseColour does.
engine::Color rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            a};
}

// These names are what a layout may write in place of a hex colour. The table is built on the
// first call and shared afterwards, so references to it stay valid.
const std::vector<NamedColour>& palette() {
    static const std::vector<NamedColour> p = {
        {"background", rgb(0x0E, 0x17, 0x26)},
        {"panel", rgb(0x16, 0x23, 0x3A, 0.92f)},
        {"raised", rgb(0x1F, 0x31, 0x50)},
        {"accent", rgb(0xFF, 0xB4, 0x00)},
        {"live", rgb(0x2E, 0xC4, 0xF1)},
        {"success", rgb(0x3B, 0xD1, 0x6F)},
        {"danger", rgb(0xFF, 0x4D, 0x5E)},
        {"text", rgb(0xF5, 0xF7, 0xFA)},
        {"muted", rgb(0x9A, 0xA7, 0xB8)},
        {"white", rgb(255, 255, 255)},
        {"black", rgb(0, 0, 0)},
        {"clear", rgb(0, 0, 0, 0.0f)},
    };
    return p;
}

// Returns -1 for a character that is no hex digit; parseColour tests both digits for that before
// it combines them into a byte.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Parses a colour text; returns the problem (empty when fine).
std::string parseColour(const Json& v, engine::Color& out) {
    if (!v.is_string()) return "a colour is a text (\"#RRGGBB\", \"#RRGGBBAA\" or a palette name)";
    const std::string s = v.get<std::string>();
    if (!s.empty() && s[0] == '#') {
        if (s.size() != 7 && s.size() != 9) return "colour \"" + s + "\" is not #RRGGBB or #RRGGBBAA";
        // Alpha starts at 255, so a six-digit colour is opaque. "#FFB400" gives 255, 180, 0, 255,
        // while "#FFB40080" also fills the fourth byte with 128, an alpha of about 0.5. The length
        // test above guarantees that the digits come in whole pairs.
        int bytes[4] = {0, 0, 0, 255};
        for (size_t i = 1, k = 0; i + 1 < s.size() + 1 && i < s.size(); i += 2, ++k) {
            const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return "colour \"" + s + "\" has a character that is not hexadecimal";
            bytes[k] = hi * 16 + lo;
        }
        out = rgb(bytes[0], bytes[1], bytes[2], static_cast<float>(bytes[3]) / 255.0f);
        return {};
    }
    const auto slash = s.find('/');
    const std::string name = s.substr(0, slash);
    for (const auto& [n, c] : palette()) {
        if (name != n) continue;
        out = c;
        // The number after the slash replaces the palette colour's own alpha and does not multiply
        // it: "panel/0.5" has alpha 0.5, not 0.46. Without a slash "panel" keeps its 0.92.
        if (slash != std::string::npos) {
            const std::string a = s.substr(slash + 1);
            char* end = nullptr;
            const float alpha = std::strtof(a.c_str(), &end);
            // The empty test is needed because strtof reads nothing from an empty text and leaves
            // `end` on the terminator, which would pass as 0. The test on *end rejects trailing
            // characters, as in "0.5x".
            if (a.empty() || *end != '\0' || alpha < 0.0f || alpha > 1.0f)
                return "colour \"" + s + "\": the alpha after '/' is a number from 0 to 1";
            out.a = alpha;
        }
        return {};
    }
    return "colour \"" + s + "\" is neither #RRGGBB(AA) nor a palette name";
}

// The guard for vec2 and the other readers that use at() and get<float>(), which throw on a short
// list or on an entry that is not a number. The length has to match exactly.
bool isNumberList(const Json& v, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    return std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); });
}

engine::Vector2 vec2(const Json& v) {
    return {v.at(0).get<float>(), v.at(1).get<float>()};
}

// Anchors are fractions of the parent. Where min and max agree on an axis the element hangs on a
// point; where they differ it stretches along that axis.
struct AnchorPreset {
    const char* name;
    engine::Vector2 min, max;
};

// y grows upwards, so the "top" presets have y = 1 and the "bottom" ones y = 0. The order of the
// table is also the order in which rectProblem lists the names in its message.
const std::vector<AnchorPreset>& anchorPresets() {
    static const std::vector<AnchorPreset> p = {
        {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"top-left", {0, 1}, {0, 1}},
        {"top", {0.5f, 1}, {0.5f, 1}},
        {"top-right", {1, 1}, {1, 1}},
        {"left", {0, 0.5f}, {0, 0.5f}},
        {"right", {1, 0.5f}, {1, 0.5f}},
        {"bottom-left", {0, 0}, {0, 0}},
        {"bottom", {0.5f, 0}, {0.5f, 0}},
        {"bottom-right", {1, 0}, {1, 0}},
        {"stretch", {0, 0}, {1, 1}},
        {"stretch-top", {0, 1}, {1, 1}},
        {"stretch-middle", {0, 0.5f}, {1, 0.5f}},
        {"stretch-bottom", {0, 0}, {1, 0}},
        {"stretch-left", {0, 0}, {0, 1}},
        {"stretch-center", {0.5f, 0}, {0.5f, 1}},
        {"stretch-right", {1, 0}, {1, 1}},
    };
    return p;
}

const AnchorPreset* anchorPreset(const std::string& n) {
    for (const auto& p : anchorPresets())
        if (n == p.name) return &p;
    return nullptr;
}

// Returns the first problem found, or an empty text. applyRect reads the same keys without testing
// their kinds, so a new rect setting has to be added to both functions.
std::string rectProblem(const Json& rect) {
    if (!rect.is_object()) return "\"rect\" is an object";
    for (const auto& [k, v] : rect.items()) {
        if (k == "anchor") {
            if (!v.is_string() || !anchorPreset(v.get<std::string>())) {
                std::string names;
                for (const auto& p : anchorPresets())
                    names += std::string(names.empty() ? "" : ", ") + p.name;
                return "rect.anchor is one of " + names;
            }
        } else if (k == "anchorMin" || k == "anchorMax" || k == "pivot" || k == "pos" || k == "size") {
            if (!isNumberList(v, 2)) return "rect." + k + " is a list of two numbers";
        } else if (k == "offsets") {
            if (!isNumberList(v, 4))
                return "rect.offsets is a list of four numbers (left, bottom, right, top)";
        } else if (k == "scale") {
            if (!v.is_number() && !isNumberList(v, 2))
                return "rect.scale is a number or a list of two numbers";
        } else {
            return "rect has no setting \"" + k + "\"";
        }
    }
    // A preset and explicit anchors set the same two values, and offsets fix the same edges as
    // position and size. Giving both would make the result depend on the order of steps in
    // applyRect, so the pairs are refused here.
    if (rect.contains("anchor") && (rect.contains("anchorMin") || rect.contains("anchorMax")))
        return "rect gives both \"anchor\" and \"anchorMin\"/\"anchorMax\"";
    if (rect.contains("offsets") && (rect.contains("pos") || rect.contains("size")))
        return "rect gives both \"offsets\" and \"pos\"/\"size\"";
    return {};
}

// Expects a rect that rectProblem accepted, or null for an element without one, which keeps the
// rectangle it was created with. Anchors go first because the size step below reads them back to
// see which axes stretch.
void applyRect(engine::RectTransform* rt, const Json& rect) {
    if (rect.is_null()) return;
    if (auto it = rect.find("anchor"); it != rect.end()) {
        const AnchorPreset* p = anchorPreset(it->get<std::string>());
        rt->setAnchors(p->min, p->max);
    }
    if (auto it = rect.find("anchorMin"); it != rect.end()) rt->setAnchorMin(vec2(*it));
    if (auto it = rect.find("anchorMax"); it != rect.end()) rt->setAnchorMax(vec2(*it));
    if (auto it = rect.find("pivot"); it != rect.end()) rt->setPivot(vec2(*it));
    // The four numbers are insets from the anchored edges, so right and top are negated. [10, 20,
    // 30, 40] sets the minimum offset to (10, 20) and the maximum to (-30, -40).
    if (auto it = rect.find("offsets"); it != rect.end()) {
        rt->setOffsetMin({it->at(0).get<float>(), it->at(1).get<float>()});
        rt->setOffsetMax({-it->at(2).get<float>(), -it->at(3).get<float>()});
    }
    if (auto it = rect.find("size"); it != rect.end()) {
        // Offsets already determine the size, so this branch leaves them alone. With "stretch-top"
        // the x anchors are 0 and 1 and the y anchors both 1: the width delta becomes 0, and the
        // height keeps the value the object had before.
        rt->setSizeDelta(vec2(*it));
    } else if (!rect.contains("offsets")) {
        // A stretched axis without a size fills its parent exactly.
        engine::Vector2 sd = rt->sizeDelta();
        if (rt->anchorMin().x != rt->anchorMax().x) sd.x = 0;
        if (rt->anchorMin().y != rt->anchorMax().y) sd.y = 0;
        rt->setSizeDelta(sd);
    }
    if (auto it = rect.find("pos"); it != rect.end()) rt->setAnchoredPosition(vec2(*it));
    // One number scales x and y alike, so 2 and [2, 2] mean the same; z stays 1.
    if (auto it = rect.find("scale"); it != rect.end()) {
        const engine::Vector2 s =
            it->is_number() ? engine::Vector2{it->get<float>(), it->get<float>()} : vec2(*it);
        rt->setLocalScale({s.x, s.y, 1});
    }
}

}  // namespace

namespace detail {
engine::Color ColourOf(const Json& v, BuildContext& ctx) {
    return ctx.colour(v);
}
engine::Vector2 Vec2Of(const Json& v) {
    return vec2(v);
}
// Accepts two or three numbers and takes z as 0 when the third is absent.
engine::Vector3 Vec3Of(const Json& v) {
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.size() > 2 ? v.at(2).get<float>() : 0.0f};
}
}  // namespace detail

// ---- reading -------------------------------------------------------------------------------

namespace {
// Turns a parse exception into `ok` and `error`, so that one broken file does not stop the reading
// of the others. After a failure the returned value is null JSON, hence callers have to look at
// `ok` before using it.
Json parseOrNote(const std::string& text, bool& ok, std::string& error) {
    try {
        Json j = Json::parse(text);
        ok = true;
        return j;
    } catch (const Json::parse_error& e) {
        ok = false;
        error = std::string("not valid JSON: ") + e.what();
        return {};
    }
}
}  // namespace

// Parses and stores the text, nothing more: even a syntax error is kept in the entry until Resolve
// reports it. Adding the same resource again replaces the earlier entry, and documents change only
// with the next Resolve.
void LayoutLibrary::AddLayout(const std::string& resource, const std::string& file, const std::string& text) {
    Raw r;
    r.file = file;
    r.json = parseOrNote(text, r.parsed, r.parseError);
    layouts_[resource] = std::move(r);
}

void LayoutLibrary::AddTemplates(const std::string& name, const std::string& file, const std::string& text) {
    Raw r;
    r.file = file;
    r.json = parseOrNote(text, r.parsed, r.parseError);
    templateFiles_[name] = std::move(r);
}

// std::move is just a cast, so p.name is still intact when it serves as the key; the contents move
// in the assignment itself. A later picture of the same name replaces the earlier one.
void LayoutLibrary::AddPicture(PictureInfo p) {
    pictures_[p.name] = std::move(p);
}

// Reads the manifest, an object of picture name to size and optional border. A faulty entry is
// noted and skipped while the others are still added. With the prefix "ui/pictures/" a picture
// "box" gets the texture "ui/pictures/box".
void LayoutLibrary::AddPictures(const std::string& file, const std::string& text,
                                const std::string& texturePrefix) {
    bool ok = false;
    std::string error;
    const Json j = parseOrNote(text, ok, error);
    if (!ok || !j.is_object()) {
        pictureProblems_.push_back({file, "", ok ? "the picture manifest is an object of pictures" : error});
        return;
    }
    for (const auto& [name, v] : j.items()) {
        // The contains tests have to come before the [] reads: on a const JSON object, [] with an
        // absent key is undefined behaviour.
        if (!v.is_object() || !v.contains("width") || !v.contains("height") ||
            !v["width"].is_number_integer() || !v["height"].is_number_integer()) {
            pictureProblems_.push_back({file, name, "a picture has an integer \"width\" and \"height\""});
            continue;
        }
        PictureInfo p;
        p.name = name;
        p.texture = texturePrefix + name;
        p.width = v["width"].get<int>();
        p.height = v["height"].get<int>();
        if (auto b = v.find("border"); b != v.end()) {
            if (!isNumberList(*b, 4)) {
                pictureProblems_.push_back(
                    {file, name, "\"border\" is four numbers (left, bottom, right, top)"});
                continue;
            }
            for (int k = 0; k < 4; ++k) p.border[k] = b->at(static_cast<size_t>(k)).get<float>();
        }
        AddPicture(std::move(p));
    }
}

// Returns null for an unknown resource, for a layout whose problems kept Resolve from storing it,
// and before Resolve has run.
std::shared_ptr<const Document> LayoutLibrary::document(const std::string& resource) const {
    auto it = docs_.find(resource);
    return it == docs_.end() ? nullptr : it->second;
}

// ---- expansion and checking ----------------------------------------------------------------

namespace {

// Limits how many templates may be nested inside one another, not how deep the element tree goes.
// It ends the expansion of a template that uses itself, directly or through others.
constexpr int kMaxTemplateDepth = 8;

/// Replaces "{{name}}" placeholders in every text of `j`. A text that is exactly one placeholder
/// takes the value itself (any kind); placeholders inside longer texts take its text.
void substitute(Json& j, const Json& with, std::set<std::string>& missing) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The whole text has to be one placeholder for the value to keep its kind: with w = 120,
        // "{{w}}" becomes the number 120, fit for a size. The search for a second "{{" sends texts
        // such as "{{a}}{{b}}" to the joining loop below.
        if (s.size() > 4 && s.rfind("{{", 0) == 0 && s.find("}}") == s.size() - 2 &&
            s.find("{{", 2) == std::string::npos) {
            const std::string key = s.substr(2, s.size() - 4);
            if (auto it = with.find(key); it != with.end()) {
                j = *it;
            } else {
                missing.insert(key);
            }
            return;
        }
        // Copies the plain stretches and fills the gaps: "Top {{n}}" with n = 3 becomes "Top 3". A
        // "{{" without a closing "}}" stays as written. Inserted values are not scanned again, so
        // a value that itself contains braces cannot trigger further replacement.
        std::string out;
        size_t pos = 0;
        while (true) {
            const size_t open = s.find("{{", pos);
            const size_t close = open == std::string::npos ? open : s.find("}}", open + 2);
            if (close == std::string::npos) {
                out += s.substr(pos);
                break;
            }
            out += s.substr(pos, open - pos);
            const std::string key = s.substr(open + 2, close - open - 2);
            auto it = with.find(key);
            if (it == with.end()) {
                missing.insert(key);
            } else {
                // Texts go in as they are, because dump() would put quotes around them; numbers,
                // booleans and lists use their JSON form.
                out += it->is_string() ? it->get<std::string>() : it->dump();
            }
            pos = close + 2;
        }
        j = out;
    } else if (j.is_array() || j.is_object()) {
        // Only the values of an object are visited, so a placeholder in a key is left alone.
        for (auto& x : j) substitute(x, with, missing);
    }
}

/// `over` laid over `base`: objects merge key by key (recursively), everything else replaces.
void overlay(Json& base, const Json& over) {
    if (!base.is_object() || !over.is_object()) {
        base = over;
        return;
    }
    for (const auto& [k, v] : over.items()) {
        // Merging lets an element change one setting of a template and keep the rest: a rect with
        // "pos" and "size", overlaid by one with just "size", keeps its "pos". Lists are replaced
        // as a whole, which is why expand takes "children" out before it calls this.
        if (base.contains(k) && base[k].is_object() && v.is_object()) {
            overlay(base[k], v);
        } else {
            base[k] = v;
        }
    }
}

constexpr const char* kSelf = "self/";
// Stands in for "{{self/}}" between substitution and the moment the element's final name is known.
// The control characters keep it apart from ordinary text in a layout.
constexpr const char* kSelfMark = "\x01self\x01";

// Swaps the mark for the real path prefix in all texts below `j`. The search resumes behind the
// inserted prefix, so inserted text is not examined again.
void replaceMark(Json& j, const std::string& prefix) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        const std::string mark = kSelfMark;
        for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at + prefix.size()))
            s.replace(at, mark.size(), prefix);
        j = s;
    } else if (j.is_array() || j.is_object()) {
        for (auto& x : j) replaceMark(x, prefix);
    }
}

// The keys an element may have. Expansion removes "use" and "with" before this check is reached,
// so unknown keys of a template and of the element using it are both caught in the merged result.
const std::set<std::string>& elementKeys() {
    static const std::set<std::string> k = {"name",     "active", "rect", "components",
                                            "children", "use",    "with"};
    return k;
}

}  // namespace

// The state for expanding one layout file. `localTemplates` points into the library's stored JSON
// and `problems` is the caller's list, so both have to outlive this object. A step that returns
// false has already noted a problem, which Resolve relies on to hold the document back.
struct LayoutLibrary::Expanding {
    LayoutLibrary& lib;
    std::string file;
    const Json* localTemplates = nullptr;
    std::vector<LayoutProblem>& problems;

    void problem(const std::string& element, const std::string& message) {
        problems.push_back({file, element, message});
    }

    /// The template named by "use": "File/Name" from a template file, or a name of the file's own.
    const Json* findTemplate(const std::string& use, std::string& why) const {
        const auto slash = use.find('/');
        if (slash == std::string::npos) {
            if (localTemplates && localTemplates->is_object() && localTemplates->contains(use))
                return &(*localTemplates)[use];
            why = "no template \"" + use + "\" in the file's \"templates\"";
            return nullptr;
        }
        auto f = lib.templateFiles_.find(use.substr(0, slash));
        if (f == lib.templateFiles_.end() || !f->second.parsed) {
            why = "no template file \"" + use.substr(0, slash) + "\" (assets/ui/Templates/" +
                  use.substr(0, slash) + ".json)";
            return nullptr;
        }
        const Json& t = f->second.json;
        const std::string name = use.substr(slash + 1);
        if (!t.is_object() || !t.contains("templates") || !t["templates"].contains(name)) {
            why = "template file \"" + use.substr(0, slash) + "\" has no template \"" + name + "\"";
            return nullptr;
        }
        return &t["templates"][name];
    }

    /// Expands templates of `in` into `out` (shape only; components are checked later).
    bool expand(const Json& in, const std::string& parentPath, Element& out, int depth) {
        // The path used in messages, starting with the root's own name, such as
        // "Root/Header/Back". An element without a usable name shows up as "?", so its problems
        // can still be placed.
        const std::string here = parentPath.empty()
                                     ? (in.is_object() && in.contains("name") && in["name"].is_string()
                                            ? in["name"].get<std::string>()
                                            : "?")
                                     : parentPath + "/" +
                                           (in.is_object() && in.contains("name") && in["name"].is_string()
                                                ? in["name"].get<std::string>()
                                                : "?");
        if (!in.is_object()) {
            problem(here, "an element is an object");
            return false;
        }
        Json el = in;
        if (auto use = in.find("use"); use != in.end()) {
            if (!use->is_string()) {
                problem(here, "\"use\" names a template");
                return false;
            }
            // Depth grows by one for each template entered and is handed unchanged to children. A
            // template that contains itself as a child is therefore stopped as well, once eight
            // levels have been entered.
            if (depth >= kMaxTemplateDepth) {
                problem(here,
                        "templates nest deeper than " + std::to_string(kMaxTemplateDepth) + " (a loop?)");
                return false;
            }
            std::string why;
            const Json* t = findTemplate(use->get<std::string>(), why);
            if (!t) {
                problem(here, why);
                return false;
            }
            // Works on a copy, because filling placeholders and merging settings change the body,
            // and the stored template has to stay as written for its other uses.
            Json body = *t;
            std::set<std::string> missing;
            Json with = in.value("with", Json::object());
            if (!with.is_object()) {
                problem(here, "\"with\" is an object of placeholder values");
                return false;
            }
            // Set after the caller's values, so "self/" is reserved and an entry of that name in
            // "with" is overwritten. The real path cannot go in yet: the element may override the
            // template's name, and that happens in the overlay further down.
            with[kSelf] = kSelfMark;
            substitute(body, with, missing);
            for (const auto& m : missing)
                problem(here, "template \"" + use->get<std::string>() + "\" needs a value for \"" + m +
                                  "\" in \"with\"");
            if (!missing.empty()) return false;
            // The element's own settings over the template's; its children come after the template's.
            Json own = in;
            own.erase("use");
            own.erase("with");
            Json ownChildren = own.value("children", Json::array());
            own.erase("children");
            overlay(body, own);
            // Own children are appended and not merged by name. One that repeats the name of a
            // template child is reported further down as a duplicate.
            if (!ownChildren.empty()) {
                if (!body.contains("children")) body["children"] = Json::array();
                for (const auto& c : ownChildren) body["children"].push_back(c);
            }
            // "{{self/}}" in a template is the path of the element that uses it, as a prefix
            // ("" at the root, "Header/Back/" below it), so a template can name its own parts.
            std::string rel = here.find('/') == std::string::npos ? "" : here.substr(here.find('/') + 1);
            // The merged body has the final name, which may come from the template. Paths here
            // leave out the root's name: "Back" under "Root/Header" gives "Header/Back", directly
            // under "Root" it gives "Back", and the root itself gives an empty text.
            if (body.contains("name") && body["name"].is_string()) {
                const std::string name = body["name"].get<std::string>();
                rel = parentPath.find('/') == std::string::npos
                          ? (parentPath.empty() ? "" : name)
                          : parentPath.substr(parentPath.find('/') + 1) + "/" + name;
            }
            // This has to happen before the recursive call. If the body uses another template and
            // passes "{{self/}}" on in its "with", the value must already hold this element's
            // path, not that of the inner one.
            replaceMark(body, rel.empty() ? "" : rel + "/");
            Element nested;
            // The merged body is expanded under the same parent, since it takes the place of the
            // using element and is not a child of it. This also handles a template whose body
            // begins with another "use".
            if (!expand(body, parentPath, nested, depth + 1)) return false;
            out = std::move(nested);
            return true;
        }
        for (const auto& [k, v] : el.items())
            if (!elementKeys().count(k)) problem(here, "an element has no key \"" + k + "\"");
        if (!el.contains("name") || !el["name"].is_string() || el["name"].get<std::string>().empty()) {
            problem(here, "an element needs a \"name\"");
            return false;
        }
        out.name = el["name"].get<std::string>();
        if (out.name.find('/') != std::string::npos) problem(here, "a name has no '/'");
        out.path = here;
        if (auto a = el.find("active"); a != el.end()) {
            if (!a->is_boolean())
                problem(here, "\"active\" is true or false");
            else
                out.active = a->get<bool>();
        }
        // From here on a bad setting is noted and left at its default while the work goes on, so
        // that one run reports as many problems as it can.
        if (auto r = el.find("rect"); r != el.end()) {
            if (const std::string why = rectProblem(*r); !why.empty())
                problem(here, why);
            else
                out.rect = *r;
        }
        if (auto c = el.find("components"); c != el.end()) {
            if (!c->is_object()) {
                problem(here, "\"components\" is an object of component name to settings");
            } else {
                for (const auto& [name, settings] : c->items()) out.components.emplace_back(name, settings);
            }
        }
        if (auto ch = el.find("children"); ch != el.end()) {
            if (!ch->is_array()) {
                problem(here, "\"children\" is a list of elements");
            } else {
                // Sibling names have to be unique because the path is the key under which
                // indexElements and Builder find an element. With two of the same name, one would
                // hide the other from references.
                std::set<std::string> names;
                for (const auto& c : *ch) {
                    Element child;
                    // A child that failed is left out and its siblings are still expanded. The
                    // problem it noted keeps the whole layout from being stored.
                    if (!expand(c, here, child, depth)) continue;
                    if (!names.insert(child.name).second)
                        problem(child.path, "two children of one element have the same name");
                    out.children.push_back(std::move(child));
                }
            }
        }
        return true;
    }
};

namespace {

/// Every element by its path relative to the root ("" for the root).
void indexElements(const Element& e, const std::string& rel, std::map<std::string, const Element*>& out) {
    // The pointers lead into the document's own tree, so that tree must not be changed or moved
    // while the index is in use. Unlike the paths in messages, these omit the root's name: a
    // "Back" inside "Header" is "Header/Back".
    out[rel] = &e;
    for (const auto& c : e.children) indexElements(c, rel.empty() ? c.name : rel + "/" + c.name, out);
}

// Wording for problem messages. fieldProblem puts "is " in front, which gives for example "is a
// list of two numbers" behind the field's name.
std::string kindName(FieldKind k) {
    switch (k) {
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::Int:
            return "a whole number";
        case FieldKind::Float:
            return "a number";
        case FieldKind::Text:
            return "a text";
        case FieldKind::TextList:
            return "a list of texts";
        case FieldKind::IntList:
            return "a list of whole numbers";
        case FieldKind::Colour:
            return "a colour";
        case FieldKind::Vec2:
            return "a list of two numbers";
        case FieldKind::Vec3:
            return "a list of three numbers";
        case FieldKind::Sprite:
            return "a picture name";
        case FieldKind::Enum:
            return "one of the names";
        case FieldKind::Object:
            return "an element path";
        case FieldKind::ObjectList:
            return "a list of element paths";
        case FieldKind::Component:
            return "a path of an element with the component";
        case FieldKind::ComponentList:
            return "a list of element paths";
        case FieldKind::Calls:
            return "a list of calls";
        case FieldKind::Custom:
            return "a value";
    }
    return "a value";
}

// Answers the questions of the schema checks about a single layout. It holds references to the
// element index and the pictures, which both have to live longer than the checker.
class Checker : public CheckContext {
public:
    Checker(const std::map<std::string, const Element*>& elements,
            const std::map<std::string, PictureInfo>& pictures)
        : elements_(elements), pictures_(pictures) {}

    bool hasElement(const std::string& path) const override { return elements_.count(path) != 0; }
    bool elementHas(const std::string& path, const std::string& schema) const override {
        auto it = elements_.find(path);
        if (it == elements_.end()) return false;
        if (schema == "RectTransform") return true;  // every element has its rectangle
        // The registry's isA decides the match, so a component listed under another name is
        // accepted where the registry counts it as `schema`.
        const SchemaRegistry& reg = SchemaRegistry::Instance();
        for (const auto& [name, settings] : it->second->components)
            if (reg.isA(name, schema)) return true;
        return false;
    }
    bool hasPicture(const std::string& name) const override { return pictures_.count(name) != 0; }
    std::string colourProblem(const Json& v) const override {
        engine::Color c;
        return parseColour(v, c);
    }
    // Checks a list of calls in the order in which Builder::bindCalls later resolves it: target
    // element, component on it, operation of that component, then the argument. The first misfit
    // is returned. A call without "target" means the root, whose path is the empty text.
    std::string callsProblem(const Json& value, MethodSpec::Arg eventArg) const override {
        if (!value.is_array())
            return "calls are a list of {\"target\": PATH, \"call\": \"Component.operation\"}";
        const SchemaRegistry& reg = SchemaRegistry::Instance();
        for (const auto& call : value) {
            if (!call.is_object() || !call.contains("call") || !call["call"].is_string())
                return "a call is {\"target\": PATH, \"call\": \"Component.operation\", \"arg\": VALUE}";
            for (const auto& [k, v] : call.items())
                if (k != "target" && k != "call" && k != "arg") return "a call has no key \"" + k + "\"";
            const std::string target = call.value("target", std::string());
            const std::string what = call["call"].get<std::string>();
            const auto dot = what.find('.');
            if (dot == std::string::npos) return "call \"" + what + "\" is not \"Component.operation\"";
            const std::string comp = what.substr(0, dot), op = what.substr(dot + 1);
            if (!hasElement(target)) return "call target \"" + target + "\" is no element of this layout";
            if (!elementHas(target, comp)) return "call target \"" + target + "\" carries no " + comp;
            const ComponentSchema* s = reg.find(comp);
            const MethodSpec* m = s ? s->method(op) : nullptr;
            if (!m) return comp + " has no operation \"" + op + "\"";
            if (m->arg == MethodSpec::Arg::None) {
                if (call.contains("arg")) return "operation " + what + " takes no \"arg\"";
                continue;
            }
            // The argument may be left out when the event delivers the same kind: a Bool operation
            // bound to a Bool event receives the event's value. For an event of another kind the
            // layout has to give the argument itself.
            if (!call.contains("arg")) {
                if (m->arg != eventArg) return "operation " + what + " needs an \"arg\"";
                continue;
            }
            const Json& a = call["arg"];
            const bool fits = (m->arg == MethodSpec::Arg::Int && a.is_number_integer()) ||
                              (m->arg == MethodSpec::Arg::Bool && a.is_boolean()) ||
                              (m->arg == MethodSpec::Arg::Text && a.is_string());
            if (!fits) return "\"arg\" of " + what + " is of the wrong kind";
        }
        return {};
    }

private:
    const std::map<std::string, const Element*>& elements_;
    const std::map<std::string, PictureInfo>& pictures_;
};

/// Why `v` does not fit field `f` (empty: it fits).
std::string fieldProblem(const FieldSpec& f, const Json& v, const Checker& ctx) {
    const SchemaRegistry& reg = SchemaRegistry::Instance();
    auto refProblem = [&](const Json& p) -> std::string {
        if (!p.is_string()) return "an element path is a text";
        const std::string path = p.get<std::string>();
        if (!ctx.hasElement(path)) return "\"" + path + "\" is no element of this layout";
        // For component references the element has to exist and also carry the component type that
        // the field expects. For plain object references its existence is enough.
        if (f.kind == FieldKind::Component || f.kind == FieldKind::ComponentList) {
            const ComponentSchema* want = reg.find(f.refTypeId);
            if (!want) return "the referenced component type has no schema";
            if (!ctx.elementHas(path, want->name)) return "element \"" + path + "\" carries no " + want->name;
        }
        return {};
    };
    const std::string wrong = "is " + kindName(f.kind);
    switch (f.kind) {
        case FieldKind::Bool:
            return v.is_boolean() ? "" : wrong;
        case FieldKind::Int:
            return v.is_number_integer() ? "" : wrong;
        case FieldKind::Float:
            return v.is_number() ? "" : wrong;
        case FieldKind::Text:
            return v.is_string() ? "" : wrong;
        case FieldKind::TextList:
            return v.is_array() &&
                           std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_string(); })
                       ? ""
                       : wrong;
        case FieldKind::IntList:
            return v.is_array() && std::all_of(v.begin(), v.end(),
                                               [](const Json& x) { return x.is_number_integer(); })
                       ? ""
                       : wrong;
        case FieldKind::Colour:
            return ctx.colourProblem(v);
        case FieldKind::Vec2:
            return isNumberList(v, 2) ? "" : wrong;
        case FieldKind::Vec3:
            return isNumberList(v, 3) ? "" : wrong;
        case FieldKind::Sprite:
            if (!v.is_string()) return wrong;
            // An empty text passes without a lookup in the manifest.
            if (v.get<std::string>().empty()) return "";
            return ctx.hasPicture(v.get<std::string>())
                       ? ""
                       : "no picture \"" + v.get<std::string>() + "\" in the picture manifest";
        case FieldKind::Enum: {
            if (v.is_string() &&
                std::find(f.enumNames.begin(), f.enumNames.end(), v.get<std::string>()) != f.enumNames.end())
                return "";
            std::string names;
            for (const auto& n : f.enumNames) names += (names.empty() ? "" : ", ") + n;
            return "is one of " + names;
        }
        case FieldKind::Object:
        case FieldKind::Component:
            return refProblem(v);
        case FieldKind::ObjectList:
        case FieldKind::ComponentList:
            if (!v.is_array()) return wrong;
            for (const auto& p : v)
                if (std::string why = refProblem(p); !why.empty()) return why;
            return "";
        case FieldKind::Calls:
            return ctx.callsProblem(v, static_cast<MethodSpec::Arg>(f.eventArg));
        case FieldKind::Custom:
            // A custom field without a check function accepts any value, so its apply function has
            // to cope with whatever the layout holds.
            return f.check ? f.check(v, ctx) : "";
    }
    return {};
}

// Notes the problems of this element and then those of its children, going on after each one.
// Component order matters, because Builder::create adds components in the order listed.
void checkElement(const Element& e, const Checker& ctx, const std::string& file,
                  std::vector<LayoutProblem>& out) {
    const SchemaRegistry& reg = SchemaRegistry::Instance();
    std::set<std::string> seen;
    for (const auto& [name, settings] : e.components) {
        const ComponentSchema* s = reg.find(name);
        if (!s) {
            out.push_back({file, e.path, "no component \"" + name + "\" is known to layouts"});
            continue;
        }
        if (!s->add) out.push_back({file, e.path, name + " cannot be added by a layout"});
        // `seen` holds just the components listed earlier on this element, so a needed one that
        // comes later counts as absent. Names are compared exactly here, without the registry's
        // isA.
        for (const auto& need : s->needs)
            if (!seen.count(need))
                out.push_back(
                    {file, e.path, name + " needs a " + need + " listed before it on the same element"});
        // Recorded before the settings are examined, so that faulty settings do not also make
        // later components report this one as absent.
        seen.insert(name);
        if (!settings.is_object()) {
            out.push_back({file, e.path, name + ": the settings are an object"});
            continue;
        }
        for (const auto& [k, v] : settings.items()) {
            const FieldSpec* f = s->field(k);
            if (!f) {
                out.push_back({file, e.path, name + " has no setting \"" + k + "\""});
                continue;
            }
            if (std::string why = fieldProblem(*f, v, ctx); !why.empty())
                out.push_back({file, e.path, name + "." + k + ": " + why});
        }
        for (const auto& f : s->fields)
            if (f.required && !settings.contains(f.name))
                out.push_back({file, e.path, name + "." + f.name + " must be given"});
    }
    for (const auto& c : e.children) checkElement(c, ctx, file, out);
}

}  // namespace

// Rebuilds the documents from scratch, so call it after the last Add. The result starts with the
// picture problems collected so far, which a second call returns again. Documents handed out
// earlier stay valid for their holders, since they are shared pointers.
std::vector<LayoutProblem> LayoutLibrary::Resolve() {
    std::vector<LayoutProblem> problems = pictureProblems_;
    docs_.clear();
    for (const auto& [name, raw] : templateFiles_)
        if (!raw.parsed) problems.push_back({raw.file, "", raw.parseError});
    for (const auto& [resource, raw] : layouts_) {
        if (!raw.parsed) {
            problems.push_back({raw.file, "", raw.parseError});
            continue;
        }
        // Counted per layout, after the picture and template file problems are in the list. A
        // broken template file thus holds back the layouts that use it, but not the others.
        const size_t before = problems.size();
        const Json& j = raw.json;
        if (!j.is_object() || !j.contains("root")) {
            problems.push_back({raw.file, "", "a layout file is an object with a \"root\" element"});
            continue;
        }
        for (const auto& [k, v] : j.items())
            if (k != "root" && k != "templates" && k != "about")
                problems.push_back({raw.file, "", "a layout file has no key \"" + k + "\""});
        // Shares `problems` by reference, so whatever expansion notes counts towards the
        // comparison with `before` at the end.
        Expanding ex{*this, raw.file, j.contains("templates") ? &j["templates"] : nullptr, problems};
        auto doc = std::make_shared<Document>();
        doc->resource = resource;
        doc->file = raw.file;
        if (!ex.expand(j["root"], "", doc->root, 0)) continue;
        std::map<std::string, const Element*> elements;
        indexElements(doc->root, "", elements);
        Checker checker(elements, pictures_);
        checkElement(doc->root, checker, raw.file, problems);
        // Even an unknown top-level key keeps the document out. Builder depends on this: a stored
        // document has passed all the checks above.
        if (problems.size() == before) docs_[resource] = std::move(doc);
    }
    return problems;
}

// ---- building ------------------------------------------------------------------------------

std::shared_ptr<engine::Sprite> PictureSprite(const PictureInfo& p) {
    // Weak pointers let images that show the same picture share one sprite without the cache
    // keeping it alive. Once the last user lets go, lock() gives null and the next request makes a
    // new sprite. The texture path is the key, so two entries with one texture share a sprite.
    static std::map<std::string, std::weak_ptr<engine::Sprite>> made;
    const std::string key = p.texture;
    if (auto it = made.find(key); it != made.end())
        if (auto s = it->second.lock()) return s;
    auto s = engine::Sprite::Whole(p.texture, p.width, p.height);
    s->name = p.name;
    s->border = {p.border[0], p.border[1], p.border[2], p.border[3]};
    made[key] = s;
    return s;
}

namespace {

// Creates the objects of one document and serves as the context in which their settings are
// applied. It lives for a single Build call; create() fills the tables and settle() uses them.
class Builder : public BuildContext {
public:
    Builder(const std::map<std::string, PictureInfo>& pictures) : pictures_(pictures) {}

    engine::GameObject* object(const std::string& path) const override {
        auto it = objects_.find(path);
        return it == objects_.end() ? nullptr : it->second;
    }
    std::shared_ptr<engine::Sprite> sprite(const std::string& name) const override {
        auto it = pictures_.find(name);
        return it == pictures_.end() ? nullptr : PictureSprite(it->second);
    }
    // Starts from white and ignores the problem text, as the checker has already refused colours
    // that do not parse.
    engine::Color colour(const Json& value) const override {
        engine::Color c = engine::Color::white();
        parseColour(value, c);
        return c;
    }
    void bindCalls(const Json& value,
                   const std::function<void(std::function<void(const std::string&)>)>& subscribe) override {
        // One call, resolved to its component and method when the layout is built, so an event
        // does no lookup by name. `hasArg` is kept apart from `arg` because a null value alone
        // would not tell whether the layout gave one.
        struct Bound {
            engine::Ref<engine::Component> target;
            const MethodSpec* method;
            Json arg;
            bool hasArg;
        };
        std::vector<Bound> calls;
        const SchemaRegistry& reg = SchemaRegistry::Instance();
        for (const auto& call : value) {
            const std::string what = call["call"].get<std::string>();
            const auto dot = what.find('.');
            const ComponentSchema* s = reg.find(what.substr(0, dot));
            // The target component has to exist by now. That holds because settings are applied in
            // settle(), after create() has finished the whole tree.
            engine::GameObject* go = object(call.value("target", std::string()));
            if (!s || !go) continue;
            engine::Component* c = s->find(go);
            const MethodSpec* m = s->method(what.substr(dot + 1));
            if (!c || !m) continue;
            calls.push_back({c, m, call.value("arg", Json()), call.contains("arg")});
        }
        // The list is captured by copy, since the handler outlives this function and the Builder.
        // Calls run in the order of the layout, and one whose target reference has become null is
        // skipped.
        subscribe([calls](const std::string& eventText) {
            for (const auto& b : calls) {
                engine::Component* c = b.target.get();
                if (!c) continue;
                Json arg = b.arg;
                // An argument from the layout wins over the event's value. Otherwise the event
                // text is converted to the method's kind: "true" gives true and any other text
                // false, "12" gives 12, and text without a leading number gives 0.
                if (!b.hasArg) {
                    switch (b.method->arg) {
                        case MethodSpec::Arg::Bool:
                            arg = eventText == "true";
                            break;
                        case MethodSpec::Arg::Int:
                            arg = std::atoi(eventText.c_str());
                            break;
                        case MethodSpec::Arg::Text:
                            arg = eventText;
                            break;
                        case MethodSpec::Arg::None:
                            break;
                    }
                }
                b.method->call(*c, arg);
            }
        });
    }

    // Makes the object, then its components, then its children, so parents exist before what hangs
    // below them. `rel` follows the same rule as in indexElements; if the two differed, checked
    // paths would not be found here.
    engine::GameObject* create(const Element& e, engine::Transform* parent, const std::string& rel) {
        engine::GameObject* go = engine::UI::CreateObject(e.name, parent);
        objects_[rel] = go;
        applyRect(engine::UI::RectOf(go), e.rect);
        const SchemaRegistry& reg = SchemaRegistry::Instance();
        // Settings are queued, not applied. The queue stores a pointer into the document, so the
        // document has to stay alive until settle() is done.
        for (const auto& [name, settings] : e.components)
            if (const ComponentSchema* s = reg.find(name)) pending_.push_back({s, s->add(go), &settings});
        for (const auto& c : e.children)
            create(c, go->transform(), rel.empty() ? c.name : rel + "/" + c.name);
        // Noted for later, so the object stays active while the rest of the tree is created and
        // configured.
        if (!e.active) inactive_.push_back(go);
        return go;
    }

    void settle() {
        // Settings after every object and component exists, so references may point anywhere.
        for (const auto& p : pending_)
            for (const auto& [k, v] : p.settings->items())
                if (const FieldSpec* f = p.schema->field(k)) f->apply(*p.component, v, *this);
        // Deactivation comes last, after all settings have been applied.
        for (engine::GameObject* go : inactive_) go->SetActive(false);
    }

private:
    struct Pending {
        const ComponentSchema* schema;
        engine::Component* component;
        const Json* settings;
    };
    const std::map<std::string, PictureInfo>& pictures_;
    std::map<std::string, engine::GameObject*> objects_;
    std::vector<Pending> pending_;
    std::vector<engine::GameObject*> inactive_;
};

}  // namespace

// Expects a document from Resolve, as the settings are read here without further checks. Both
// steps are needed and in this order: settle() looks up objects and components that create() has
// registered. Returns the root, placed under `parent`.
engine::GameObject* Build(const Document& doc, engine::Transform* parent,
                          const std::map<std::string, PictureInfo>& pictures) {
    Builder b(pictures);
    engine::GameObject* root = b.create(doc.root, parent, "");
    b.settle();
    return root;
}

// ---- the folder of layouts -----------------------------------------------------------------

namespace {
// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// text, which then fails to parse and is reported as invalid JSON under its path.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

void LayoutLibrary::AddFolder(const std::string& dir, const std::string& texturePrefix) {
    namespace fs = std::filesystem;
    // The error_code overloads keep file system errors from being thrown; an error during the walk
    // ends it, and the files found up to then are still used.
    std::error_code ec;
    const fs::path root(dir);
    if (!fs::is_directory(root, ec)) {
        pictureProblems_.push_back({dir, "", "the layout folder does not exist"});
        return;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no defined order. Sorting makes the order of adding, and with it the
    // order of picture problems, the same on each run.
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        const std::string rel = fs::relative(p, root, ec).generic_string();
        // Cuts off the five characters of ".json", which the filter above guarantees.
        // "ClaimRewardPanel.json" becomes the resource "ClaimRewardPanel".
        const std::string resource = rel.substr(0, rel.size() - 5);
        if (rel == "pictures/pictures.json") {
            // The manifest is the one file under "pictures/" that gets read; other JSON files
            // there are skipped by the next branch and not mistaken for layouts.
            AddPictures(p.string(), readFile(p), texturePrefix);
        } else if (rel.rfind("pictures/", 0) == 0) {
            continue;
        } else if (rel.rfind("Templates/", 0) == 0) {
            // Removes the ten characters of "Templates/", so "Templates/Rewards.json" is stored as
            // "Rewards", the part before the slash in a "use" such as "Rewards/Name".
            AddTemplates(resource.substr(10), p.string(), readFile(p));
        } else {
            AddLayout(resource, p.string(), readFile(p));
        }
    }
}

// Loads a folder and registers a prefab for each layout that resolved without a problem; the
// others are left unregistered and nothing is thrown for them. The reasons reach the caller
// through `problemsOut`, and passing null drops them. Pictures are taken from the library at the
// time a prefab is built.
std::shared_ptr<LayoutLibrary> RegisterLayoutFolder(const std::string& dir,
                                                    std::vector<LayoutProblem>* problemsOut) {
    auto lib = std::make_shared<LayoutLibrary>();
    lib->AddFolder(dir, "ui/pictures/");
    std::vector<LayoutProblem> problems = lib->Resolve();
    for (const auto& [resource, doc] : lib->documents()) {
        std::shared_ptr<const Document> d = doc;
        // The prefab keeps its document and the library's pictures alive.
        engine::Resources::RegisterPrefab(
            resource, [d, lib](engine::Transform* parent) { return Build(*d, parent, lib->pictures()); });
    }
    if (problemsOut) *problemsOut = std::move(problems);
    return lib;
}

}  // namespace Tolvyn::Tourney::UI::Layout
