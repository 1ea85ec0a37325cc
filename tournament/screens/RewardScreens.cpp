#include "tournament/screens/RewardScreens.h"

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
#include "tournament/screens/ScreenKit.h"
#include "tournament/screens/ScreenRequest.h"
#include "tournament/screens/ScreenText.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using namespace Tolvyn::Tourney::Connector;
using namespace Tolvyn::Tourney::Data;
namespace kit = ScreenKit;

namespace {
void clearChildren(engine::GameObject* list) {
    if (!list) return;
    for (engine::Transform* t : list->transform()->children()) {
        engine::GameObject* go = engine::detail::objectOf(t);
        go->SetActive(false);
        engine::Destroy(go);
    }
}
template <class T>
T* makeRow(const char* resource, engine::GameObject* parent, int index) {
    const engine::Prefab* prefab = engine::Resources::Load(UIPanelController::ThemePath(resource));
    if (!prefab || !parent) return nullptr;
    engine::GameObject* go = engine::Instantiate(prefab, parent->transform());
    if (!go) return nullptr;
    go->setName("Row" + std::to_string(index));
    return go->GetComponentInChildren<T>(true);
}
}  // namespace

RewardItem* MakeRewardRow(engine::GameObject* parent, int index) {
    RewardItem* row = makeRow<RewardItem>(RewardItem::kResource, parent, index);
    if (row) engine::UI::RectOf(row->gameObject())->setAnchoredPosition({0, -70.0f * (index + 0.5f)});
    return row;
}

CompTourneyItem* MakeCompletedCard(engine::GameObject* parent, int index) {
    CompTourneyItem* row = makeRow<CompTourneyItem>(CompTourneyItem::kResource, parent, index);
    if (row) engine::UI::RectOf(row->gameObject())->setAnchoredPosition({0, -236.0f * (index + 0.5f)});
    return row;
}

// ---- reward table ------------------------------------------------------------------------------

void RewardItem::FillItem(const RewardDistribution& row, bool last) {
    SetTextIfAny(position, "Rank  " + std::to_string(row.Start_Rank) + " - " + std::to_string(row.End_Rank));
    SetTextIfAny(reward, std::to_string(row.WinAmount) + " " +
                             UserDataContainer::Instance().GetCurrencyDisplayTextForKey(row.CurrencyType));
    if (divider) divider->SetActive(!last);
}

void RewarDetail::UpdateUi(const std::string& id, Panels prevPanel, bool isCompleted) {
    UserDataContainer& cache = UserDataContainer::Instance();
    rewardsList.clear();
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
        if (!row) break;
        rows.emplace_back(row);
        PopulateItem(row, i);
    }
}

void RewarDetail::PopulateItem(RewardItem* item, int rowIndex) {
    if (!item || rowIndex < 0 || rowIndex >= static_cast<int>(rewardsList.size())) return;
    item->FillItem(rewardsList[static_cast<size_t>(rowIndex)],
                   rowIndex == static_cast<int>(rewardsList.size()) - 1);
}

void RewarDetail::OnClosebuttonClick() {
    gameObject()->SetActive(false);
}

// ---- claim success panel ---------------------------------------------------------------------

void ClaimRewardPanel::Start() {
    if (BGimage && UIPanelController::Instance().bgSprite)
        BGimage->setSprite(UIPanelController::Instance().bgSprite);
}

void ClaimRewardPanel::UpdateText(std::int64_t reward, const std::string& currency) {
    const UIPanelController& ui = UIPanelController::Instance();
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
    engine::Ref<CompletedTourney> self(this);
    ScreenRequest<IAPICompTourneyList>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().GetCompletedTourneyData("1", ok, err);
        },
        [self](std::shared_ptr<IAPICompTourneyList> data) {
            Debug::Log("Disabling Loading Dialogue Of TourneyPanel.");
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
    const size_t n = entries ? entries->size() : 0;
    for (size_t i = 0; i < n; ++i) {
        CompTourneyItem* card = MakeCompletedCard(theList.get(), static_cast<int>(i));
        if (!card) break;
        card->claimPanel = RewardPanel;
        card->CompTourneyDet((*entries)[i]);
        rows.emplace_back(card);
    }
    if (n == 0) Debug::Log("No Completed Tourney Data From Server >>>>>>");
    if (NoDataDialogue) NoDataDialogue->SetActive(n == 0);
}

void CompletedTourney::ShowClaimSuccess(std::int64_t reward, const std::string& currency) {
    if (!RewardPanel) return;
    RewardPanel->gameObject()->SetActive(true);
    RewardPanel->UpdateText(reward, currency);
}

void CompletedTourney::OnBackBtnClick() {
    if (RewardPanel) RewardPanel->gameObject()->SetActive(false);
    UIPanelController::Instance().ShowPanel(Panels::None, Panels::None, {});
    ArenaSDKEvent::Instance().FireOnBackToLobby();
}

// ---- built-in layouts ------------------------------------------------------------------------

