/*
 * Swaps the tournament screens in and out and passes calls on to the one that is loaded. Opening
 * goes through ShowPanel: it destroys the loaded screens, builds the requested resource under the
 * shared parent and gives the data to the screen's component, which is remembered in a field for
 * that kind of screen. The money, loading and scroll helpers reach the lobby through
 * TourneylistLoaded and do nothing without it. Scores travel separately: a submit method parks one
 * in tempScore before it opens a result screen, and TakePendingScore hands it out once.
 */
#include "tournament/screens/UIPanelController.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UI.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynException.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "ui/toolkit/SafeAreaFit.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using Tolvyn::Common::TolvynSDKParams;
using Tolvyn::Tourney::Connector::ArenaSDKEvent;
using Tolvyn::Tourney::Connector::DuelResultPanel;
using Tolvyn::Tourney::Connector::MatchmakingPanel;

// The custom theme has one path for both orientations, as in "TolvynArenaUI/TourneyPanel";
// otherwise the folder follows the current orientation, as in "Theme/Portrait/TourneyPanel".
// Without SDK parameters the built-in theme is used.
std::string UIPanelController::ThemePath(const std::string& basePrefab) {
    const TolvynSDKParams* params = TolvynSDKParams::Instance();
    if (params && params->ActiveTheme == Tolvyn::Common::ThemeType::CustomTheme)
        return "TolvynArenaUI/" + basePrefab;
    return (IsLandScape() ? "Theme/Landscape/" : "Theme/Portrait/") + basePrefab;
}

bool UIPanelController::IsLandScape() {
    return engine::Screen::orientation() == engine::ScreenOrientation::LandscapeLeft;
}

// Stretches the rectangle over its whole parent: the anchors sit in opposite corners, and a zero
// offset and size delta leave no margin. The scale is reset too, so the screen isn't drawn larger
// or smaller than the parent.
void UIPanelController::SetPanelUI(engine::RectTransform* rect) {
    if (!rect) return;
    rect->setAnchors({0, 0}, {1, 1});
    rect->setAnchoredPosition({0, 0});
    rect->setSizeDelta({0, 0});
    rect->setLocalScale({1, 1, 1});
}

