/*
 * Fills the reward table, the claim message and the screen of completed tournaments from the data
 * held in UserDataContainer. Opening the completed screen requests the list; the reply is stored
 * in the container first, and the cards are then rebuilt from there. The reward table sends no
 * request and shows what the container already holds. Both lists are rebuilt the same way: the old
 * children are removed, the row references dropped, and new rows made from themed prefabs and
 * filled one by one.
 */
#include "tournament/screens/RewardScreens.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/ScreenRequest.h"
#include "tournament/screens/ScreenText.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using namespace Tolvyn::Tourney::Connector;
using namespace Tolvyn::Tourney::Data;

namespace {
void clearChildren(engine::GameObject* list) {
    if (!list) return;
    for (engine::Transform* t : list->transform()->children()) {
        engine::GameObject* go = engine::detail::objectOf(t);
        // Deactivated first, so the old row disappears at once even if its destruction is
        // completed later.
        go->SetActive(false);
        engine::Destroy(go);
    }
}
template <class T>
T* makeRow(const char* resource, engine::GameObject* parent, int index) {
    const engine::Prefab* prefab = engine::Resources::Load(UIPanelController::ThemePath(resource));
    // Returns null when the prefab or the list is missing; callers take that as the sign to stop.
    if (!prefab || !parent) return nullptr;
    engine::GameObject* go = engine::Instantiate(prefab, parent->transform());
    if (!go) return nullptr;
    go->setName("Row" + std::to_string(index));
    return go->GetComponentInChildren<T>(true);
}
}  // namespace

RewardItem* MakeRewardRow(engine::GameObject* parent, int index) {
    RewardItem* row = makeRow<RewardItem>(RewardItem::kResource, parent, index);
    // Rows are 70 units apart and placed by their middle, below the list's top: row 0 at -35, row
    // 1 at -105.
    if (row) engine::UI::RectOf(row->gameObject())->setAnchoredPosition({0, -70.0f * (index + 0.5f)});
    return row;
}

CompTourneyItem* MakeCompletedCard(engine::GameObject* parent, int index) {
    CompTourneyItem* row = makeRow<CompTourneyItem>(CompTourneyItem::kResource, parent, index);
    if (!row) return nullptr;
    // The cards (anchored top-left) fill the list row by row, as many side by side as fit.
    constexpr float kGap = 16;
    engine::RectTransform* card = engine::UI::RectOf(row->gameObject());
    const engine::Vector2 size = card->sizeDelta();
    const float width = engine::UI::RectOf(parent)->rect().width;
    // The last card in a row needs no gap after it, so one gap is added to the width. For cards
    // 300 wide in a list of 1000, 1016 / 316 gives 3 columns, and index 4 lands in column 1 of row
    // 1. The minimum of 1 prevents a division by zero below when the list is narrower than a card
    // or not yet sized.
    const int columns = std::max(1, static_cast<int>((width + kGap) / (size.x + kGap)));
    const float x = static_cast<float>(index % columns) * (size.x + kGap);
    const float y = -static_cast<float>(index / columns) * (size.y + kGap);
    card->setAnchoredPosition({x, y});
    return row;
}

// ---- reward table ------------------------------------------------------------------------------

void RewardItem::FillItem(const RewardDistribution& row, bool last) {
    SetTextIfAny(position, "Rank  " + std::to_string(row.Start_Rank) + " - " + std::to_string(row.End_Rank));
    SetTextIfAny(reward, std::to_string(row.WinAmount) + " " +
                             UserDataContainer::Instance().GetCurrencyDisplayTextForKey(row.CurrencyType));
    // The divider separates a row from the next one, so the last row hides it.
    if (divider) divider->SetActive(!last);
}

void RewarDetail::UpdateUi(const std::string& id, Panels prevPanel, bool isCompleted) {
    UserDataContainer& cache = UserDataContainer::Instance();
    // Cleared before the search, so an unknown id shows an empty table and not the previous
    // rewards.
    rewardsList.clear();
    // isCompleted decides first, whatever prevPanel says; only then do duels and running
    // tournaments differ.
    if (isCompleted) {
        if (cache.CompletedTourney)
            for (const auto& c : *cache.CompletedTourney)
                if (c && c->LeaderBoardID == id) {
                    rewardsList = c->RewardList.RewardsDistribution;
                    break;
                }
    } else if (prevPanel == Panels::DuelPanel) {
        if (cache.MyDuels)
            if (auto* d = cache.MyDuels->find(id); d && *d)
                rewardsList = (*d)->RewardList.RewardsDistribution;
    } else if (cache.UpdatedTourneyData) {
        // Three things can be absent: the entry, the pointer it holds and the tournament inside.
        // Each is tested before the next is read.
        if (auto* t = cache.UpdatedTourneyData->find(id); t && *t && (*t)->_tournament)
            rewardsList = (*t)->_tournament->RewardList.RewardsDistribution;
    }
    ShowRewards();
}

