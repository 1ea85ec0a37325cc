/*
 * Shows a message with either one centre button or two side buttons, and runs the action stored
 * for the button pressed. ShowDialogue connects the buttons, fills in the texts and stores the
 * actions before it makes the panel visible. A press hides the panel and then runs its action.
 */
#include "tournament/screens/DialoguePanel.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tournament/client/Debug.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;

void ShowIfPresent(const engine::Ref<engine::GameObject>& go, bool show) {
    if (go) go->SetActive(show);
}

void ShowIfPresent(const engine::Ref<engine::Button>& button, bool show) {
    if (button) button->gameObject()->SetActive(show);
}

void SetIfPresent(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->setText(value);
}

void DialoguePanel::ShowDialogue(const std::string& header, const std::string& body,
                                 const std::string& Btn1Name, const std::optional<std::string>& Btn2name,
                                 Action OnBtn1Click, Action OnBtn2Click, bool closeBtn) {
    BindButtons();
    SetIfPresent(Header, header);
    SetIfPresent(Description, body);
    ShowIfPresent(closeButton, closeBtn);
    // The presence of a second name, not its content, selects the two-button layout, so an empty
    // string still gives two buttons. With one button, the first action goes to the centre button
    // and the second is not used.
    if (Btn2name) {
        TwoButtonDialogue(true);
        SetIfPresent(ButtonOneName, Btn1Name);
        SetIfPresent(ButtonTwoName, *Btn2name);
        OnButtonOneClick = std::move(OnBtn1Click);
        OnButtonTwoClick = std::move(OnBtn2Click);
    } else {
        TwoButtonDialogue(false);
        SetIfPresent(CentreButtonName, Btn1Name);
        OnButtonCentreClick = std::move(OnBtn1Click);
    }
    gameObject()->SetActive(true);
}

void DialoguePanel::TwoButtonDialogue(bool value) {
    ShowIfPresent(ButtonOne, value);
    ShowIfPresent(ButtonTwo, value);
    ShowIfPresent(CentreButton, !value);
}

// The action arrives as a reference to a member that ShowDialogue may overwrite while it runs, so
// a copy is taken and called. An empty action just closes the dialogue.
void DialoguePanel::press(const char* logLine, const Action& action) {
    Debug::Log(logLine);
    // Hidden before the action runs, so an action that shows this dialogue again keeps it shown.
    const Action run = action;
    gameObject()->SetActive(false);
    if (run) run();
}

void DialoguePanel::OnFirstButtonClick() {
    press("OnFirstButtonClick >>>>>>>>", OnButtonOneClick);
}

void DialoguePanel::OnSecondButtonClick() {
    press("OnSecondButtonClick >>>>>>>>", OnButtonTwoClick);
}

void DialoguePanel::OnCentreButtonClick() {
    press("OnCentreButtonClick >>>>>>>>", OnButtonCentreClick);
}

// Closing runs none of the stored actions.
void DialoguePanel::OnCloseBtnClicked() {
    gameObject()->SetActive(false);
}

// Called on each show, so a button assigned or replaced since the last one is connected too.
// Buttons already connected are left alone, which keeps one press from running its handler twice.
void DialoguePanel::BindButtons() {
    engine::Ref<DialoguePanel> self(this);
    const std::pair<engine::Ref<engine::Button>*, void (DialoguePanel::*)()> wanted[4] = {
        {&ButtonOne, &DialoguePanel::OnFirstButtonClick},
        {&ButtonTwo, &DialoguePanel::OnSecondButtonClick},
        {&CentreButton, &DialoguePanel::OnCentreButtonClick},
        {&closeButton, &DialoguePanel::OnCloseBtnClicked},
    };
    for (int i = 0; i < 4; ++i) {
        Binding& b = bindings_[i];
        engine::Button* now = wanted[i].first->get();
        // Nothing to do if the button is the same and either is unset or already has a
        // subscription; a token of 0 stands for not subscribed.
        if (b.button.get() == now && (now == nullptr || b.token != 0)) continue;
        // A replaced button is disconnected, so that it can no longer trigger this dialogue.
        if (b.button) b.button->onClick().Unsubscribe(b.token);
        b.button = now;
        b.token = 0;
        if (!now) continue;
        auto handler = wanted[i].second;
        // The handler goes through a Ref, so a press after the dialogue is destroyed does nothing.
        b.token = now->onClick().Subscribe([self, handler] {
            if (self) (self.get()->*handler)();
        });
    }
}

}  // namespace Tolvyn::Tourney::UI
