/*
 * Runs the tournament lobby. ShowTourneyItem stores how the screen was opened and starts a
 * coroutine that checks the network, the session and the player's name; then the tournaments and
 * currencies are requested, and the replies fill the shared cache and open a tab. The tabs share
 * one recycling list: CurrentPanelEnable names the live tab, InPast tells whether finished entries
 * are shown, and the row callback draws cards from the cache. A remembered tourneyId lets a card
 * resume an action after an advert or a purchase. Dialogue-only openings skip the loading.
 */
#include "tournament/screens/TourneyPanel.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/CompTourneyItem.h"
#include "tournament/screens/FriendlyScreens.h"
#include "tournament/screens/ListViews.h"
#include "tournament/screens/NoMoneyPopUp.h"
#include "tournament/screens/ScreenKit.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/UIPanelController.h"
#include "tournament/screens/UpdatePlayerDetails.h"
#include "ui/toolkit/CanvasScaleChange.h"
#include "ui/toolkit/TabletDetect.h"
#include "ui/toolkit/UIAnimations.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using Tolvyn::Common::TolvynController;
using namespace Tolvyn::Tourney::Connector;
using namespace Tolvyn::Tourney::Data;

namespace {

// A key that is present but empty counts as missing here, so marker keys such as "Claimed", whose
// value is empty, are tested with count() instead.
std::string valueOr(const PanelMetadata& m, const char* key, const std::string& fallback) {
    auto it = m.find(key);
    return it != m.end() && !it->second.empty() ? it->second : fallback;
}

void showError(int code, std::string message) {
    UIPanelController::Instance().ErrorFromServerRcvd(code, message);
}
}  // namespace

// The avatar stays hidden until userData knows the player and showAvatar turns it on. The
// subscribed_ flag pairs with OnDisable, so turning the panel off and on does not leave two
// handlers on the same event.
void TourneyPanel::OnEnable() {
    LoadingDialog(true, false);
    if (DialogueUI) DialogueUI->SetActive(false);
    if (profilePicture) profilePicture->gameObject()->SetActive(false);
    updateUser_ = StartCoroutine(userData());
    CheckForUnclaimedRewardsExclamation();
    if (!subscribed_) {
        TolvynController& c = TolvynController::Instance();
        engine::Ref<TourneyPanel> self(this);
        profileToken_ = c.UserProfileUpdated.Subscribe([self] {
            if (self) self->OnProfileUpdate();
        });
        errorToken_ = c.ErrorFromServer.Subscribe([self](const std::string& message, int code) {
            if (!self || !self->isActiveAndEnabled()) return;
            Debug::Log("OnErrorFromServer Inside Tpourneypanel Hit >>>>" + message);
            showError(code, message);
        });
        subscribed_ = true;
    }
}

void TourneyPanel::OnDisable() {
    StopCoroutine(updateUser_);
    if (subscribed_) {
        TolvynController& c = TolvynController::Instance();
        c.UserProfileUpdated.Unsubscribe(profileToken_);
        c.ErrorFromServer.Unsubscribe(errorToken_);
        subscribed_ = false;
    }
}

engine::Routine TourneyPanel::userData() {
    // The user id may not be known yet, so this looks again each frame until it is. OnDisable
    // stops the wait, and afterNameUpdate stops it before starting another.
    while (!TolvynController::Instance().getMyuserId() || TolvynController::Instance().getMyuserId()->empty())
        co_await engine::NextFrame{};
    const Tolvyn::Common::CommonUserData& me = Tolvyn::Common::CommonUserData::Instance();
    if (!me.userName.empty() && playerNameText) playerNameText->setText(me.userName);
    showAvatar();
}

void TourneyPanel::showAvatar() {
    // The built-in picture of the player's avatar group and number (the default one when the
    // manifest has no such picture).
    if (!profilePicture) return;
    const Tolvyn::Common::CommonUserData& me = Tolvyn::Common::CommonUserData::Instance();
    // An index of 3 in the human group loads "ui/pictures/avatars/human_3"; a group other than
    // human is treated as robot.
    const std::string group = me.AvatarGroup == Tolvyn::Common::AvatarType::human ? "human" : "robot";
    auto picture = engine::Resources::Load<engine::Sprite>("ui/pictures/avatars/" + group + "_" +
                                                           std::to_string(me.AvatarIndex));
    if (!picture) picture = engine::Resources::Load<engine::Sprite>("ui/pictures/avatars/default");
    if (picture) profilePicture->setSprite(picture);
    profilePicture->gameObject()->SetActive(true);
}

void TourneyPanel::OnProfileUpdate() {
    LoadingDialog(true, false);
    // None means no tab has been opened yet, so the reload falls back to tournaments.
    if (CurrentPanelEnable == Panels::None) CurrentPanelEnable = Panels::TourneyPanel;
    GetDetailsAfterNameUpdate(CurrentPanelEnable, {});
}