namespace {

engine::GameObject* buildRewardItem(engine::Transform* parent) {
    engine::GameObject* root = engine::UI::CreateObject("RewardItem", parent);
    engine::UI::RectOf(root)->setAnchors({0.5f, 1}, {0.5f, 1});
    engine::UI::RectOf(root)->setSizeDelta({860, 64});
    auto* item = root->AddComponent<RewardItem>();
    item->position = kit::Label("Position", root, "", {-200, 0}, {420, 56}, 30);
    item->reward = kit::Label("Reward", root, "", {230, 0}, {360, 56}, 30, true);
    item->reward->setColor(kit::Accent());
    item->divider = kit::Picture("Divider", root, kit::Muted(), {0, -33}, {820, 2})->gameObject();
    return root;
}

engine::GameObject* buildClaimPanel(engine::Transform* parent) {
    engine::GameObject* root = engine::UI::CreateObject("ClaimRewardPanel", parent);
    engine::UI::RectOf(root)->setAnchors({0, 0}, {1, 1});
    engine::UI::RectOf(root)->setSizeDelta({0, 0});
    root->AddComponent<engine::Image>()->setColor(engine::Color{0, 0, 0, 0.6f});
    auto* panel = root->AddComponent<ClaimRewardPanel>();
    engine::Image* box = kit::Picture("Box", root, kit::Panel(), {0, 0}, {900, 520});
    panel->BGimage = box;
    panel->HeaderText = kit::Label("Header", box->gameObject(), "ALERT", {0, 180}, {800, 64}, 40, true);
    panel->rewardText = kit::Label("Reward", box->gameObject(), "", {0, 20}, {800, 200}, 30);
    engine::Button* ok = kit::PillButton("Button", box->gameObject(), "OKAY", {0, -180}, {340, 96});
    panel->ButtonText = kit::CaptionOf(ok->gameObject());
    engine::Ref<ClaimRewardPanel> ref(panel);
    ok->onClick().Subscribe([ref] {
        if (ref) ref->OnClosebuttonClick();
    });
    return root;
}

engine::GameObject* buildCompletedCard(engine::Transform* parent) {
    engine::Image* bg = kit::Picture("CompTItem", nullptr, kit::Panel(), {0, 0}, {1000, 220});
    engine::GameObject* root = bg->gameObject();
    if (parent) root->transform()->SetParent(parent, false);
    engine::UI::RectOf(root)->setAnchors({0.5f, 1}, {0.5f, 1});
    auto* card = root->AddComponent<CompTourneyItem>();
    card->TourneyName = kit::Label("Name", root, "", {-180, 70}, {600, 56}, 40, true);
    card->TDesc = kit::Label("Desc", root, "", {-180, -10}, {600, 96}, 24);
    card->TDesc->setColor(kit::Muted());
    card->PlayerPositionDetail = kit::Label("PlayerPosition", root, "", {300, 70}, {300, 56}, 30, true);
    card->Reward = kit::Label("Reward", root, "", {300, 20}, {300, 48}, 30, true);
    card->Reward->setColor(kit::Accent());
    card->MyScore = kit::Label("MyScore", root, "", {-420, -80}, {100, 40}, 20);
    card->MyScore->gameObject()->SetActive(false);
    card->EndTime = kit::Label("EndTime", root, "", {-180, -80}, {600, 40}, 20);
    card->EndTime->setColor(kit::Muted());
    engine::Button* claim = kit::PillButton("Claim", root, "Claim", {300, -60}, {260, 80});
    card->ClaimButton = claim;
    card->ClaimBtnText = kit::CaptionOf(claim->gameObject());
    engine::Button* more = kit::PillButton("More", root, "i", {450, 70}, {72, 72}, false);
    engine::Ref<CompTourneyItem> ref(card);
    claim->onClick().Subscribe([ref] {
        if (ref) ref->OnClaimBtnClick();
    });
    more->onClick().Subscribe([ref] {
        if (ref) ref->OnMoreButtonClick();
    });
    return root;
}

engine::GameObject* buildCompletedScreen(engine::Transform* parent) {
    engine::GameObject* root = engine::UI::CreateObject("CompletedTourney", parent);
    engine::UI::RectOf(root)->setAnchors({0, 0}, {1, 1});
    engine::UI::RectOf(root)->setSizeDelta({0, 0});
    root->AddComponent<engine::Image>()->setColor(kit::Background());
    root->SetActive(false);  // the list is asked for when the screen is shown
    auto* screen = root->AddComponent<CompletedTourney>();
    screen->NameDes = kit::Label("Title", root, "Completed Tournaments", {0, 460}, {1000, 64}, 48, true);
    screen->Currency = kit::Label("Currency", root, "", {600, 460}, {400, 64}, 30, true);
    screen->Currency->setColor(kit::Accent());
    screen->theList = kit::Box("List", root, {0, 380}, {1000, 760});
    engine::UI::RectOf(screen->theList.get())->setPivot({0.5f, 1});
    engine::Text* none = kit::Label("NoData", root, "No completed tournaments yet.", {0, 0}, {1000, 64}, 30);
    none->setColor(kit::Muted());
    none->gameObject()->SetActive(false);
    screen->NoDataDialogue = none->gameObject();
    engine::Ref<CompletedTourney> ref(screen);
    kit::PillButton("Back", root, "Back", {0, -470}, {300, 96}, false)->onClick().Subscribe([ref] {
        if (ref) ref->OnBackBtnClick();
    });
    engine::GameObject* claim = buildClaimPanel(root->transform());
    claim->SetActive(false);
    screen->RewardPanel = claim->GetComponent<ClaimRewardPanel>();
    return root;
}

}  // namespace

void RegisterRewardScreens() {
    RegisterForEveryTheme(RewardItem::kResource, &buildRewardItem);
    RegisterForEveryTheme(ClaimRewardPanel::kResource, &buildClaimPanel);
    RegisterForEveryTheme(CompTourneyItem::kResource, &buildCompletedCard);
    RegisterForEveryTheme(CompletedTourney::kResource, &buildCompletedScreen);
}

}  // namespace Tolvyn::Tourney::UI
