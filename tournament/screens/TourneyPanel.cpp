#include "tournament/screens/TourneyPanel.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/ScreenKit.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using Tolvyn::Common::TolvynController;
using namespace Tolvyn::Tourney::Connector;
using namespace Tolvyn::Tourney::Data;

namespace {
constexpr float kRowHeight = 160;

std::string valueOr(const PanelMetadata& m, const char* key, const std::string& fallback) {
    auto it = m.find(key);
    return it != m.end() && !it->second.empty() ? it->second : fallback;
}

void showError(int code, std::string message) {
    UIPanelController::Instance().ErrorFromServerRcvd(code, message);
}
}  // namespace

void TourneyPanel::OnEnable() {
    LoadingDialog(true, false);
    if (DialogueUI) DialogueUI->SetActive(false);
}

void TourneyPanel::ShowTourneyItem(Panels prevPanelDet, Panels Currentpanel, const PanelMetadata& meta,
                                   bool ShowDialogue, bool ShowFriendlyCompleted) {
    prevPanel = prevPanelDet;
    openedAs = Currentpanel;
    metaData = meta;
    dialogueMode = ShowDialogue;
    InFriendlyCompleted = ShowFriendlyCompleted;
    tourneyId = valueOr(meta, "tourneyid", "");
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
    if (playerNameText) playerNameText->setText(me.userName);
    ShowTourneyItemNew(Currentpanel, meta, friendlyCompleted);
}

void TourneyPanel::ShowTourneyItemNew(Panels Currentpanel, const PanelMetadata&, bool ShowFriendlyCompleted) {
    LoadingDialog(true, false);
    if (Currentpanel == Panels::CompletedPanel)
        CurrentPanelEnable = ShowFriendlyCompleted ? Panels::FriendlyPanel : Panels::TourneyPanel;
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
            UserDataContainer::Instance().UpdateTourneyData(*data);
            if (self) self->TourneyDataRcvd(Currentpanel);
        },
        showError);
}

void TourneyPanel::TourneyDataRcvd(Panels current) {
    UpdateCurrency(false);
    switch (current) {
        case Panels::DuelPanel:
            DuelBtnProcess();
            break;
        case Panels::FriendlyPanel:
            FriendlyBtnProcess();
            break;
        default:
            TourneyBtnProcess();
            break;
    }
    if (metaData.count("AllRewardsClaimed"))
        ShowDialogueOnUI(
            {{"Header", UIPanelController::Instance().Message("ClaimMessageTitle", "ALERT")},
             {"DialogBody", UIPanelController::Instance().Message(
                                "ClaimMessageBody", "Your Claim has been Successful. You Claimed ") +
                                valueOr(metaData, "RewardAmount", "0") + " " +
                                valueOr(metaData, "RewardKey", "")},
             {"Btn1Name", UIPanelController::Instance().Message("ClaimMessageButton", "OKAY")},
             {"Claimed", ""}});
}

void TourneyPanel::showTab(Panels tab) {
    CurrentPanelEnable = tab;
    if (TourneySelected) TourneySelected->SetActive(tab == Panels::TourneyPanel);
    if (DuelSelected) DuelSelected->SetActive(tab == Panels::DuelPanel);
    if (FriendlySelected) FriendlySelected->SetActive(tab == Panels::FriendlyPanel);
    if (ComingSoon) ComingSoon->SetActive(false);
    SetScrollViewStatus(true);
    LoadingDialog(false, true);
    clearRows();
}

void TourneyPanel::clearRows() {
    for (auto& r : rows)
        if (r) engine::Destroy(r->gameObject());
    rows.clear();
}

TourneyItem* TourneyPanel::addRow() {
    if (!TourneyDetail) return nullptr;
    const size_t i = rows.size();
    engine::GameObject* row =
        ScreenKit::Picture("Row" + std::to_string(i), TourneyDetail.get(), ScreenKit::Panel(),
                           {0, -kRowHeight * (static_cast<float>(i) + 0.5f)}, {960, kRowHeight - 16})
            ->gameObject();
    auto* rt = engine::UI::RectOf(row);
    rt->setAnchors({0.5f, 1}, {0.5f, 1});
    auto* item = row->AddComponent<TourneyItem>();
    item->lobby = this;
    item->TourneyName = ScreenKit::Label("Name", row, "", {-160, 30}, {600, 48}, 40, true);
    item->Info = ScreenKit::Label("Info", row, "", {-160, -30}, {600, 40}, 24);
    engine::Button* play = ScreenKit::PillButton("Play", row, "Join", {340, 0}, {220, 96});
    item->PlayJoinBtn = play;
    item->JoinBtnText = ScreenKit::CaptionOf(play->gameObject());
    engine::Ref<TourneyItem> ref(item);
    play->onClick().Subscribe([ref] {
        if (ref) ref->OnPlayBtnClick();
    });
    rows.emplace_back(item);
    return item;
}

void TourneyPanel::showEmpty(const std::string& text) {
    if (ComingSoon) ComingSoon->SetActive(true);
    if (ComingSoonBody) ComingSoonBody->setText(text);
}