void RewarDetail::ShowRewards() {
    clearChildren(theList.get());
    rows.clear();
    for (int i = 0; i < static_cast<int>(rewardsList.size()); ++i) {
        RewardItem* row = MakeRewardRow(theList.get(), i);
        // The cause, a missing prefab or list, would be the same for the remaining rows.
        if (!row) break;
        rows.emplace_back(row);
        PopulateItem(row, i);
    }
}

void RewarDetail::PopulateItem(RewardItem* item, int rowIndex) {
    if (!item || rowIndex < 0 || rowIndex >= static_cast<int>(rewardsList.size())) return;
    // With three rewards, index 2 equals 3 - 1 and is marked as the last row.
    item->FillItem(rewardsList[static_cast<size_t>(rowIndex)],
                   rowIndex == static_cast<int>(rewardsList.size()) - 1);
}

void RewarDetail::OnClosebuttonClick() {
    gameObject()->SetActive(false);
}

// ---- claim success panel ---------------------------------------------------------------------

void ClaimRewardPanel::Start() {
    // Without a shared background sprite the panel keeps its own image.
    if (BGimage && UIPanelController::Instance().bgSprite)
        BGimage->setSprite(UIPanelController::Instance().bgSprite);
}

void ClaimRewardPanel::UpdateText(std::int64_t reward, const std::string& currency) {
    const UIPanelController& ui = UIPanelController::Instance();
    // The amount follows the message directly, so a replacement message must end with a space, as
    // the default does: "You Claimed 50 Coins".
    SetTextIfAny(rewardText, ui.Message("ClaimMessageBody", "Your Claim has been Successful. You Claimed ") +
                                 std::to_string(reward) + " " + currency);
    SetTextIfAny(HeaderText, ui.Message("ClaimMessageTitle", "ALERT"));
    SetTextIfAny(ButtonText, ui.Message("ClaimMessageButton", "OKAY"));
}

void ClaimRewardPanel::OnClosebuttonClick() {
    gameObject()->SetActive(false);
}

// ---- completed screen ------------------------------------------------------------------------

void CompletedTourney::OnEnable() {
    Debug::Log("Enabling Loading Dialogue Of TourneyPanel.");
    UpdateCurrency();
    // The reply may arrive after the screen is gone. The reference is tested before use, while the
    // container is updated in either case.
    engine::Ref<CompletedTourney> self(this);
    ScreenRequest<IAPICompTourneyList>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().GetCompletedTourneyData("1", ok, err);
        },
        [self](std::shared_ptr<IAPICompTourneyList> data) {
            Debug::Log("Disabling Loading Dialogue Of TourneyPanel.");
            // Must precede PopulateItem, which reads the list from the container and not from the
            // reply.
            UserDataContainer::Instance().UpdateCompTourneyData(*data);
            if (self) self->PopulateItem();
        });
}

void CompletedTourney::UpdateCurrency() {
    SetTextIfAny(Currency, "Coins : " + UserDataContainer::Instance().GetDisplayCurrencyText());
}

void CompletedTourney::PopulateItem() {
    clearChildren(theList.get());
    rows.clear();
    const auto& entries = UserDataContainer::Instance().CompletedTourney;
    // A list that was never loaded counts as empty and leads to the same notice.
    const size_t n = entries ? entries->size() : 0;
    for (size_t i = 0; i < n; ++i) {
        CompTourneyItem* card = MakeCompletedCard(theList.get(), static_cast<int>(i));
        if (!card) break;
        // Set before the card is filled, so its claim panel is known by then.
        card->claimPanel = RewardPanel;
        card->CompTourneyDet((*entries)[i]);
        rows.emplace_back(card);
    }
    if (n == 0) Debug::Log("No Completed Tourney Data From Server >>>>>>");
    // Set in both cases, so a notice from an earlier visit disappears once there are entries.
    if (NoDataDialogue) NoDataDialogue->SetActive(n == 0);
}

void CompletedTourney::ShowClaimSuccess(std::int64_t reward, const std::string& currency) {
    if (!RewardPanel) return;
    RewardPanel->gameObject()->SetActive(true);
    RewardPanel->UpdateText(reward, currency);
}

void CompletedTourney::OnBackBtnClick() {
    // Hidden along with the screen, so an old claim message is not still open on the next visit.
    // The lobby is told last, after the panels have been switched.
    if (RewardPanel) RewardPanel->gameObject()->SetActive(false);
    UIPanelController::Instance().ShowPanel(Panels::None, Panels::None, {});
    ArenaSDKEvent::Instance().FireOnBackToLobby();
}

}  // namespace Tolvyn::Tourney::UI
