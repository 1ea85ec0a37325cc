/*
 * Runs the create, join and invite sub-panels and the panel that switches between them.
 * FriendlyPanel hides the list and shows a sub-panel. The create and join panels check their
 * input, put up the loading dialogue and send a request through ScreenRequest and
 * CommunicationController. A success callback takes the loading dialogue down and closes the panel
 * through ReopenFriendlyTab, as the close handlers do. Replies and timers can arrive after a panel
 * is gone, so their callbacks hold an engine::Ref and test it before use.
 */
#include "tournament/screens/FriendlyScreens.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Clipboard.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/screens/ScreenRequest.h"
#include "tournament/screens/ScreenText.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using Tolvyn::Tourney::Connector::CommunicationController;
using namespace Tolvyn::Tourney::Data;

namespace {
// An empty string counts as blank too, because all_of is true for an empty range.
bool blank(const std::string& s) {
    // The parameter is unsigned char because isspace is undefined for negative values, which a
    // plain char can give for non-ASCII bytes.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
void setActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
}  // namespace

void ReopenFriendlyTab(engine::Component* panel) {
    // Held through a Ref so that it can be tested again after ShowPanel, in case rebuilding the
    // lobby destroyed the panel.
    engine::Ref<engine::Component> self(panel);
    UIPanelController::Instance().ShowPanel(Panels::FriendlyPanel, Panels::None, {});
    if (self) self->gameObject()->SetActive(false);
}

// ---- create ----------------------------------------------------------------------------------

int CreateFriendly::DurationHours() const {
    // Must come before the clamp: with no durations its upper bound would be -1, below the lower
    // bound, which std::clamp does not allow.
    if (durationInHrs.empty()) return 0;
    const int pos = durationInput ? static_cast<int>(durationInput->value()) : 1;
    // Slider positions start at 1. With the default list, position 4 gives index 3 and 12 hours;
    // position 0 is raised to index 0 (1 hour), and position 20 is lowered to index 7 (168 hours).
    const int index = std::clamp(pos - 1, 0, static_cast<int>(durationInHrs.size()) - 1);
    return durationInHrs[static_cast<size_t>(index)];
}

std::string CreateFriendly::DurationText(int hours) {
    if (hours < 24) return std::to_string(hours) + " Hour";
    // The division drops the remainder: 24 to 47 hours read "1 Day", and 168 hours read "7 Days".
    const int days = hours / 24;
    return std::to_string(days) + (hours < 48 ? " Day" : " Days");
}

// Brings both value labels and the Create button in line with what the controls hold at each
// activation, without waiting for a change event.
void CreateFriendly::OnEnable() {
    OnAttemptValueChnaged();
    OnDurationValueChanged();
    OnNameChanged();
}

void CreateFriendly::OnNameChanged() {
    // A missing name field counts as no name, so the button stays off.
    if (CreateButton) CreateButton->setInteractable(nameInput && !blank(nameInput->text()));
}

void CreateFriendly::OnAttemptValueChnaged() {
    if (attemptsInput)
        SetTextIfAny(attemptsValueText, std::to_string(static_cast<int>(attemptsInput->value())));
}

void CreateFriendly::OnDurationValueChanged() {
    // Goes through DurationHours, as the request does, so the label and the value sent cannot
    // differ.
    SetTextIfAny(durationValueText, DurationText(DurationHours()));
}

// Called before a create request goes out, so that a second press cannot send it twice or close
// the panel under it.
void CreateFriendly::DisableAll() {
    if (CreateButton) CreateButton->setInteractable(false);
    if (CloseButton) CloseButton->setInteractable(false);
}

void CreateFriendly::OnCreateBtnClicked() {
    const std::string name = nameInput ? nameInput->text() : "";
    if (blank(name)) return;  // the button is off then; a press from elsewhere sends nothing either
    UIPanelController& ui = UIPanelController::Instance();
    ui.DisableFriendlyPanelView(false);
    DisableAll();
    // Without a slider one attempt is requested.
    const int attempts = attemptsInput ? static_cast<int>(attemptsInput->value()) : 1;
    const int duration = DurationHours();
    Debug::Log("Friendly Tournament Created!\nName : " + name + "  Attempts : " + std::to_string(attempts) +
               " Duration : " + std::to_string(duration));
    ui.LoadingDialogue(true, false);
    engine::Ref<CreateFriendly> self(this);
    // The sending lambda captures name, attempts and duration by reference, so it has to run
    // before this method returns. The reply lambda may run later and therefore captures only the
    // Ref, by value.
    ScreenRequest<IAPICreateFriendly>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().CreateFriendly(name, attempts, duration, ok, err);
        },
        [self](std::shared_ptr<IAPICreateFriendly>) {
            // Done before the test of self, so the loading dialogue goes away even when the panel
            // no longer exists.
            UIPanelController::Instance().LoadingDialogue(false, true);
            if (self) self->CloseCreatePanel();
        });
}

