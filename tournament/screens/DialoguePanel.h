#pragma once
// The generic dialogue of the tournament screens: a header, a text and either one centre button
// or two buttons, with an optional close button. A press on any button runs its action (if one
// is set) and hides the dialogue; the close button hides it without an action.
//
// Layout references (any button may be absent): texts Header, Description, ButtonOneName,
// ButtonTwoName, CentreButtonName; buttons ButtonOne, ButtonTwo, CentreButton, closeButton.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

class DialoguePanel : public engine::Component {
public:
    using Action = std::function<void()>;

    engine::Ref<engine::Text> Header, Description, ButtonOneName, ButtonTwoName, CentreButtonName;
    engine::Ref<engine::Button> ButtonOne, ButtonTwo, CentreButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::GameObject> HeaderParent;
    Action OnButtonOneClick, OnButtonTwoClick, OnButtonCentreClick;

    /// Shows the dialogue. With a second button name: the two side buttons; without: the centre
    /// button named Btn1Name, running OnBtn1Click. The close button is shown exactly when closeBtn.
    void ShowDialogue(const std::string& header, const std::string& body, const std::string& Btn1Name,
                      const std::optional<std::string>& Btn2name, Action OnBtn1Click, Action OnBtn2Click,
                      bool closeBtn);
    /// Two-button mode (the side buttons shown, the centre one hidden) or one-button mode.
    void TwoButtonDialogue(bool _value);

    void OnFirstButtonClick();
    void OnSecondButtonClick();
    void OnCentreButtonClick();
    void OnCloseBtnClicked();

    /// Ties the buttons to the four handlers above (again after a reference changed).
    void BindButtons();
    void Start() override { BindButtons(); }

private:
    void press(const char* logLine, const Action& action);
    struct Binding {
        engine::Ref<engine::Button> button;
        engine::EventToken token{};
    };
    Binding bindings_[4];
};

/// Shows or hides an optional object.
void ShowIfPresent(const engine::Ref<engine::GameObject>& go, bool show);
/// Shows or hides the object of an optional button.
void ShowIfPresent(const engine::Ref<engine::Button>& button, bool show);
/// Sets an optional text.
void SetIfPresent(const engine::Ref<engine::Text>& text, const std::string& value);

}  // namespace Tolvyn::Tourney::UI
