#pragma once
// The friendly-tournament sub-panels of the lobby's Friendly tab: create (name, attempts and
// duration), join by code, and invite (shows a tournament's code and copies it). Every finished
// action and every close rebuilds the lobby on the Friendly tab, so the list shows fresh data.
//
// Layout (resource "FriendlyPanel", assets/ui; stable object names):
//   FriendlyPanel/{Create, Join}                                  (buttons that open the panels)
//   FriendlyPanel/CreatePanel/{Name, Attempts, AttemptsValue, Duration, DurationValue,
//                              CreateButton, CloseButton}
//   FriendlyPanel/JoinPanel/{Code, JoinButton, CloseButton}
//   FriendlyPanel/InvitePanel/{Main/{Code, Copy, Share}, Ended, CloseButton}

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Slider;
class Text;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

class CreateFriendly : public engine::Component {
public:
    engine::Ref<engine::InputField> nameInput;
    engine::Ref<engine::Slider> attemptsInput, durationInput;
    engine::Ref<engine::Text> attemptsValueText, durationValueText;
    engine::Ref<engine::Button> CreateButton, CloseButton;
    /// The durations on offer in hours; slider position n selects element n - 1.
    std::vector<int> durationInHrs{1, 2, 6, 12, 24, 48, 72, 168};

    /// The hours the duration slider selects (the nearest offered value when out of range).
    int DurationHours() const;
    /// "12 Hour", "1 Day", "3 Days".
    static std::string DurationText(int hours);

    void OnNameChanged();
    void OnAttemptValueChnaged();
    void OnDurationValueChanged();
    void OnCreateBtnClicked();
    void CloseCreatePanel();
    void DisableAll();
    void OnEnable() override;
};

class JoinFriendly : public engine::Component {
public:
    engine::Ref<engine::InputField> codeInput;
    void OnJoinBtnClicked();
    void CloseJoinPanel();
};

class InviteFriendly : public engine::Component {
public:
    engine::Ref<engine::Text> codeText;
    engine::Ref<engine::GameObject> mainContent, endedContent;
    std::string ShareCode;
    /// Seconds "Copy Success" stays before the code shows again.
    float copiedShowTime = 3;

    void SetCode(const std::string& code);
    /// Puts the code on the clipboard and says so for a few seconds.
    void OnCopyBtnClicked();
    void OnShareBtnClicked() {}
    void CloseInvitePanel();
    void TournamentEnded();
};

class FriendlyPanel : public engine::Component {
public:
    static constexpr const char* kResource = "FriendlyPanel";
    engine::Ref<CreateFriendly> createPanel;
    engine::Ref<JoinFriendly> joinPanel;
    engine::Ref<InviteFriendly> invitePanel;
    /// The list the sub-panels replace while open.
    engine::Ref<engine::GameObject> theList;

    void OnCreateBtnClicked();
    void OnJoinBtnClicked();
    void OnInviteBtnClicked(const std::string& InviteCode);
    void FriendlyItems(bool status);
};

/// Rebuilds the lobby on the Friendly tab (how every friendly sub-panel closes).
void ReopenFriendlyTab(engine::Component* panel);

}  // namespace Tolvyn::Tourney::UI
