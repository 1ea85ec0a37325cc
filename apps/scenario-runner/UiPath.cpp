/*
 * Turns slash-separated interface paths into live engine objects, then reads or operates them for
 * a scenario. FindUiPath is the shared entry: it picks a screen from the current engine's objects
 * and descends one child per path part, and the observe, click, type and slide functions start
 * from its result. Lookup prefers active objects but may return an inactive one, so the functions
 * that act on an object check that it is shown before changing anything. Failures leave as
 * UiPathError, with the nearest names attached when a lookup stopped. Nothing is cached, so each
 * call searches again.
 */
#include "UiPath.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace scenario {

namespace {

// Keeps empty parts: "A//B" gives "A", "", "B", and "" gives one empty part. The result therefore
// has at least one element, and callers have to test the parts themselves for emptiness.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Levenshtein distance ignoring case, kept in one row instead of a full table. After pass i,
// row[j] is the cost of turning the first i characters of `a` into the first j of `b`. For "ab"
// and "b" the row goes 0 1, then 1 1, then 2 1, so the distance is 1.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old cell is saved before it is overwritten, because it is the diagonal neighbour
            // of the next column.
            const size_t up = row[j];
            // The casts matter: std::tolower is undefined for negative values, which a plain char
            // can hold for non-ASCII bytes.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The three candidates are dropping a character of `a`, inserting one of `b`, and
            // keeping or replacing the current one.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string listed(const std::vector<std::string>& names) {
    if (names.empty()) return "(nothing there)";
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

/// A live object with a layout rectangle named `name`, active ones first; `names` gets the names
/// of all such objects (for the error's nearest names).
engine::GameObject* findScreen(const std::string& name, std::vector<std::string>& names) {
    engine::Engine* e = engine::Engine::current();
    if (!e) throw UiPathError("no engine is running");
    engine::GameObject* inactive = nullptr;
    for (const auto& owned : e->objects()) {
        engine::GameObject* go = owned.get();
        if (!go || !go->GetComponent<engine::RectTransform>()) continue;
        // Screens often share names, so each name is kept once. An early return leaves the list
        // partial, which does no harm: FindUiPath reads it only when no object matched, and by
        // then the whole list was visited.
        if (std::find(names.begin(), names.end(), go->name()) == names.end()) names.push_back(go->name());
        if (go->name() != name) continue;
        if (go->activeInHierarchy()) return go;
        // The first inactive match is only a fallback, so a hidden screen can still be observed
        // when no active one has the name.
        if (!inactive) inactive = go;
    }
    return inactive;
}

// Follows the same preference as findScreen, among direct children only. Names are added with
// repeats, since NearestNames drops duplicates itself.
engine::GameObject* childNamed(engine::GameObject* go, const std::string& name,
                               std::vector<std::string>& names) {
    engine::GameObject* inactive = nullptr;
    for (engine::Transform* t : go->transform()->children()) {
        engine::GameObject* child = engine::detail::objectOf(t);
        names.push_back(child->name());
        if (child->name() != name) continue;
        if (child->activeInHierarchy()) return child;
        if (!inactive) inactive = child;
    }
    return inactive;
}

}  // namespace