void UIPanelController::Awake() {
    std::error_code ec;
    // The error code overload doesn't throw, so a path that can't be checked counts as a missing
    // file. Either way no overrides are loaded and Message returns the built-in texts.
    if (!std::filesystem::exists(kConfigMessagePath, ec)) {
        Debug::LogWarning("The Data File Does not exist.");
        return;
    }
    std::ifstream in(kConfigMessagePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    LoadMessages(text.str());
}

void UIPanelController::LoadMessages(const std::string& jsonText) {
    // With exceptions turned off, malformed JSON yields a discarded value that is not an object,
    // so it ends in the same error branch as a wrong structure.
    const nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    auto items = j.is_object() ? j.find("Items") : j.end();
    if (!j.is_object() || items == j.end() || !items->is_array()) {
        Debug::LogError("The message file is not an object with a list \"Items\"; built-in texts are used");
        return;
    }
    // One bad entry is skipped without losing the others. An entry overwrites an earlier one with
    // the same key, also one from a previous call, since the map is not cleared first.
    for (const auto& item : *items) {
        if (!item.is_object()) continue;
        auto key = item.find("MessageKey");
        auto body = item.find("MessageBody");
        if (key == item.end() || !key->is_string() || body == item.end() || !body->is_string()) continue;
        EditableMessageData[key->get<std::string>()] = body->get<std::string>();
    }
}

// An override with an empty body counts as absent, so a blank entry in the message file can't
// blank out a text on screen.
std::string UIPanelController::Message(const std::string& key, const std::string& builtIn) const {
    auto it = EditableMessageData.find(key);
    return it != EditableMessageData.end() && !it->second.empty() ? it->second : builtIn;
}

void UIPanelController::SetParentPanel(engine::GameObject* parent) {
    ParentPanel = parent;
}

namespace {
// Returns null when no lobby is loaded or when it is inactive or disabled, so callers need a
// single check before they touch what is on screen.
TourneyPanel* activeLobby(const engine::Ref<TourneyPanel>& lobby) {
    return lobby && lobby->isActiveAndEnabled() ? lobby.get() : nullptr;
}
}  // namespace

void UIPanelController::UpdateMoneyOnUI(bool showConfetti) {
    if (TourneyPanel* lobby = activeLobby(TourneylistLoaded)) lobby->UpdateCurrency(showConfetti);
}

// Unlike UpdateMoneyOnUI, this also reaches a lobby that is loaded but not active, and it never
// asks for the reward effect.
void UIPanelController::UpdateMoneyOnTourneyPanel() {
    if (TourneylistLoaded) TourneylistLoaded->UpdateCurrency(false);
}

void UIPanelController::SubtractMoneyAnimation(int amount) {
    if (TourneylistLoaded) TourneylistLoaded->SubtractMoneyAnimation(amount);
}

void UIPanelController::CheckForUnclaimedExclamation() {
    if (TourneylistLoaded) TourneylistLoaded->CheckForUnclaimedRewardsExclamation();
}

void UIPanelController::LoadingDialogue(bool isShow, bool stillInteractable) {
    if (TourneyPanel* lobby = activeLobby(TourneylistLoaded)) lobby->LoadingDialog(isShow, stillInteractable);
}

void UIPanelController::SetTourneyScrollActive(bool active) {
    if (TourneyPanel* lobby = activeLobby(TourneylistLoaded)) lobby->SetScrollViewStatus(active);
}

void UIPanelController::DisableFriendlyPanelView(bool status) {
    if (TourneyPanel* lobby = activeLobby(TourneylistLoaded)) lobby->DisableFriendlyPanel(status);
}

void UIPanelController::SetTourneyNoMoneyDialogue(bool Status, const std::string& msg,
                                                  const std::string& BtnTxt, bool isBuyBtn, bool isClosebtn,
                                                  std::function<void()> OnBtnClick, int money,
                                                  const std::string& CurrKey, const std::string& _tID,
                                                  Panels prev, const std::string& head, bool fromTourneyPanel,
                                                  bool outOfAttempts) {
    // Packs the loose values into a notice in the field order of NoMoneyNotice, so both overloads
    // share one path. The aggregate is positional: a new or moved field there must be matched
    // here.
    SetTourneyNoMoneyDialogue(Status,
                              NoMoneyNotice{msg, BtnTxt, isBuyBtn, isClosebtn, std::move(OnBtnClick), money,
                                            CurrKey, _tID, prev, head, outOfAttempts},
                              fromTourneyPanel);
}

void UIPanelController::SetTourneyNoMoneyDialogue(bool Status, const NoMoneyNotice& notice,
                                                  bool fromTourneyPanel) {
    // A caller outside the lobby has no lobby to show the pop-up on, so one is opened in dialogue
    // mode first. This destroys the screen that was open, the caller's included. The list is then
    // hidden so that it doesn't show behind the notice.
    if (!fromTourneyPanel) {
        ShowPanel(Panels::DialoguePanel, Panels::None, {});
        if (Status) SetTourneyScrollActive(false);
    }
    // Looked up only now, because ShowPanel above replaces TourneylistLoaded.
    if (TourneyPanel* lobby = activeLobby(TourneylistLoaded)) lobby->SetNoMoneyDialogue(Status, notice);
}

// Leaves every screen reference empty, so helpers called before the next screen is built find no
// lobby and do nothing. A reference that is already empty is skipped, which makes repeated calls
// harmless.
void UIPanelController::DestroyAll() {
    auto drop = [](auto& ref) {
        if (auto* panel = ref.get()) {
            engine::GameObject* go = panel->gameObject();
            // Off at once, so the old screen stops listening before the new one opens.
            go->SetActive(false);
            engine::Destroy(go);
        }
        ref.reset();
    };
    drop(LBPanelLoaded);
    drop(ResultPanelLoaded);
    drop(TourneylistLoaded);
    drop(CompletedPanelLoaded);
    drop(MatchMakingLoaded);
    drop(DuelResultLoaded);
    drop(DetailsPanelLoaded);
}

// Returns null when the resource is missing or can't be instantiated, and callers must check for
// that. By then ShowPanel has already closed the previous screen.
engine::GameObject* UIPanelController::build(const std::string& resource) {
    const std::string path = ThemePath(resource);
    const engine::Prefab* prefab = engine::Resources::Load(path);
    if (!prefab) {
        Debug::LogError("The screen resource \"" + path + "\" is missing");
        return nullptr;
    }
    engine::GameObject* go = engine::Instantiate(prefab);
    if (!go) return nullptr;
    engine::RectTransform* rect = engine::UI::RectOf(go);
    // The parent is set before the stretch, because the anchors are relative to it. Without a
    // parent the screen stays where Instantiate put it.
    if (ParentPanel) go->transform()->SetParent(ParentPanel->transform(), false);
    SetPanelUI(rect);
    // A screen that keeps to the safe area takes it again over the stretch.
    if (auto* fit = go->GetComponent<Tolvyn::UI::SafeAreaFit>()) fit->ApplySafeArea();
    go->SetActive(true);
    return go;
}

// Closes whatever is open before it looks at the requested panel, so Panels::None serves as a
// plain "close everything". The two flags matter to some panels only: checkUnclaimed to the
// Tournaments tab, friendlyCompleted to the lobby tabs and the details screen.
void UIPanelController::ShowPanel(Panels panelName, Panels prevPanel, const PanelMetadata& metaData,
                                  bool checkUnclaimed, bool friendlyCompleted) {
    TolvynSDKParams* params = TolvynSDKParams::Instance();
    // A parent given through SetParentPanel wins; the SDK object is only the default, and is kept
    // once taken. The background is likewise loaded only while there is none, so a failed load is
    // tried again at the next call.
    if (!ParentPanel && params) ParentPanel = params->gameObject();
    if (!bgSprite && params && !params->ArenaParameters.bgSprite.empty())
        bgSprite = engine::Resources::Load<engine::Sprite>(params->ArenaParameters.bgSprite);
    DestroyAll();
    switch (panelName) {
        case Panels::TourneyPanel:
        case Panels::DuelPanel:
        case Panels::FriendlyPanel:
        case Panels::CompletedPanel: {
            engine::GameObject* go = build(TourneyPanel::kResource);
            if (!go) return;
            Debug::Log("resourcePath : " + ThemePath(TourneyPanel::kResource));
            TourneyPanel* lobby = go->GetComponentInChildren<TourneyPanel>(true);
            // Stored before ShowTourneyItem runs, so anything that calls back into this controller
            // while the lobby opens already reaches the new one.
            TourneylistLoaded = lobby;
            if (!lobby) return;
            lobby->ShowTourneyItem(prevPanel, panelName, metaData, false, friendlyCompleted);
            if (panelName == Panels::TourneyPanel && checkUnclaimed) lobby->CheckForUnclaimedRewards();
            return;
        }
        case Panels::ResultPanel: {
            using Screen = ::Tolvyn::Tourney::UI::SubmitScore;
            engine::GameObject* go = build(Screen::kResource);
            Screen* screen = go ? go->GetComponentInChildren<Screen>(true) : nullptr;
            ResultPanelLoaded = screen;
            // The score is not passed along here: SubmitScore has put it in tempScore before this
            // call.
            if (screen) screen->UpdateSubmitScoreData(prevPanel);
            return;
        }
        case Panels::MatchMakingPanel: {
            engine::GameObject* go = build(MatchmakingPanel::kResource);
            MatchmakingPanel* screen = go ? go->GetComponentInChildren<MatchmakingPanel>(true) : nullptr;
            MatchMakingLoaded = screen;
            if (screen) screen->SetData(metaData);
            return;
        }
        case Panels::DuelResultPanel: {
            engine::GameObject* go = build(DuelResultPanel::kResource);
            DuelResultPanel* screen = go ? go->GetComponentInChildren<DuelResultPanel>(true) : nullptr;
            DuelResultLoaded = screen;
            if (screen) screen->SetTournEyID(metaData);
            return;
        }
        case Panels::DetailsPanel: {
            engine::GameObject* go = build(DetailsPanelScript::kResource);
            DetailsPanelScript* screen = go ? go->GetComponentInChildren<DetailsPanelScript>(true) : nullptr;
            DetailsPanelLoaded = screen;
            if (!screen) return;
            // Coming from the completed list the id is stored under "lbid", otherwise under
            // "tourneyid". With prevPanel CompletedPanel and {"lbid": "42"} the screen gets "42";
            // with the wrong key it gets an empty id.
            const char* key = prevPanel == Panels::CompletedPanel ? "lbid" : "tourneyid";
            auto it = metaData.find(key);
            screen->SetTourneyId(it == metaData.end() ? std::string() : it->second, prevPanel,
                                 friendlyCompleted);
            return;
        }
        case Panels::DialoguePanel: {
            engine::GameObject* go = build(TourneyPanel::kResource);
            Debug::Log(std::string("Inside ShowPanel  222 ParentPanel is null : ") +
                       (ParentPanel ? "False" : "True"));
            TourneyPanel* lobby = go ? go->GetComponentInChildren<TourneyPanel>(true) : nullptr;
            TourneylistLoaded = lobby;
            // The same resource as the lobby, but the fourth argument is true here, which asks for
            // the dialogue instead of a tab.
            if (lobby) lobby->ShowTourneyItem(prevPanel, Panels::DialoguePanel, metaData, true, false);
            return;
        }
        case Panels::LeaderBoardPanel:
        case Panels::None:
        default:
            return;
    }
}

// The numeric code is ignored; only the text reaches the player, and an empty one is replaced by
// the default message. The dialogue replaces the open screen, so its single named button leads
// "Home".
void UIPanelController::ErrorFromServerRcvd(int, const std::string& errorString) {
    const std::string body =
        errorString.empty() ? Tolvyn::Server::TolvynException::DefaultMessage : errorString;
    ShowPanel(Panels::DialoguePanel, Panels::None,
              {{"Header", "Server Error"}, {"DialogBody", body}, {"Btn1Name", "Home"}});
}

void UIPanelController::SubmitScore(const std::string& tourneyId, std::int64_t score, std::int64_t,
                                    const std::string& displayScore, Panels previous) {
    // Must come before ShowPanel, which sets up the result screen before it returns. A score still
    // waiting from an earlier submit is replaced. This path stores a sub score of 0 and no replay
    // data.
    tempScore = std::make_shared<ScoreData>(tourneyId, score, displayScore, 0, nullptr);
    ShowPanel(Panels::ResultPanel, previous, {});
}

void UIPanelController::SubmitDuelScore(const std::string& tourneyId, std::int64_t score,
                                        std::int64_t subScore, const std::string& displayScore,
                                        std::shared_ptr<ReplayData> replayData) {
    // As in SubmitScore, the score is parked first, here with its sub score and replay. The
    // tournament id also goes into the metadata, because the duel result screen is set up from
    // that.
    tempScore = std::make_shared<ScoreData>(tourneyId, score, displayScore, subScore, std::move(replayData));
    ShowPanel(Panels::DuelResultPanel, Panels::TourneyPanel, {{"tourneyid", tourneyId}});
}

// Empties the slot while handing over ownership, so a score can be taken once; a second call
// returns null until the next submit.
std::shared_ptr<ScoreData> UIPanelController::TakePendingScore() {
    return std::exchange(tempScore, nullptr);
}

void UIPanelController::ShowLeaderBoard(const std::string& tId, Panels CurrPanel) {
    ShowPanel(Panels::LeaderBoardPanel, CurrPanel, {{"lbid", tId}});
}

void UIPanelController::OnWatchVideo(const std::string& TourneyID, Panels previous,
                                     ActionRequiredFromUser action) {
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    // Filled in before the event is raised, so a listener can already read which tournament,
    // previous panel and action the video belongs to.
    facade.tourneyID = TourneyID;
    facade.PrevPanel = previous;
    facade.actionRequired = action;
    facade.OnWatchAdRequired.Invoke();
    ShowPanel(Panels::None, Panels::None, {});
}

void UIPanelController::ShowStore(int StoreMoney, const std::string& Currency, const std::string& TourneyId,
                                  Panels prev) {
    // The screens are closed before the store event, so a panel that a listener opens in response
    // is not destroyed by this call.
    ShowPanel(Panels::None, Panels::None, {});
    ArenaSDKEvent::Instance().FireOnStoreClick(StoreMoney, Currency, TourneyId, prev);
}

}  // namespace Tolvyn::Tourney::UI
