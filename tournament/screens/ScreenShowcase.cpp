#include "tournament/screens/ScreenShowcase.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "tournament/connector/ArenaSDKEvent.h"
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
    }

private:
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
    static const std::vector<std::string> names = {"lobby",   "duels", "friendly", "past",
                                                   "nomoney", "error", "unclaimed"};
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