void TourneyPanel::GetDetailsAfterNameUpdate(Panels Currentpanel, const PanelMetadata& meta) {
    StartCoroutine(afterNameUpdate(Currentpanel, meta));
}

// The metadata is taken by value because the coroutine can be suspended at the session refresh,
// when a reference could outlive the caller's map. The name entry closes first; a failed refresh
// reports the error and loads nothing.
engine::Routine TourneyPanel::afterNameUpdate(Panels Currentpanel, PanelMetadata meta) {
    if (profilePicture) profilePicture->gameObject()->SetActive(false);
    if (ChangeName) {
        engine::Destroy(ChangeName.get());
        ChangeName.reset();
    }
    try {
        co_await TolvynController::Instance().RefreshSession();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("The session could not be started: ") + e.what());
        showError(-1, "");
        co_return;
    }
    // The name may have changed, so a coroutine still waiting is dropped and the name and avatar
    // are read again.
    StopCoroutine(updateUser_);
    updateUser_ = StartCoroutine(userData());
    ShowTourneyItemNew(Currentpanel, meta, false);
}

void TourneyPanel::Start() {
    UIPanelController& ui = UIPanelController::Instance();
    if (BGimage && ui.bgSprite) BGimage->setSprite(ui.bgSprite);
    if (auto* scale = GetComponentInParent<Tolvyn::UI::CanvasScaleChange>()) {
        if (Tolvyn::UI::TabletDetect::IsTablet() && UIPanelController::IsLandScape())
            scale->SetToTabletView(1.6f);
        else
            scale->SetToDefault();
    }
    // A missing setting or sprite leaves the layout's own coin picture in place.
    if (auto* params = Tolvyn::Common::TolvynSDKParams::Instance(); params && CoinImage)
        if (!params->ArenaParameters.CoinBG.empty())
            if (auto coin = engine::Resources::Load<engine::Sprite>(params->ArenaParameters.CoinBG))
                CoinImage->setSprite(coin);
}

void TourneyPanel::ShowTourneyItem(Panels prevPanelDet, Panels Currentpanel, const PanelMetadata& meta,
                                   bool ShowDialogue, bool ShowFriendlyCompleted) {
    prevPanel = prevPanelDet;
    openedAs = Currentpanel;
    metaData = meta;
    dialogueMode = ShowDialogue;
    InFriendlyCompleted = ShowFriendlyCompleted;
    tourneyId = valueOr(meta, "tourneyid", "");
    // An id without an action is treated as a return from an advert watched to join. With neither,
    // the action stays NONE and the cards just wait for a tap.
    actionRequired = ActionRequiredFromUser::NONE;
    if (auto it = meta.find("action"); it != meta.end())
        ParseActionRequiredFromUser(it->second, actionRequired);
    else if (!tourneyId.empty())
        actionRequired = ActionRequiredFromUser::AD_JOIN_TOURNEY;
    if (ShowDialogue) {
        ShowDialogueOnUI(meta);
        return;
    }
    StartCoroutine(open(prevPanelDet, Currentpanel, meta, ShowFriendlyCompleted));
}

// Several gates can end the opening early: no network shows a dialogue, a failed session refresh
// reports an error, and a missing name opens the name entry. The metadata is a copy because the
// coroutine may be suspended at the refresh.
engine::Routine TourneyPanel::open(Panels, Panels Currentpanel, PanelMetadata meta, bool friendlyCompleted) {
    if (!TolvynController::CheckForNetwork()) {
        // No request can go out: say so here instead of leaving the overlay up.
        ShowDialogueOnUI(
            {{"Header", "Server Error"},
             {"DialogBody",
              "You don't have active internet connection. Please check your internet connection and try "
              "again."},
             {"Btn1Name", "Home"}});
        co_return;
    }
    if (!TolvynController::ChechkForSession()) {
        bool refreshed = true;
        try {
            co_await TolvynController::Instance().RefreshSession();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("The session could not be started: ") + e.what());
            refreshed = false;
        }
        if (!refreshed) {
            showError(-1, "");
            co_return;
        }
    }
    const Tolvyn::Common::CommonUserData& me = Tolvyn::Common::CommonUserData::Instance();
    if (me.userName.empty()) {
        // A new player chooses a name first; the profile update reloads the lobby on this tab.
        // A game without the name entry lets the player in as they are.
        CurrentPanelEnable = Currentpanel;
        if (openNameEntry()) {
            LoadingDialog(false, true);
            co_return;
        }
    }
    ShowTourneyItemNew(Currentpanel, meta, friendlyCompleted);
}

