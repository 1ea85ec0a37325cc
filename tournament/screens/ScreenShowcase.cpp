#include "tournament/screens/ScreenShowcase.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/screens/FriendlyScreens.h"
#include "tournament/screens/RewardScreens.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/TourneyPanel.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::ArenaSDKEvent;

namespace {

class Showcase : public engine::Component {
public:
    std::string what;
    long coins = 250;
    int frame = 0;
    bool switched = false;

    void Update() override {
        ++frame;
        if (frame == 2) open();
        if (frame <= 2 || switched) return;
        TourneyPanel* lobby = UIPanelController::Instance().TourneylistLoaded.get();
        if (!lobby || lobby->CurrentPanelEnable == Panels::None) return;
        if (lobby->LoadingDialogue && lobby->LoadingDialogue->activeSelf()) return;
        switched = true;
        if (what == "duels") lobby->OpenDuelBtnClick();
        if (what == "friendly") lobby->OpenFriendlyBtnClick();
        if (what == "past") lobby->OnRightArrowClicked();
        showSecondScreen(*lobby);
    }

private:
    /// The screens opened from the lobby once it has loaded.
    void showSecondScreen(TourneyPanel& lobby) {
        UIPanelController& ui = UIPanelController::Instance();
        const std::vector<TourneyItem*> cards = lobby.ShownCards();
        auto under = [&](const char* resource) -> engine::GameObject* {
            const engine::Prefab* p = engine::Resources::Load(UIPanelController::ThemePath(resource));
            if (!p) return nullptr;
            engine::GameObject* go =
                engine::Instantiate(p, ui.ParentPanel ? ui.ParentPanel->transform() : nullptr);
            UIPanelController::SetPanelUI(engine::UI::RectOf(go));
            return go;
        };
        if (what == "details" && !cards.empty()) {
            ui.ShowPanel(Panels::DetailsPanel, Panels::TourneyPanel,
                         {{"tourneyid", cards.back()->UniqueTID}});
        } else if (what == "create" || what == "join" || what == "invite") {
            engine::GameObject* go = under(FriendlyPanel::kResource);
            FriendlyPanel* panel = go ? go->GetComponent<FriendlyPanel>() : nullptr;
            if (!panel) return;
            if (what == "create") panel->OnCreateBtnClicked();
            if (what == "join") panel->OnJoinBtnClicked();
            if (what == "invite") panel->OnInviteBtnClicked("K7M3QX");
        } else if (what == "completed") {
            if (engine::GameObject* go = under(CompletedTourney::kResource)) go->SetActive(true);
        } else if (what == "live") {
            // A real run: the card joins and plays, the game loads the race and shows the board.
            for (TourneyItem* card : cards)
                if (card->TourneyName && card->TourneyName->text() == "Daily Drift Masters" &&
                    card->PlayJoinBtn)
                    card->PlayJoinBtn->Press();
        }
    }

    void open() {
        UIPanelController& ui = UIPanelController::Instance();
        const Tolvyn::Tourney::Connector::CurrencyMap money{{"key_gems", coins}};
        if (what == "nomoney") {
            ui.ShowPanel(Panels::DialoguePanel, Panels::None, {{"NoMoney", ""}});
            switched = true;
        } else if (what == "error") {
            ui.ErrorFromServerRcvd(0, "");
            switched = true;
        } else {
            ArenaSDKEvent::Instance().OpenArenaUI(&money, "", Panels::TourneyPanel);
        }
    }
};

}  // namespace

const std::vector<std::string>& ShowcaseNames() {
    static const std::vector<std::string> names = {"lobby",  "duels",     "friendly", "past",   "nomoney",
                                                   "error",  "unclaimed", "details",  "create", "join",
                                                   "invite", "completed", "live"};
    return names;
}

bool OpenShowcase(const std::string& what, long coins) {
    const auto& names = ShowcaseNames();
    if (std::find(names.begin(), names.end(), what) == names.end()) return false;
    engine::GameObject* go = engine::GameObject::Create("TournamentShowcase");
    engine::DontDestroyOnLoad(go);
    auto* s = go->AddComponent<Showcase>();
    s->what = what;
    s->coins = coins;
    return true;
}

}  // namespace Tolvyn::Tourney::UI
