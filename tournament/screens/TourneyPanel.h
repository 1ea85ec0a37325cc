#pragma once
// The lobby (resource "TourneyPanel"): the player's name and balance, the Tournaments, Duels and
// Friendly tabs with their live lists, the loading overlay and the lobby's dialogue; in dialogue
// mode it is the host of the stand-alone dialogue. Opening it checks network and session
// (re-authenticating when the token is missing), then loads the currency names and the
// tournament list into the cache and shows the tab it was opened on. Service errors end in the
// server-error dialogue.
//
// Built-in layout (the stable object names scenarios drive):
//   TourneyPanel/Lobby/Header/{PlayerName, Balance, Back}
//   TourneyPanel/Lobby/Tabs/{Tournaments, Duels, Friendly}   (each with a "Selected" marker)
//   TourneyPanel/Lobby/List/Row0..RowN/{Name, Info, Play}      (see TourneyItem)
//   TourneyPanel/Lobby/{Empty, Loading}
//   TourneyPanel/Dialogue/{Header, Body, Button1, Button2, Close}

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tournament/connector/Match.h"
#include "tournament/connector/Panels.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::ActionRequiredFromUser;
using Tolvyn::Tourney::Connector::PanelMetadata;
using Tolvyn::Tourney::Connector::Panels;

class TourneyItem;

class TourneyPanel : public engine::Component {
public:
    static constexpr const char* kResource = "TourneyPanel";

    // ---- references, set by the screen resource ------------------------------------------------
    engine::Ref<engine::Text> playerNameText;
    engine::Ref<engine::Text> CurrencyText;
    engine::Ref<engine::GameObject> TourneySelected, DuelSelected, FriendlySelected;
    engine::Ref<engine::GameObject> TourneyDetail;  // the list's container
    engine::Ref<engine::GameObject> ComingSoon;
    engine::Ref<engine::Text> ComingSoonBody;
    engine::Ref<engine::GameObject> LoadingDialogue;
    engine::Ref<engine::GameObject> DialogueUI;
    engine::Ref<engine::Text> dialogueHeader, dialogueBody;
    engine::Ref<engine::Button> dialogueButton1, dialogueButton2, dialogueClose;
    engine::Ref<engine::GameObject> lobbyContent;

    // ---- state -----------------------------------------------------------------------------
    /// The tab shown: TourneyPanel, DuelPanel or FriendlyPanel (None until a tab is shown).
    Panels CurrentPanelEnable = Panels::None;
    Panels prevPanel = Panels::None;
    /// What the lobby was opened as (a tab, CompletedPanel or DialoguePanel).
    Panels openedAs = Panels::None;
    PanelMetadata metaData;
    bool dialogueMode = false;
    bool InFriendlyCompleted = false;
    /// The tournament whose pending action must be resumed, and the action.
    std::string tourneyId;
    ActionRequiredFromUser actionRequired = ActionRequiredFromUser::NONE;
    /// The rows of the list now shown.
    std::vector<engine::Ref<TourneyItem>> rows;

    void ShowTourneyItem(Panels prevPanelDet, Panels Currentpanel, const PanelMetadata& metaData,
                         bool ShowDialogue, bool ShowFriendlyCompleted);
    void ShowTourneyItemNew(Panels Currentpanel, const PanelMetadata& metaData, bool ShowFriendlyCompleted);
    void CheckForUnclaimedRewards();
    void ClaimAllUnclaimedRewards();

    void TourneyBtnProcess();
    void DuelBtnProcess();
    void FriendlyBtnProcess();
    void OpenTourneyBtnClick() { TourneyBtnProcess(); }
    void OpenDuelBtnClick() { DuelBtnProcess(); }
    void OpenFriendlyBtnClick() { FriendlyBtnProcess(); }
    /// Closes the screens and tells the game the player left them.
    void OnBackBtnClick();
    void HomeBtnCLick() { OnBackBtnClick(); }
    void RetryBtnClick();

    void ShowDialogueOnUI(const PanelMetadata& metaData);
    void CloseDialogueUI();
    /// The not-enough-money (or out-of-attempts) notice inside the lobby.
    void SetNoMoneyDialogue(const std::string& header, const std::string& body, const std::string& button);
    /// The not-enough-money notice with the message overrides or the built-in texts; hides the list.
    void ShowOutOfCurrency();
    void LoadingDialog(bool isShow, bool stillInteractable);
    void UpdateCurrency(bool rewardClaimed);
    void SetScrollViewStatus(bool status);

    void OnEnable() override;

private:
    engine::Routine open(Panels prevPanelDet, Panels Currentpanel, PanelMetadata metaData,
                         bool friendlyCompleted);
    void TourneyDataRcvd(Panels CurrentPanel);
    void showTab(Panels tab);
    void clearRows();
    TourneyItem* addRow();
    void showEmpty(const std::string& text);
};

}  // namespace Tolvyn::Tourney::UI