std::vector<std::string> NearestNames(const std::string& name, const std::vector<std::string>& candidates,
                                      size_t count) {
    std::vector<std::pair<size_t, std::string>> scored;
    for (const auto& c : candidates) scored.emplace_back(editDistance(name, c), c);
    // The sort is stable, so candidates at equal distance stay in the order they were found and
    // messages do not vary for the same object order.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& [d, c] : scored) {
        if (out.size() == count) break;
        // A repeated name is skipped without using up one of the `count` places.
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

// This text has to list the same names as the `fields` array in ObserveUi, which does the actual
// check.
const char* AcceptedUiFields() {
    return "text, image, active, toggle, interactable, value";
}

engine::GameObject* FindUiPath(const std::string& path) {
    const std::vector<std::string> parts = split(path);
    if (parts.empty() || parts[0].empty()) throw UiPathError("empty interface path \"" + path + "\"");
    std::vector<std::string> screens;
    engine::GameObject* go = findScreen(parts[0], screens);
    if (!go)
        throw UiPathError("no interface object \"" + parts[0] + "\" (path \"" + path +
                          "\"); nearest: " + listed(NearestNames(parts[0], screens)));
    // Holds the part of the path already resolved, so the error can say where the walk stopped.
    std::string walked = parts[0];
    // There is no backtracking: once a screen or child is chosen, others of the same name are not
    // tried if a later part is missing below it.
    for (size_t i = 1; i < parts.size(); ++i) {
        std::vector<std::string> names;
        engine::GameObject* child = childNamed(go, parts[i], names);
        if (!child)
            throw UiPathError("\"" + walked + "\" has no child \"" + parts[i] + "\" (path \"" + path +
                              "\"); nearest: " + listed(NearestNames(parts[i], names)));
        go = child;
        walked += "/" + parts[i];
    }
    return go;
}

nlohmann::json ObserveUi(const std::string& pathAndField) {
    const size_t dot = pathAndField.rfind('.');
    const size_t slash = pathAndField.rfind('/');
    // The field starts at the last dot, and that dot must come after the last slash. Object names
    // may thus contain dots: "A/v1.2.text" reads field "text" of "A/v1.2", while "A.b/C" names no
    // field.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        throw UiPathError("\"" + pathAndField + "\" names no field; add one of: " + AcceptedUiFields());
    const std::string field = pathAndField.substr(dot + 1);
    const std::string path = pathAndField.substr(0, dot);
    static const char* const fields[] = {"text", "image", "active", "toggle", "interactable", "value"};
    // Checked before the object is looked up, so a misspelt field is reported as such even when
    // the path is wrong too. The last branch of the function also relies on it.
    if (std::find_if(std::begin(fields), std::end(fields), [&](const char* f) { return field == f; }) ==
        std::end(fields))
        throw UiPathError("unknown field \"" + field + "\" of \"" + path +
                          "\"; accepted: " + AcceptedUiFields());
    engine::GameObject* go = FindUiPath(path);
    // A hidden object gives false, but a missing one has already thrown in FindUiPath.
    if (field == "active") return go->activeInHierarchy();
    if (field == "text") {
        // The input field is asked first, so an object carrying both components reports the
        // field's text.
        if (auto* input = go->GetComponent<engine::InputField>()) return input->text();
        if (auto* text = go->GetComponent<engine::Text>()) return text->text();
        throw UiPathError("\"" + path + "\" shows no text");
    }
    if (field == "image") {
        auto* image = go->GetComponent<engine::Image>();
        if (!image) throw UiPathError("\"" + path + "\" shows no picture");
        // An Image without a sprite reads as an empty string; only a missing Image is an error.
        return image->sprite() ? image->sprite()->name : std::string();
    }
    if (field == "toggle") {
        auto* toggle = go->GetComponent<engine::Toggle>();
        if (!toggle) throw UiPathError("\"" + path + "\" is no toggle");
        return toggle->isOn();
    }
    if (field == "value") {
        auto* slider = go->GetComponent<engine::Slider>();
        if (!slider) throw UiPathError("\"" + path + "\" is no slider");
        return slider->value();
    }
    // Only "interactable" is left here, as the other accepted fields returned or threw above. A
    // new field needs its own branch before this point.
    auto* selectable = go->GetComponent<engine::Selectable>();
    if (!selectable) throw UiPathError("\"" + path + "\" is not selectable");
    return selectable->interactable();
}

void ClickUi(const std::string& path) {
    engine::GameObject* go = FindUiPath(path);
    if (!go->activeInHierarchy()) throw UiPathError("\"" + path + "\" is not shown");
    // An object with both components is clicked as a button, and the toggle is left alone.
    if (auto* button = go->GetComponent<engine::Button>()) {
        if (!button->Press()) throw UiPathError("\"" + path + "\" is not interactable");
        return;
    }
    if (auto* toggle = go->GetComponent<engine::Toggle>()) {
        // setIsOn is not asked whether the click was allowed, so the toggle's state is tested
        // first; for a button the result of Press tells.
        if (!toggle->interactable()) throw UiPathError("\"" + path + "\" is not interactable");
        toggle->setIsOn(!toggle->isOn());
        return;
    }
    throw UiPathError("\"" + path + "\" is neither a button nor a toggle");
}

void TypeUi(const std::string& path, const std::string& text) {
    engine::GameObject* go = FindUiPath(path);
    auto* input = go->GetComponent<engine::InputField>();
    if (!input) throw UiPathError("\"" + path + "\" is no input field");
    if (!go->activeInHierarchy()) throw UiPathError("\"" + path + "\" is not shown");
    // The order imitates a user: focus the field, change its text, then leave it. Setting the text
    // outside this pair would not go through entering and leaving the field.
    input->ActivateInputField();
    input->setText(text);
    input->DeactivateInputField();
}

void SlideUi(const std::string& path, float value) {
    engine::GameObject* go = FindUiPath(path);
    auto* slider = go->GetComponent<engine::Slider>();
    if (!slider) throw UiPathError("\"" + path + "\" is no slider");
    if (!go->activeInHierarchy()) throw UiPathError("\"" + path + "\" is not shown");
    // All checks come before setValue, so a refused slide leaves the slider as it was.
    if (!slider->interactable()) throw UiPathError("\"" + path + "\" is not interactable");
    slider->setValue(value);
}

}  // namespace scenario