// The currency and tournament requests are independent, and the code relies on no order between
// their replies; both redraw the balance. The metadata argument is unused, so a caller that wants
// TourneyDataRcvd to see it must set the member metaData first.
void TourneyPanel::ShowTourneyItemNew(Panels Currentpanel, const PanelMetadata&, bool ShowFriendlyCompleted) {
    LoadingDialog(true, false);
    if (Currentpanel == Panels::CompletedPanel) {
        // CompletedPanel is not a live tab, so the tab it belongs to is chosen here;
        // CompletdListProcess derives its category from it, "3" for friendly tournaments and "1"
        // for the others.
        CurrentPanelEnable = ShowFriendlyCompleted ? Panels::FriendlyPanel : Panels::TourneyPanel;
        if (theList) theList->UpdateItem(false, false);
    }
    engine::Ref<TourneyPanel> self(this);
    CommunicationController& comm = CommunicationController::Instance();
    (void)comm.GetCurrencyData(
        [self](std::shared_ptr<IAPICurrencyList> data) {
            UserDataContainer::Instance().UpdateCurrencyList(*data);
            if (self) self->UpdateCurrency(false);
        },
        showError);
    (void)comm.GetTourneydetail(
        [self, Currentpanel](std::shared_ptr<IApiTourneyList> data) {
            // The cache is updated even if the lobby has gone meanwhile; only the redraw depends
            // on self.
            UserDataContainer::Instance().UpdateTourneyData(*data);
            if (self) self->TourneyDataRcvd(Currentpanel);
        },
        showError);
}

// Returns false for values that have no live tab, which lets TourneyDataRcvd fall back to
// tournaments.
bool TourneyPanel::showLiveTab(Panels tab) {
    switch (tab) {
        case Panels::TourneyPanel:
            TourneyBtnProcess();
            return true;
        case Panels::DuelPanel:
            DuelBtnProcess();
            return true;
        case Panels::FriendlyPanel:
            FriendlyBtnProcess();
            return true;
        default:
            return false;
    }
}

void TourneyPanel::TourneyDataRcvd(Panels current) {
    UpdateCurrency(false);
    if (current == Panels::CompletedPanel)
        CompletdListProcess();
    else if (!showLiveTab(current))
        TourneyBtnProcess();
    // The key is set by ClaimAllUnclaimedRewards or passed in by whoever opens the lobby. A
    // RewardAmount of "50" and a RewardKey of "Gold" add "50 Gold" to the message; the Claimed
    // marker makes the button return to the list instead of leaving the lobby.
    if (metaData.count("AllRewardsClaimed"))
        ShowDialogueOnUI(
            {{"Header", UIPanelController::Instance().Message("ClaimMessageTitle", "ALERT")},
             {"DialogBody", UIPanelController::Instance().Message(
                                "ClaimMessageBody", "Your Claim has been Successful. You Claimed ") +
                                valueOr(metaData, "RewardAmount", "0") + " " +
                                valueOr(metaData, "RewardKey", "")},
             {"Btn1Name", UIPanelController::Instance().Message("ClaimMessageButton", "OKAY")},
             {"Claimed", ""}});
    if (metaData.count("AllRewardsClaimed")) ConfettiAnimation();
}

// Passing None matches no row of the table, so it clears all three markers; showTab uses this
// before the new tab is marked.
void TourneyPanel::markTab(Panels tab) {
    const struct {
        Panels tab;
        engine::Ref<engine::GameObject>& marker;
        engine::Ref<engine::Text>& text;
    } tabs[] = {{Panels::TourneyPanel, TourneySelected, tourneyButtonText},
                {Panels::DuelPanel, DuelSelected, duelsButtonText},
                {Panels::FriendlyPanel, FriendlySelected, friendlyButtonText}};
    for (const auto& t : tabs) {
        if (t.marker) t.marker->SetActive(t.tab == tab);
        if (t.text) t.text->setColor(t.tab == tab ? TabSelectedColor : TabNotSelectedColor);
    }
}

// Builds the friendly panel the first time it is needed. FriendlyPanel is assigned last, so after
// a failure it stays empty and the next showing tries again.
void TourneyPanel::hostFriendlyPanel() {
    if (FriendlyPanel || dialogueMode) return;
    // The member FriendlyPanel hides the class of the same name inside this class, hence the UI::
    // prefix.
    const std::string resource = UIPanelController::ThemePath(UI::FriendlyPanel::kResource);
    const engine::Prefab* prefab = engine::Resources::Load(resource);
    if (!prefab) {
        Debug::LogError("The friendly panel resource \"" + resource + "\" is missing");
        return;
    }
    engine::GameObject* go = engine::Instantiate(prefab, transform());
    UI::FriendlyPanel* panel = go ? go->GetComponent<UI::FriendlyPanel>() : nullptr;
    if (!panel) {
        Debug::LogError("The friendly panel resource \"" + resource + "\" could not be built");
        if (go) engine::Destroy(go);
        return;
    }
    // Over the list and its placeholder, under the lobby's overlays (loading, dialogue, pop-ups).
    int over = -1;
    // Finds the higher of the two siblings: with the list at index 2 and the placeholder at 3, the
    // panel goes to 4. If neither is a direct child, over stays -1 and the new panel keeps its
    // place.
    for (engine::GameObject* below : {TourneyDetail.get(), ComingSoon.get()})
        if (below && below->transform()->parent() == transform())
            over = std::max(over, below->transform()->GetSiblingIndex());
    if (over >= 0) go->transform()->SetSiblingIndex(over + 1);
    panel->theList = TourneyDetail;
    go->SetActive(false);
    FriendlyPanel = panel;
}

