#pragma once
// The lobby (resource "TourneyPanel"): the player's name and balance, the Tournaments, Duels and
// Friendly tabs with their live lists, the loading overlay and the lobby's dialogue; in dialogue
// mode it is the host of the stand-alone dialogue. Opening it checks network and session
// (re-authenticating when the token is missing), then loads the currency names and the
// tournament list into the cache and shows the tab it was opened on. Service errors end in the
// server-error dialogue.
//
// The layout is a screen resource (assets/ui/Theme/*/TourneyPanel.json); its stable object paths
// are listed in tournament/screens/README.md.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "tournament/connector/Match.h"
#include "tournament/connector/Panels.h"
#include "tournament/screens/NoMoneyPopUp.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::ActionRequiredFromUser;
using Tolvyn::Tourney::Connector::PanelMetadata;
using Tolvyn::Tourney::Connector::Panels;

class NoMoneyPopUp;
class FriendlyPanel;
class TourneyItem;
class TourneyListView;

class TourneyPanel : public engine::Component {
public:
    static constexpr const char* kResource = "TourneyPanel";

    // ---- references, set by the screen resource ------------------------------------------------
    // Header.
    engine::Ref<engine::Text> playerNameText;
    engine::Ref<engine::Image> profilePicture;
    engine::Ref<engine::Text> CurrencyText;
    engine::Ref<engine::Text> CurrencySubtractAnimText;
    engine::Ref<engine::Image> CoinImage;
    engine::Ref<engine::Image> BGimage;
    engine::Ref<engine::GameObject> claimSymbolContainer, claimSymbol;
    // Tabs.
    engine::Ref<engine::GameObject> TourneySelected, DuelSelected, FriendlySelected;
    engine::Ref<engine::Text> tourneyButtonText, duelsButtonText, friendlyButtonText;
    engine::Color TabSelectedColor{1, 1, 1, 1};
    engine::Color TabNotSelectedColor{0.6f, 0.65f, 0.72f, 1};
    // Live / Past switch (tabbed layout).
    engine::Ref<engine::GameObject> singleTabMenu, doubleTabMenu;
    engine::Ref<engine::Text> singleTabText;
    std::vector<engine::Ref<engine::Text>> doubleLiveText, doublePastText;
    engine::Ref<engine::GameObject> liveButton, PastButton, liveActiveGameobject, PastActiveGameobject;
    // Content.
    engine::Ref<TourneyListView> theList;
    engine::Ref<engine::GameObject> TourneyDetail;  // the list's container
    engine::Ref<engine::GameObject> ComingSoon;
    engine::Ref<engine::Text> ComingSoonBody;
    /// The Friendly tab's panel (create, join by code, invite), built from its own resource over
    /// the list when the lobby first shows a tab; shown on the Friendly tab's live list only. The
    /// friendly cards are the lobby's own list.
    engine::Ref<::Tolvyn::Tourney::UI::FriendlyPanel> FriendlyPanel;
    // Pop-ups.
    engine::Ref<engine::GameObject> LoadingDialogue;
    engine::Ref<engine::GameObject> DialogueUI;
    engine::Ref<NoMoneyPopUp> NoMoneyDialogue;
    engine::Ref<engine::Text> dialogueHeader, dialogueBody;
    engine::Ref<engine::Button> dialogueButton1, dialogueButton2, dialogueClose;
    engine::Ref<engine::GameObject> celebrations;
    /// The name entry, built at run time for a player without a name.
    engine::Ref<engine::GameObject> ChangeName;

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
    /// Whether the list shows the Past entries of the current tab.
    bool InPast = false;

