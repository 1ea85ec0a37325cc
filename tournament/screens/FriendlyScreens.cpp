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
#include "tournament/screens/ScreenKit.h"
#include "tournament/screens/ScreenRequest.h"
#include "tournament/screens/ScreenText.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using Tolvyn::Tourney::Connector::CommunicationController;
using namespace Tolvyn::Tourney::Data;
namespace kit = ScreenKit;

namespace {
bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
void setActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
}  // namespace

void ReopenFriendlyTab(engine::Component* panel) {
    engine::Ref<engine::Component> self(panel);
    UIPanelController::Instance().ShowPanel(Panels::FriendlyPanel, Panels::None, {});
    if (self) self->gameObject()->SetActive(false);
}

// ---- create ----------------------------------------------------------------------------------

int CreateFriendly::DurationHours() const {
    if (durationInHrs.empty()) return 0;
    const int pos = durationInput ? static_cast<int>(durationInput->value()) : 1;
    const int index = std::clamp(pos - 1, 0, static_cast<int>(durationInHrs.size()) - 1);
    return durationInHrs[static_cast<size_t>(index)];
}

std::string CreateFriendly::DurationText(int hours) {
    if (hours < 24) return std::to_string(hours) + " Hour";
    const int days = hours / 24;
    return std::to_string(days) + (hours < 48 ? " Day" : " Days");
}

void CreateFriendly::OnEnable() {
    OnAttemptValueChnaged();
    OnDurationValueChanged();
    OnNameChanged();
}

void CreateFriendly::OnNameChanged() {
    if (CreateButton) CreateButton->setInteractable(nameInput && !blank(nameInput->text()));
}

void CreateFriendly::OnAttemptValueChnaged() {
    if (attemptsInput)
        SetTextIfAny(attemptsValueText, std::to_string(static_cast<int>(attemptsInput->value())));
}

void CreateFriendly::OnDurationValueChanged() {
    SetTextIfAny(durationValueText, DurationText(DurationHours()));
}

void CreateFriendly::DisableAll() {
    if (CreateButton) CreateButton->setInteractable(false);
    if (CloseButton) CloseButton->setInteractable(false);
}

void CreateFriendly::OnCreateBtnClicked() {
    const std::string name = nameInput ? nameInput->text() : "";
    if (blank(name)) return;  // the button is off then; a press from elsewhere sends nothing either
    UIPanelController& ui = UIPanelController::Instance();
    ui.SetTourneyScrollActive(false);
    DisableAll();
    const int attempts = attemptsInput ? static_cast<int>(attemptsInput->value()) : 1;
    const int duration = DurationHours();
    Debug::Log("Friendly Tournament Created!\nName : " + name + "  Attempts : " + std::to_string(attempts) +
               " Duration : " + std::to_string(duration));
    ui.LoadingDialogue(true, false);
    engine::Ref<CreateFriendly> self(this);
    ScreenRequest<IAPICreateFriendly>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().CreateFriendly(name, attempts, duration, ok, err);
        },
        [self](std::shared_ptr<IAPICreateFriendly>) {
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
    ShareCode = code;
    SetTextIfAny(codeText, code);
}