void TourneyPanel::showFriendlyPanel(bool shown) {
    if (shown) hostFriendlyPanel();
    if (FriendlyPanel) FriendlyPanel->gameObject()->SetActive(shown);
}

// The panel is built on demand and that can fail, so it is shown first and tested again
// afterwards.
void TourneyPanel::ShowFriendlyInvite(const std::string& joinCode) {
    showFriendlyPanel(true);
    if (FriendlyPanel) FriendlyPanel->OnInviteBtnClicked(joinCode);
}

// The common start of the live tabs. CurrentPanelEnable must be set before the list is filled,
// since fillCard picks the data source by it, and clearing InPast makes a late reply for the
// completed list leave the screen alone. The old rows go before the caller changes the row type.
void TourneyPanel::showTab(Panels tab) {
    CurrentPanelEnable = tab;
    InPast = false;
    showFriendlyPanel(tab == Panels::FriendlyPanel);
    markTab(Panels::None);
    if (ComingSoon) ComingSoon->SetActive(false);
    if (theList) theList->RowCount(0);
    SetScrollViewStatus(true);
    LoadingDialog(false, true);
}

// The cast drops rows of completed entries, which are another card type. The pointers are borrowed
// from the list and should not be kept, as its rows are recycled.
std::vector<TourneyItem*> TourneyPanel::ShownCards() const {
    std::vector<TourneyItem*> out;
    if (!theList) return out;
    for (int r = 0; r < theList->RowCount(); ++r)
        if (auto* item = dynamic_cast<TourneyItem*>(theList->GetRowItem(r)))
            if (item->gameObject()->activeSelf()) out.push_back(item);
    return out;
}

void TourneyPanel::showEmpty(const std::string& text) {
    if (ComingSoon) ComingSoon->SetActive(true);
    if (ComingSoonBody) ComingSoonBody->setText(text);
}

// Replaces the list's row callback; callers do this before setting the row count, so the rows are
// filled for the new tab. The kind only separates completed cards from live ones, which fillCard
// tells apart by CurrentPanelEnable.
void TourneyPanel::fillCards(Panels kind) {
    if (!theList) return;
    engine::Ref<TourneyPanel> self(this);
    theList->ItemCallback = [self, kind](Tolvyn::UI::RecyclingListViewItem* item, int row) {
        if (!self) return;
        if (kind == Panels::CompletedPanel) {
            UserDataContainer& cache = UserDataContainer::Instance();
            auto* card = dynamic_cast<CompTourneyItem*>(item);
            // The row is checked against the present size because the cached list can be replaced
            // after the row count was set.
            if (!card || !cache.CompletedTourney || row >= static_cast<int>(cache.CompletedTourney->size()))
                return;
            card->data = (*cache.CompletedTourney)[static_cast<size_t>(row)];
            card->UpdateUI();
            card->isFriendly = self->InFriendlyCompleted;
            return;
        }
        self->fillCard(dynamic_cast<TourneyItem*>(item), row);
    };
}