void CreateFriendly::CloseCreatePanel() {
    ReopenFriendlyTab(this);
}

// ---- join ------------------------------------------------------------------------------------

void JoinFriendly::OnJoinBtnClicked() {
    const std::string code = codeInput ? codeInput->text() : "";
    // Checked before the loading dialogue is shown, so a rejected code leaves no dialogue waiting
    // for a reply.
    if (blank(code)) {
        Debug::LogError("Enter Valid Code\xC2\xB8");
        return;
    }
    UIPanelController::Instance().LoadingDialogue(true, false);
    engine::Ref<JoinFriendly> self(this);
    // Sent as typed: the service ignores spaces and letter case in codes.
    ScreenRequest<IAPIJoinFriendly>(
        [&](auto ok, auto err) { return CommunicationController::Instance().JoinFriendly(code, ok, err); },
        [self](std::shared_ptr<IAPIJoinFriendly>) {
            UIPanelController::Instance().LoadingDialogue(false, true);
            if (self) self->CloseJoinPanel();
        });
}

void JoinFriendly::CloseJoinPanel() {
    ReopenFriendlyTab(this);
}

// ---- invite ----------------------------------------------------------------------------------

void InviteFriendly::SetCode(const std::string& code) {
    // Kept apart from the label, because the label shows "Copy Success" for a while and could not
    // serve as the source of the code.
    ShareCode = code;
    SetTextIfAny(codeText, code);
}

void InviteFriendly::OnCopyBtnClicked() {
    engine::Clipboard::SetText(ShareCode);
    SetTextIfAny(codeText, "Copy Success");
    // Drops the timer of an earlier press. Otherwise, with presses at 0 and 2 seconds, the first
    // timer would end the second message at 3 seconds instead of 5.
    CancelInvoke("copied");
    engine::Ref<InviteFriendly> self(this);
    Invoke(
        "copied",
        [self] {
            // ShareCode is read when the timer fires, so a code set in the meantime is the one
            // shown.
            if (self) SetTextIfAny(self->codeText, self->ShareCode);
        },
        copiedShowTime);
}

void InviteFriendly::CloseInvitePanel() {
    ReopenFriendlyTab(this);
}

void InviteFriendly::TournamentEnded() {
    if (mainContent) mainContent->SetActive(false);
    if (endedContent) endedContent->SetActive(true);
}

// ---- the tab's panel -------------------------------------------------------------------------

void FriendlyPanel::FriendlyItems(bool status) {
    if (theList) theList->SetActive(status);
}

void FriendlyPanel::OnCreateBtnClicked() {
    // The list and the other two sub-panels go off before this one comes on, so they never overlap
    // it.
    FriendlyItems(false);
    setActive(invitePanel.get(), false);
    setActive(joinPanel.get(), false);
    UIPanelController::Instance().DisableFriendlyPanelView(false);
    setActive(createPanel.get(), true);
}

void FriendlyPanel::OnJoinBtnClicked() {
    FriendlyItems(false);
    setActive(invitePanel.get(), false);
    setActive(createPanel.get(), false);
    UIPanelController::Instance().DisableFriendlyPanelView(false);
    setActive(joinPanel.get(), true);
}

void FriendlyPanel::OnInviteBtnClicked(const std::string& code) {
    FriendlyItems(false);
    setActive(invitePanel.get(), true);
    // setActive accepts a missing panel, but SetCode needs a real one.
    if (invitePanel) invitePanel->SetCode(code);
}

}  // namespace Tolvyn::Tourney::UI