void TourneyPanel::TourneyBtnProcess() {
    showTab(Panels::TourneyPanel);
    UserDataContainer& cache = UserDataContainer::Instance();
    if (cache.UpdatedTourneyData)
        for (const auto& [id, t] : *cache.UpdatedTourneyData) {
            TourneyItem* row = addRow();
            if (!row) break;
            row->UpdateUI(id);
            if (id != tourneyId) continue;
            // The action the player left the screens for, resumed once.
            tourneyId.clear();
            if (actionRequired == ActionRequiredFromUser::AD_PLAY_TOURNEY)
                row->OnVideoWatched();
            else if (actionRequired == ActionRequiredFromUser::PURCHASE_JOIN_TOURNEY)
                row->JoinAfterPurchase();
            else if (actionRequired == ActionRequiredFromUser::AD_JOIN_TOURNEY)
                row->JoinAfterWatchAd();
        }
    if (rows.empty()) showEmpty("Tournaments are not Available Currently. Please Try Duels.");
}

void TourneyPanel::DuelBtnProcess() {
    showTab(Panels::DuelPanel);
    UserDataContainer& cache = UserDataContainer::Instance();
    if (cache.MyDuels)
        for (const auto& [id, d] : *cache.MyDuels) {
            TourneyItem* row = addRow();
            if (!row) break;
            row->FillUIElements(*d);
            if (id != tourneyId) continue;
            tourneyId.clear();
            row->OnPlayDuelClicked(actionRequired != ActionRequiredFromUser::AD_PLAY_DUEL);
        }
    if (rows.empty()) showEmpty("Duels are not Available Currently. Please Try Tournamentss.");
}

void TourneyPanel::FriendlyBtnProcess() {
    showTab(Panels::FriendlyPanel);
    UserDataContainer& cache = UserDataContainer::Instance();
    if (cache.UpdatedFriendlyData)
        for (const auto& [id, t] : *cache.UpdatedFriendlyData) {
            TourneyItem* row = addRow();
            if (!row) break;
            row->FillFriendly(id);
            if (id == tourneyId) tourneyId.clear();
        }
    if (rows.empty())
        showEmpty("You have not joined any Friendly Tournament. Please Try Duels or Tournaments.");
}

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
            if (!self || count == 0) return;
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
            cache.unclaimedRewardsCount = 0;
            if (!self) return;
            self->LoadingDialog(false, true);
            self->metaData = {{"AllRewardsClaimed", " "},
                              {"RewardAmount", std::to_string(reward->Value())},
                              {"RewardKey", name}};
            self->ShowTourneyItemNew(Panels::TourneyPanel, self->metaData, false);
        },
        showError);
}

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
    if (dialogueHeader) dialogueHeader->setText(valueOr(meta, "Header", "ALERT"));
    if (dialogueBody)
        dialogueBody->setText(
            valueOr(meta, "DialogBody", "Something went wrong. Please try again in sometime."));
    const bool unclaimed = meta.count("Unclaimed") != 0;
    const bool informOnly = meta.count("Claimed") != 0;
    if (dialogueButton1) {
        if (engine::Text* t = ScreenKit::CaptionOf(dialogueButton1->gameObject()))
            t->setText(valueOr(meta, "Btn1Name", "Retry"));
        dialogueButton1->onClick().Clear();
        engine::Ref<TourneyPanel> self(this);
        dialogueButton1->onClick().Subscribe([self, unclaimed, informOnly] {
            if (!self) return;
            self->CloseDialogueUI();
            if (unclaimed || informOnly) {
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

void TourneyPanel::SetNoMoneyDialogue(const std::string& header, const std::string& body,
                                      const std::string& button) {
    ShowDialogueOnUI({{"Header", header}, {"DialogBody", body}, {"Btn1Name", button}, {"Claimed", ""}});
}

void TourneyPanel::ShowOutOfCurrency() {
    const UIPanelController& ui = UIPanelController::Instance();
    SetScrollViewStatus(false);
    SetNoMoneyDialogue(
        ui.Message("OutOfCurrencyTitle", "OUT OF CHIPS"),
        ui.Message("OutOfCurrencyMessage",
                   "YOU DO NOT HAVE SUFFICIENT CHIPS TO PLAY THIS TOURNAMENT.PURCHASE SOME FROM OUR STORE "
                   "AND ENJOY THE GAME"),
        ui.Message("OutOfCurrencyButton", "PURCHASE"));
}

void TourneyPanel::CloseDialogueUI() {
    if (DialogueUI) DialogueUI->SetActive(false);
}

void TourneyPanel::LoadingDialog(bool isShow, bool stillInteractable) {
    if (!LoadingDialogue) return;
    LoadingDialogue->SetActive(isShow);
    if (auto* image = LoadingDialogue->GetComponent<engine::Image>())
        image->setRaycastTarget(!stillInteractable);
}

void TourneyPanel::UpdateCurrency(bool) {
    if (CurrencyText) CurrencyText->setText(UserDataContainer::Instance().GetDisplayCurrencyText());
}

void TourneyPanel::SetScrollViewStatus(bool status) {
    if (TourneyDetail) TourneyDetail->SetActive(status);
}

}  // namespace Tolvyn::Tourney::UI