// Rows map to cache entries by position in iteration order, so row 2 is the third entry. A card
// whose id matches tourneyId also resumes the pending action, which has to wait until the list has
// loaded and the card is filled.
void TourneyPanel::fillCard(TourneyItem* card, int row) {
    if (!card) return;
    card->lobby = this;
    UserDataContainer& cache = UserDataContainer::Instance();
    switch (CurrentPanelEnable) {
        case Panels::DuelPanel: {
            if (!cache.MyDuels || row >= static_cast<int>(cache.MyDuels->size())) return;
            const auto& [id, d] = *std::next(cache.MyDuels->begin(), row);
            card->FillUIElements(*d);
            if (id != tourneyId) return;
            // Cleared before the action runs, because the same row may be filled again and the
            // duel must not be started twice.
            tourneyId.clear();
            if (actionRequired == ActionRequiredFromUser::AD_PLAY_DUEL)
                card->OnPlayDuelClicked(false);
            else
                card->OnPlayDuelClicked(true);  // back from the store
            return;
        }
        case Panels::FriendlyPanel: {
            if (!cache.UpdatedFriendlyData || row >= static_cast<int>(cache.UpdatedFriendlyData->size()))
                return;
            const std::string id = std::next(cache.UpdatedFriendlyData->begin(), row)->first;
            card->FillFriendly(id);
            // Friendly cards have no action to resume, so the id is just forgotten.
            if (id == tourneyId) tourneyId.clear();
            return;
        }
        default: {
            if (!cache.UpdatedTourneyData || row >= static_cast<int>(cache.UpdatedTourneyData->size()))
                return;
            const std::string id = std::next(cache.UpdatedTourneyData->begin(), row)->first;
            card->UpdateUI(id);
            if (id != tourneyId) return;
            // The action the player left the screens for, resumed once.
            tourneyId.clear();
            if (!cache.UpdatedTourneyData->find(id)) return;
            // AD_PLAY_TOURNEY plays at once, PURCHASE_JOIN_TOURNEY checks the balance again and
            // joins, AD_JOIN_TOURNEY joins without taking the fee. Other values leave the card
            // filled and do nothing more.
            if (actionRequired == ActionRequiredFromUser::AD_PLAY_TOURNEY)
                card->OnVideoWatched();
            else if (actionRequired == ActionRequiredFromUser::PURCHASE_JOIN_TOURNEY)
                card->JoinAfterPurchase();
            else if (actionRequired == ActionRequiredFromUser::AD_JOIN_TOURNEY)
                card->JoinAfterWatchAd();
            return;
        }
    }
}

void TourneyPanel::TourneyBtnProcess() {
    try {
        showTab(Panels::TourneyPanel);
        // The row type is chosen while the list is still empty; the row count comes last, when the
        // callback for this tab is in place.
        if (theList) theList->UpdateItem(true, false);
        SetDoubleTabTexts("Live", "Past");
        ToggleNavigationUI(true);
        UserDataContainer& cache = UserDataContainer::Instance();
        const int n = cache.UpdatedTourneyData ? static_cast<int>(cache.UpdatedTourneyData->size()) : 0;
        fillCards(Panels::TourneyPanel);
        if (theList) theList->RowCount(n);
        if (n == 0) showEmpty("Tournaments are not Available Currently. Please Try Duels.");
        markTab(Panels::TourneyPanel);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Processing TourneyBtnProcess has exception >>>> ") + e.what());
    }
}

// Unlike the other two live tabs, this one shows a single caption and leaves the Live and Past
// switch as it was.
void TourneyPanel::DuelBtnProcess() {
    showTab(Panels::DuelPanel);
    if (theList) theList->UpdateItem(false, true);
    SetSingleTabTexts("Duels");
    UserDataContainer& cache = UserDataContainer::Instance();
    const int n = cache.MyDuels ? static_cast<int>(cache.MyDuels->size()) : 0;
    fillCards(Panels::DuelPanel);
    if (theList) theList->RowCount(n);
    if (n == 0) showEmpty("Duels are not Available Currently. Please Try Tournamentss.");
    markTab(Panels::DuelPanel);
}

void TourneyPanel::FriendlyBtnProcess() {
    showTab(Panels::FriendlyPanel);
    if (theList) theList->UpdateItem(true, false);
    SetDoubleTabTexts("Live", "Past");
    ToggleNavigationUI(true);
    LoadingDialog(true, false);
    UserDataContainer& cache = UserDataContainer::Instance();
    const int n = cache.UpdatedFriendlyData ? static_cast<int>(cache.UpdatedFriendlyData->size()) : 0;
    fillCards(Panels::FriendlyPanel);
    if (theList) theList->RowCount(n);
    if (n == 0) showEmpty("You have not joined any Friendly Tournament. Please Try Duels or Tournaments.");
    LoadingDialog(false, true);
    markTab(Panels::FriendlyPanel);
}

void TourneyPanel::OnLeftArrowClicked() {
    ToggleNavigationUI(true);
    // Goes back to the live side of the tab that was left; when CurrentPanelEnable names no live
    // tab, nothing is reloaded.
    showLiveTab(CurrentPanelEnable);
}

void TourneyPanel::OnRightArrowClicked() {
    ToggleNavigationUI(false);
    CompletdListProcess();
}