void InviteFriendly::OnCopyBtnClicked() {
    engine::Clipboard::SetText(ShareCode);
    SetTextIfAny(codeText, "Copy Success");
    CancelInvoke("copied");
    engine::Ref<InviteFriendly> self(this);
    Invoke(
        "copied",
        [self] {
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
    FriendlyItems(false);
    setActive(invitePanel.get(), false);
    setActive(joinPanel.get(), false);
    UIPanelController::Instance().SetTourneyScrollActive(false);
    setActive(createPanel.get(), true);
}

void FriendlyPanel::OnJoinBtnClicked() {
    FriendlyItems(false);
    setActive(invitePanel.get(), false);
    setActive(createPanel.get(), false);
    UIPanelController::Instance().SetTourneyScrollActive(false);
    setActive(joinPanel.get(), true);
}

void FriendlyPanel::OnInviteBtnClicked(const std::string& code) {
    FriendlyItems(false);
    setActive(invitePanel.get(), true);
    if (invitePanel) invitePanel->SetCode(code);
}

// ---- built-in layout -------------------------------------------------------------------------

namespace {

template <class F>
engine::Button* button(const char* name, engine::GameObject* parent, const char* caption,
                       const engine::Vector2& pos, const engine::Vector2& size, bool primary, F f) {
    engine::Button* b = kit::PillButton(name, parent, caption, pos, size, primary);
    b->onClick().Subscribe(f);
    return b;
}

engine::InputField* field(const char* name, engine::GameObject* parent, const char* hint,
                          const engine::Vector2& pos) {
    engine::Image* face = kit::Picture(name, parent, kit::PanelRaised(), pos, {760, 96});
    auto* input = face->gameObject()->AddComponent<engine::InputField>();
    engine::Text* text = kit::Label("Text", face->gameObject(), "", {0, 0}, {720, 80}, 36);
    engine::Text* placeholder = kit::Label("Placeholder", face->gameObject(), hint, {0, 0}, {720, 80}, 36);
    placeholder->setColor(kit::Muted());
    input->setTextComponent(text);
    input->setPlaceholder(placeholder);
    return input;
}

engine::Slider* slider(const char* name, engine::GameObject* parent, const engine::Vector2& pos, float min,
                       float max) {
    engine::Image* track = kit::Picture(name, parent, kit::PanelRaised(), pos, {560, 24});
    auto* s = track->gameObject()->AddComponent<engine::Slider>();
    s->setMinValue(min);
    s->setMaxValue(max);
    s->setWholeNumbers(true);
    s->setValue(min);
    return s;
}

engine::GameObject* dialogBox(const char* name, engine::GameObject* parent, const engine::Vector2& size) {
    engine::GameObject* root = kit::Fill(name, parent);
    root->AddComponent<engine::Image>()->setColor(engine::Color{0, 0, 0, 0.6f});
    kit::Picture("Box", root, kit::Panel(), {0, 0}, size);
    return root;
}

engine::GameObject* buildFriendlyPanel(engine::Transform* parent) {
    engine::GameObject* root = engine::UI::CreateObject("FriendlyPanel", parent);
    engine::UI::RectOf(root)->setAnchors({0, 0}, {1, 1});
    engine::UI::RectOf(root)->setSizeDelta({0, 0});
    auto* panel = root->AddComponent<FriendlyPanel>();
    engine::Ref<FriendlyPanel> ref(panel);
    button("Create", root, "Create", {-200, -440}, {340, 96}, true, [ref] {
        if (ref) ref->OnCreateBtnClicked();
    });
    button("Join", root, "Join by Code", {200, -440}, {340, 96}, false, [ref] {
        if (ref) ref->OnJoinBtnClicked();
    });

    // Create.
    engine::GameObject* create = dialogBox("CreatePanel", root, {1000, 800});
    create->SetActive(false);
    auto* c = create->AddComponent<CreateFriendly>();
    engine::Ref<CreateFriendly> cref(c);
    kit::Label("Title", create, "Create a Friendly Tournament", {0, 320}, {900, 64}, 40, true);
    c->nameInput = field("Name", create, "Tournament name", {0, 200});
    c->nameInput->setCharacterLimit(40);
    c->nameInput->onValueChanged().Subscribe([cref](const std::string&) {
        if (cref) cref->OnNameChanged();
    });
    kit::Label("AttemptsLabel", create, "Attempts", {-330, 80}, {240, 48}, 30);
    c->attemptsInput = slider("Attempts", create, {40, 80}, 1, 10);
    c->attemptsValueText = kit::Label("AttemptsValue", create, "1", {390, 80}, {160, 48}, 30, true);
    c->attemptsInput->onValueChanged().Subscribe([cref](float) {
        if (cref) cref->OnAttemptValueChnaged();
    });
    kit::Label("DurationLabel", create, "Duration", {-330, -40}, {240, 48}, 30);
    c->durationInput = slider("Duration", create, {40, -40}, 1, static_cast<float>(c->durationInHrs.size()));
    c->durationValueText = kit::Label("DurationValue", create, "", {390, -40}, {160, 48}, 30, true);
    c->durationInput->onValueChanged().Subscribe([cref](float) {
        if (cref) cref->OnDurationValueChanged();
    });
    c->CreateButton = button("CreateButton", create, "Create", {-200, -280}, {340, 96}, true, [cref] {
        if (cref) cref->OnCreateBtnClicked();
    });
    c->CloseButton = button("CloseButton", create, "Close", {200, -280}, {340, 96}, false, [cref] {
        if (cref) cref->CloseCreatePanel();
    });
    panel->createPanel = c;

    // Join.
    engine::GameObject* join = dialogBox("JoinPanel", root, {1000, 560});
    join->SetActive(false);
    auto* j = join->AddComponent<JoinFriendly>();
    engine::Ref<JoinFriendly> jref(j);
    kit::Label("Title", join, "Join by Code", {0, 200}, {900, 64}, 40, true);
    j->codeInput = field("Code", join, "Code", {0, 60});
    button("JoinButton", join, "Join", {-200, -160}, {340, 96}, true, [jref] {
        if (jref) jref->OnJoinBtnClicked();
    });
    button("CloseButton", join, "Close", {200, -160}, {340, 96}, false, [jref] {
        if (jref) jref->CloseJoinPanel();
    });
    panel->joinPanel = j;

    // Invite.
    engine::GameObject* invite = dialogBox("InvitePanel", root, {1000, 560});
    invite->SetActive(false);
    auto* inv = invite->AddComponent<InviteFriendly>();
    engine::Ref<InviteFriendly> iref(inv);
    engine::GameObject* main = kit::Box("Main", invite, {0, 40}, {900, 360});
    kit::Label("Title", main, "Invite your friends with this code", {0, 150}, {900, 64}, 36, true);
    inv->codeText = kit::Label("Code", main, "", {0, 40}, {700, 96}, 56, true);
    inv->codeText->setColor(kit::Accent());
    button("Copy", main, "Copy", {-200, -100}, {340, 96}, true, [iref] {
        if (iref) iref->OnCopyBtnClicked();
    });
    button("Share", main, "Share", {200, -100}, {340, 96}, false, [iref] {
        if (iref) iref->OnShareBtnClicked();
    });
    engine::Text* ended = kit::Label("Ended", invite, "This tournament has ended.", {0, 40}, {900, 64}, 36);
    ended->gameObject()->SetActive(false);
    inv->mainContent = main;
    inv->endedContent = ended->gameObject();
    button("CloseButton", invite, "Close", {0, -200}, {340, 96}, false, [iref] {
        if (iref) iref->CloseInvitePanel();
    });
    panel->invitePanel = inv;
    return root;
}

}  // namespace

void RegisterFriendlyScreens() {
    RegisterForEveryTheme(FriendlyPanel::kResource, &buildFriendlyPanel);
}

}  // namespace Tolvyn::Tourney::UI
