#pragma once
// Interface objects by path, for driving the screens from a scenario: "TourneyPanel/Lobby/Tabs/Duels"
// names an object whose name is the first part (a screen, searched among the live objects that
// carry a layout rectangle, active ones first) and then one child per part. Observations add a
// field to the last part: "TourneyPanel/Lobby/Header/Balance.text".
//
// Fields: text (a Text, or the text of an InputField), image (the picture's name, "" when none),
// active (active in the hierarchy), toggle (a Toggle's state), interactable (a Selectable's),
// value (a Slider's).
// An unknown path or field is a UiPathError that says where the path stopped and lists the
// nearest names there.

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class GameObject;
}

namespace scenario {

class UiPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The object at `path`; throws UiPathError.
engine::GameObject* FindUiPath(const std::string& path);
/// The value of "PATH.field".
nlohmann::json ObserveUi(const std::string& pathAndField);
/// A click on the Button (or Toggle) at `path`, as a tap on it delivers; throws when the object is
/// missing, not shown, not interactable, or neither.
void ClickUi(const std::string& path);
/// Replaces the text of the InputField at `path`, as typing it and leaving the field would.
void TypeUi(const std::string& path, const std::string& text);

/// Moves the Slider at `path` to `value` (clamped to its range), as dragging its handle there
/// would; throws when the object is missing, not shown, not interactable, or no slider.
void SlideUi(const std::string& path, float value);

/// The names among `candidates` closest to `name` (edit distance), at most `count`.
std::vector<std::string> NearestNames(const std::string& name, const std::vector<std::string>& candidates,
                                      size_t count = 5);
/// "text, image, active, toggle, interactable, value".
const char* AcceptedUiFields();

}  // namespace scenario