void TourneyPanel::CompletdListProcess() {
    showFriendlyPanel(false);
    SetScrollViewStatus(true);
    if (ComingSoon) ComingSoon->SetActive(false);
    LoadingDialog(true, false);
    // Set before the request goes out. If the player opens a live tab while waiting, showTab
    // clears it, and the reply then updates the cache without touching the list.
    InPast = true;
    if (theList) {
        theList->UpdateItem(false, false);
        theList->RowCount(0);
    }
    ToggleNavigationUI(false);
    InFriendlyCompleted = CurrentPanelEnable == Panels::FriendlyPanel;
    markTab(CurrentPanelEnable == Panels::FriendlyPanel || CurrentPanelEnable == Panels::TourneyPanel
                ? CurrentPanelEnable
                : Panels::None);
    // The category the service is asked for: "2" for duels, "3" for friendly tournaments, and "1"
    // for tournaments and as the default.
    const std::string cate = CurrentPanelEnable == Panels::DuelPanel       ? "2"
                             : CurrentPanelEnable == Panels::FriendlyPanel ? "3"
                                                                           : "1";
    engine::Ref<TourneyPanel> self(this);
    (void)CommunicationController::Instance().GetCompletedTourneyData(
        cate,
        [self](std::shared_ptr<IAPICompTourneyList> data) {
            UserDataContainer& cache = UserDataContainer::Instance();
            cache.UpdateCompTourneyData(*data);
            if (!self || !self->InPast) return;
            self->LoadingDialog(false, true);
            self->fillCards(Panels::CompletedPanel);
            const int n = cache.CompletedTourney ? static_cast<int>(cache.CompletedTourney->size()) : 0;
            if (self->theList) self->theList->RowCount(n);
            if (n == 0) self->showEmpty("You have not completed any  Tournament. Please complete some.");
        },
        showError);
}

void TourneyPanel::SetDoubleTabTexts(const std::string& menu1, const std::string& menu2) {
    if (singleTabMenu) singleTabMenu->SetActive(false);
    if (doubleTabMenu) doubleTabMenu->SetActive(true);
    for (auto& t : doubleLiveText)
        if (t) t->setText(menu1);
    for (auto& t : doublePastText)
        if (t) t->setText(menu2);
}

void TourneyPanel::SetSingleTabTexts(const std::string& name) {
    if (singleTabMenu) singleTabMenu->SetActive(true);
    if (doubleTabMenu) doubleTabMenu->SetActive(false);
    if (singleTabText) singleTabText->setText(name);
}

// The Live and Past buttons lead to the other side, so each shows only while its own side is not
// open. The claim sign reads CurrentPanelEnable, so the tab must be set before this call.
void TourneyPanel::ToggleNavigationUI(bool inLive) {
    if (liveButton) liveButton->SetActive(!inLive);
    if (PastButton) PastButton->SetActive(inLive);
    if (liveActiveGameobject) liveActiveGameobject->SetActive(inLive);
    if (PastActiveGameobject) PastActiveGameobject->SetActive(!inLive);
    if (claimSymbolContainer)
        claimSymbolContainer->SetActive(inLive && CurrentPanelEnable == Panels::TourneyPanel);
}

// Draws the count kept in the cache and sends nothing; CheckForUnclaimedRewards and
// ClaimAllUnclaimedRewards change the count and then call this.
void TourneyPanel::CheckForUnclaimedRewardsExclamation() {
    if (claimSymbol) claimSymbol->SetActive(UserDataContainer::Instance().unclaimedRewardsCount > 0);
}

void TourneyPanel::ConfettiAnimation() {
    if (!celebrations) return;
    // Turned off first so that a second claim activates it anew even if the last celebration is
    // still on.
    if (celebrations->activeSelf()) celebrations->SetActive(false);
    celebrations->SetActive(true);
}

// The amount is given as a positive number: 25 shows as "-25".
void TourneyPanel::SubtractMoneyAnimation(int amount) {
    if (!CurrencySubtractAnimText) return;
    CurrencySubtractAnimText->setText("-" + std::to_string(amount));
    CurrencySubtractAnimText->gameObject()->SetActive(true);
}

void TourneyPanel::ShowUpdateDetailsPanel() {
    openNameEntry();
}

// Returns false when the resource is missing or cannot be built, and open then lets the player in
// without a name. Without the SDK parameters object the entry is created with no parent.
bool TourneyPanel::openNameEntry() {
    const std::string resource = UIPanelController::IsLandScape() ? "UpdatePlayer_Landscape" : "UpdatePlayer";
    const engine::Prefab* prefab = engine::Resources::Load(resource);
    if (!prefab) {
        Debug::LogError("The name entry resource \"" + resource + "\" is missing");
        return false;
    }
    engine::Transform* parent = nullptr;
    if (auto* params = Tolvyn::Common::TolvynSDKParams::Instance()) parent = params->transform();
    // Only one name entry is kept; afterNameUpdate destroys it through ChangeName when the lobby
    // reloads after a profile update.
    if (ChangeName) engine::Destroy(ChangeName.get());
    engine::GameObject* go = engine::Instantiate(prefab, parent);
    if (!go) {
        Debug::LogError("The name entry resource \"" + resource + "\" could not be built");
        return false;
    }
    UIPanelController::SetPanelUI(engine::UI::RectOf(go));
    go->SetActive(true);
    ChangeName = go;
    if (auto* details = go->GetComponent<UpdatePlayerDetails>()) {
        details->UpdateBG(false);
        std::shared_ptr<engine::Sprite> picture = profilePicture ? profilePicture->sprite() : nullptr;
        details->SetMetaData(Tolvyn::Common::CommonUserData::Instance().userName, picture);
    }
    return true;
}