    /// The cards the list shows now, in data order (filled rows only).
    std::vector<TourneyItem*> ShownCards() const;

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
    /// Live: back to the live list of the current tab.
    void OnLeftArrowClicked();
    /// Past: the completed entries of the current tab.
    void OnRightArrowClicked();
    void OpenCompletdList() { OnRightArrowClicked(); }
    void CompletdListProcess();
    void OnExitBtnClick() {}
    /// Opens the name entry (resource "UpdatePlayer", or "UpdatePlayer_Landscape" in landscape).
    void ShowUpdateDetailsPanel();
    void SetDoubleTabTexts(const std::string& menu1, const std::string& menu2);
    void SetSingleTabTexts(const std::string& name);
    void ToggleNavigationUI(bool inLive);
    void CheckForUnclaimedRewardsExclamation();
    void ConfettiAnimation();
    void SubtractMoneyAnimation(int amount);
    /// Closes the screens and tells the game the player left them.
    void OnBackBtnClick();
    void HomeBtnCLick() { OnBackBtnClick(); }
    void RetryBtnClick();

    void ShowDialogueOnUI(const PanelMetadata& metaData);
    void CloseDialogueUI();
    /// Shows (Status) or hides the not-enough-money pop-up; shown, it takes the other values
    /// (NoMoneyPopUp::SetUIData). A layout without the pop-up shows the texts in the lobby's dialogue.
    void SetNoMoneyDialogue(bool Status, const std::string& msg, const std::string& BtnTxt, bool isBuyBtn,
                            bool isClosebtn, std::function<void()> OnBtnClick, int money,
                            const std::string& CurrKey, const std::string& _tID, Panels prev,
                            const std::string& head, bool outOfAttempts);
    void SetNoMoneyDialogue(bool Status, const NoMoneyNotice& notice);
    /// The not-enough-money notice with the message overrides or the built-in texts; hides the list.
    void ShowOutOfCurrency();
    /// The not-enough-money pop-up for a fee above the balance: its buy button asks the game's store
    /// for the missing amount. Falls back to the lobby's dialogue when the layout has no pop-up.
    void ShowNotEnoughMoney(std::int64_t fee, std::int64_t balance, const std::string& currencyName,
                            const std::string& tourneyId, Panels prev);
    /// Every attempt is used: the pop-up with one "OKAY" button back to `prev`.
    void ShowOutOfAttempts(Panels prev);
    void LoadingDialog(bool isShow, bool stillInteractable);
    void UpdateCurrency(bool rewardClaimed);
    void SetScrollViewStatus(bool status);
    /// Shows or hides the list and the empty-list placeholder together.
    void DisableFriendlyPanel(bool status);
    /// Opens the invite panel of the Friendly tab with a tournament's join code.
    void ShowFriendlyInvite(const std::string& joinCode);

    void OnEnable() override;
    void OnDisable() override;
    /// The profile was changed (name entry, profile screen): the header and the lists again.
    void OnProfileUpdate();
    void GetDetailsAfterNameUpdate(Panels Currentpanel, const PanelMetadata& metaData);
    /// The background and coin pictures of the game's settings, and the tablet view in landscape.
    void Start() override;

private:
    engine::Routine open(Panels prevPanelDet, Panels Currentpanel, PanelMetadata metaData,
                         bool friendlyCompleted);
    void TourneyDataRcvd(Panels CurrentPanel);
    void showTab(Panels tab);
    /// Runs the process of a live tab (Tournaments, Duels, Friendly); false for any other panel.
    bool showLiveTab(Panels tab);
    /// Builds the Friendly tab's panel once (nothing in dialogue mode or without the resource).
    void hostFriendlyPanel();
    void showFriendlyPanel(bool shown);
    void markTab(Panels tab);
    void showEmpty(const std::string& text);
    void fillCards(Panels kind);
    void fillCard(TourneyItem* card, int row);
    /// Builds the name entry; false when the game has none.
    bool openNameEntry();
    /// The player's name and picture in the header, once the platform knows the player.
    engine::Routine userData();
    engine::Routine afterNameUpdate(Panels Currentpanel, PanelMetadata metaData);
    void showAvatar();
    engine::Coroutine updateUser_;
    engine::EventToken profileToken_ = 0, errorToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace Tolvyn::Tourney::UI