// The panels close before the event, so the game gets control back with the lobby gone. No member
// of this object is used after ShowPanel.
void TourneyPanel::OnBackBtnClick() {
    UIPanelController::Instance().ShowPanel(Panels::None, Panels::None, {});
    ArenaSDKEvent::Instance().FireOnBackToLobby();
}

void TourneyPanel::RetryBtnClick() {
    UIPanelController::Instance().ShowPanel(Panels::TourneyPanel, Panels::None, {});
}

void TourneyPanel::CheckForUnclaimedRewards() {
    engine::Ref<TourneyPanel> self(this);
    (void)CommunicationController::Instance().UnclaimedRewards(
        [self](std::shared_ptr<IAPIUnclaimedRewards> reply) {
            const int count = static_cast<int>(reply->UnclaimedRewards().size());
            UserDataContainer::Instance().unclaimedRewardsCount = count;
            if (self) self->CheckForUnclaimedRewardsExclamation();
            if (!self || count == 0) return;
            // The Unclaimed marker gives the box its second button, Collect All, and sends the
            // first one to the past list; its value is not read.
            self->ShowDialogueOnUI(
                {{"Unclaimed", ""},
                 {"Header", "Unclaimed Rewards"},
                 {"DialogBody",
                  "There are rewards pending for your previous Tournament Entry. Claim your rewards!"},
                 {"Btn1Name", "Claim"},
                 {"Btn2Name", "Collect All"}});
        },
        showError);
}

void TourneyPanel::ClaimAllUnclaimedRewards() {
    LoadingDialog(true, false);
    engine::Ref<TourneyPanel> self(this);
    (void)CommunicationController::Instance().GetClaim(
        "all",
        [self](std::shared_ptr<IAPIClaimData> reply) {
            UserDataContainer& cache = UserDataContainer::Instance();
            const auto reward = reply->RewardInfo()->Virtual();
            const std::string name = cache.GetCurrencyName(reward->Key());
            // The reward is the player's whether or not the lobby is still shown.
            cache.UpdateUserMoney(reward->Value(), reward->Key(), true);
            // Claiming "all" is taken to leave nothing pending, so the count is zeroed locally
            // without asking the service again.
            cache.unclaimedRewardsCount = 0;
            if (!self) return;
            self->CheckForUnclaimedRewardsExclamation();
            self->LoadingDialog(false, true);
            // TourneyDataRcvd reads the member metaData when the reloaded list arrives, so the
            // claim message has to be stored here before the reload starts.
            self->metaData = {{"AllRewardsClaimed", " "},
                              {"RewardAmount", std::to_string(reward->Value())},
                              {"RewardKey", name}};
            self->ShowTourneyItemNew(Panels::TourneyPanel, self->metaData, false);
        },
        showError);
}

// Fills the one shared dialogue from text keys and marker keys. NoMoney, Unclaimed and Claimed
// matter by their presence, not their value; NoMoney leads to the no-money notice instead. An
// empty map just takes the loading overlay down.
void TourneyPanel::ShowDialogueOnUI(const PanelMetadata& meta) {
    LoadingDialog(false, true);
    if (meta.empty()) return;
    if (meta.count("NoMoney")) {
        UpdateCurrency(false);
        ShowOutOfCurrency();
        return;
    }
    if (!DialogueUI) return;
    DialogueUI->SetActive(true);
    // The box (when the layout has one) grows in over 0.15 s.
    if (engine::Transform* box = DialogueUI->transform()->Find("Box"))
        Tolvyn::UI::UIAnimations::Instance().ScaleIn(box->gameObject(), {0.8f, 0.8f, 1}, {1, 1, 1}, 0.15f);
    if (dialogueHeader) dialogueHeader->setText(valueOr(meta, "Header", "ALERT"));
    if (dialogueBody)
        dialogueBody->setText(
            valueOr(meta, "DialogBody", "Something went wrong. Please try again in sometime."));
    const bool unclaimed = meta.count("Unclaimed") != 0;
    const bool informOnly = meta.count("Claimed") != 0;
    if (dialogueButton1) {
        if (engine::Text* t = ScreenKit::CaptionOf(dialogueButton1->gameObject()))
            t->setText(valueOr(meta, "Btn1Name", "Retry"));
        // The dialogue is reused, so the handlers of the last showing are cleared; otherwise one
        // click would run them as well.
        dialogueButton1->onClick().Clear();
        engine::Ref<TourneyPanel> self(this);
        // Unclaimed is tested first, then Claimed; with neither marker, as in the network error,
        // the button leaves the lobby for the game.
        dialogueButton1->onClick().Subscribe([self, unclaimed, informOnly] {
            if (!self) return;
            self->CloseDialogueUI();
            if (unclaimed) {
                self->OnRightArrowClicked();  // the Past list, where each reward is claimed
                return;
            }
            if (informOnly) {
                self->SetScrollViewStatus(true);  // back to the list
                return;
            }
            self->OnBackBtnClick();
        });
    }
    if (dialogueButton2) {
        dialogueButton2->gameObject()->SetActive(unclaimed);
        if (engine::Text* t = ScreenKit::CaptionOf(dialogueButton2->gameObject()))
            t->setText(valueOr(meta, "Btn2Name", "Home"));
        dialogueButton2->onClick().Clear();
        engine::Ref<TourneyPanel> self(this);
        dialogueButton2->onClick().Subscribe([self] {
            if (!self) return;
            self->CloseDialogueUI();
            self->ClaimAllUnclaimedRewards();
        });
    }
    if (dialogueClose) dialogueClose->gameObject()->SetActive(unclaimed);
}

void TourneyPanel::SetNoMoneyDialogue(bool Status, const std::string& msg, const std::string& BtnTxt,
                                      bool isBuyBtn, bool isClosebtn, std::function<void()> OnBtnClick,
                                      int money, const std::string& CurrKey, const std::string& _tID,
                                      Panels prev, const std::string& head, bool outOfAttempts) {
    // The values are passed by position, so their order has to follow that of NoMoneyNotice.
    SetNoMoneyDialogue(Status, NoMoneyNotice{msg, BtnTxt, isBuyBtn, isClosebtn, std::move(OnBtnClick), money,
                                             CurrKey, _tID, prev, head, outOfAttempts});
}

void TourneyPanel::SetNoMoneyDialogue(bool Status, const NoMoneyNotice& notice) {
    // A layout without the pop-up shows the notice in the general dialogue, where the Claimed
    // marker makes the button return to the list. Hiding needs nothing in that case.
    if (!NoMoneyDialogue) {
        if (Status)
            ShowDialogueOnUI({{"Header", notice.headerMsg},
                              {"DialogBody", notice.msg},
                              {"Btn1Name", notice.BtnTxt},
                              {"Claimed", ""}});
        return;
    }
    NoMoneyDialogue->gameObject()->SetActive(Status);
    if (Status) NoMoneyDialogue->SetUIData(notice);
}

void TourneyPanel::ShowOutOfCurrency() {
    // Asked for without a fee at hand: the store opens without a missing amount.
    SetScrollViewStatus(false);
    // In dialogue mode no tab was opened, so the way back is the panel the player came from;
    // otherwise it is the current tab.
    SetNoMoneyDialogue(
        true, NoMoneyNotice::NotEnoughMoney(0, 0, "", "", dialogueMode ? prevPanel : CurrentPanelEnable));
}

void TourneyPanel::ShowNotEnoughMoney(std::int64_t fee, std::int64_t balance, const std::string& currencyName,
                                      const std::string& tourneyId, Panels prev) {
    SetScrollViewStatus(false);
    SetNoMoneyDialogue(true, NoMoneyNotice::NotEnoughMoney(fee, balance, currencyName, tourneyId, prev));
}

void TourneyPanel::ShowOutOfAttempts(Panels prev) {
    SetScrollViewStatus(false);
    SetNoMoneyDialogue(true, NoMoneyNotice::OutOfAttempts(prev));
}

void TourneyPanel::CloseDialogueUI() {
    if (DialogueUI) DialogueUI->SetActive(false);
}

// The usual pairs are (true, false), shown and catching touches, and (false, true), hidden and
// letting them through. The second flag is inverted because a raycast target is what blocks the
// screen below.
void TourneyPanel::LoadingDialog(bool isShow, bool stillInteractable) {
    if (!LoadingDialogue) return;
    LoadingDialogue->SetActive(isShow);
    if (auto* image = LoadingDialogue->GetComponent<engine::Image>())
        image->setRaycastTarget(!stillInteractable);
}

// The flag is ignored; the text comes from the cache, so the cache must be updated before this is
// called.
void TourneyPanel::UpdateCurrency(bool) {
    if (CurrencyText) CurrencyText->setText(UserDataContainer::Instance().GetDisplayCurrencyText());
}

void TourneyPanel::SetScrollViewStatus(bool status) {
    if (TourneyDetail) TourneyDetail->SetActive(status);
}

// Despite the name, true brings the list back and false hides it. The placeholder returns only
// when the list has no rows, so a filled list is not covered by the empty message.
void TourneyPanel::DisableFriendlyPanel(bool status) {
    SetScrollViewStatus(status);
    if (ComingSoon) ComingSoon->SetActive(status && theList && theList->RowCount() == 0);
}

}  // namespace Tolvyn::Tourney::UI
