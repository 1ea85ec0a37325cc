/*
 * Drives a tournament screen into view by pressing the same buttons a player would. OpenShowcase
 * puts a Showcase component on a new object, and its Update then works as a small state machine
 * counted in frames. It opens the UI, gets past the name entry, waits for a loaded lobby, and acts
 * on it a single time. The switched flag ends the work. For a run that needs a score, a
 * subscription to OnPlay reports one after a short wait, and it must be in place before a card is
 * pressed.
 */
#include "tournament/screens/ScreenShowcase.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/ReplayData.h"
#include "tournament/screens/FriendlyScreens.h"
#include "tournament/screens/RewardScreens.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/TourneyPanel.h"
#include "tournament/screens/UIPanelController.h"
#include "tournament/screens/UpdatePlayerDetails.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::ArenaSDKEvent;

namespace {

class Showcase : public engine::Component {
public:
    std::string what;
    long coins = 250;
    int frame = 0;
    // Ends the work of Update. It is set when the lobby is ready, or by open() for the two
    // dialogues that need no lobby.
    bool switched = false;

    // The OnPlay handler captures this component's raw pointer, so it has to be unsubscribed
    // before the component is gone. A token of 0 means nothing was subscribed.
    void OnDestroy() override {
        if (playToken != 0) ArenaSDKEvent::Instance().OnPlay.Unsubscribe(playToken);
    }

    void Update() override {
        ++frame;
        // The counter is raised first, so the UI opens on the second Update and the lobby is
        // looked at from the third. OpenShowcase has filled in what and coins by then.
        if (frame == 2) open();
        if (frame <= 2 || switched) return;
        // Nothing more while the name entry is up, nor for a moment after it sent the name.
        if (nameThePlayer() || (namedAt > 0 && frame < namedAt + 30)) return;
        // Each early return here is simply a retry on the next frame, so a lobby that loads slowly
        // needs no timeout.
        TourneyPanel* lobby = UIPanelController::Instance().TourneylistLoaded.get();
        if (!lobby || lobby->CurrentPanelEnable == Panels::None) return;
        if (lobby->LoadingDialogue && lobby->LoadingDialogue->activeSelf()) return;
        // Set before the actions, so they run a single time even if one finds nothing to press.
        // The names lobby and unclaimed match no branch below and stay on the plain lobby.
        switched = true;
        if (what == "duels") lobby->OpenDuelBtnClick();
        if (what == "friendly") lobby->OpenFriendlyBtnClick();
        if (what == "past") lobby->OnRightArrowClicked();
        // The Duels tab must be open before showSecondScreen, which looks for the duel among the
        // cards shown at that moment.
        if (what == "duel" || what == "won" || what == "lost") lobby->OpenDuelBtnClick();
        showSecondScreen(*lobby);
    }

private:
    // Frame on which the name was sent, 0 until then. Sent on frame 10, it holds Update back
    // through frame 39, and the lobby is looked at from frame 40.
    int namedAt = 0;
    Connector::SdkEventToken playToken = 0;

    /// The name entry of a player without a name: typed and sent as a player does. True while
    /// an entry is up.
    bool nameThePlayer() {
        for (const char* root : {"UpdatePlayer", "UpdatePlayer_Landscape"}) {
            engine::GameObject* go = engine::GameObject::Find(root);
            auto* entry = go && go->activeInHierarchy() ? go->GetComponent<UpdatePlayerDetails>() : nullptr;
            if (!entry || !entry->nameInput || !entry->updateButton) continue;
            // The name is sent once. If Press returns false, namedAt stays 0 and the next frame
            // tries again.
            if (namedAt == 0) {
                entry->nameInput->setText("Ana");
                if (entry->updateButton->Press()) namedAt = frame;
            }
            return true;
        }
        return false;
    }

    /// The game's end of a run, a moment after the match was handed over. A duel's run goes with
    /// a short recording of its own (the race has barely started).
    void finishRunsWith(int score, bool duel) {
        playToken = ArenaSDKEvent::Instance().OnPlay.Subscribe([this, score,
                                                                duel](const Connector::Match& m) {
            engine::Ref<Showcase> self(this);
            // The coroutine outlives this handler, so all it needs is passed as parameters by
            // value, which its frame keeps. Captures would be lost with the temporary lambda.
            StartCoroutine([](engine::Ref<Showcase> s, int value, std::string id,
                              bool duel) -> engine::Routine {
                co_await engine::WaitForSeconds{1.0f};
                // The component may have been destroyed during the wait, and then no score is
                // sent.
                if (!s) co_return;
                if (!duel) {
                    ArenaSDKEvent::Instance().SubmitScore(value, 0, std::to_string(value));
                    co_return;
                }
                auto replay = std::make_shared<Connector::ReplayData>();
                replay->gameData = {{"game_type", "drift"}};
                replay->intervalData = {
                    {"0", "0"}, {"30000", std::to_string(value)}, {"60000", std::nullopt}};
                UIPanelController::Instance().SubmitDuelScore(id, value, 0, std::to_string(value), replay);
            }(self, score, m.tournamentID, duel));
        });
    }

    /// The screens opened from the lobby once it has loaded.
    void showSecondScreen(TourneyPanel& lobby) {
        UIPanelController& ui = UIPanelController::Instance();
        const std::vector<TourneyItem*> cards = lobby.ShownCards();
        // Builds a themed screen under the controller's parent panel, or returns null when the
        // resource does not load.
        auto under = [&](const char* resource) -> engine::GameObject* {
            const engine::Prefab* p = engine::Resources::Load(UIPanelController::ThemePath(resource));
            if (!p) return nullptr;
            engine::GameObject* go =
                engine::Instantiate(p, ui.ParentPanel ? ui.ParentPanel->transform() : nullptr);
            UIPanelController::SetPanelUI(engine::UI::RectOf(go));
            return go;
        };
        // The check for cards guards back(), which is undefined on an empty list. Without cards no
        // branch applies and the lobby stays.
        if (what == "details" && !cards.empty()) {
            ui.ShowPanel(Panels::DetailsPanel, Panels::TourneyPanel,
                         {{"tourneyid", cards.back()->UniqueTID}});
        } else if (what == "create" || what == "join" || what == "invite") {
            lobby.OpenFriendlyBtnClick();  // the Friendly tab's own panel
            FriendlyPanel* panel = lobby.FriendlyPanel.get();
            if (!panel) return;
            if (what == "create") panel->OnCreateBtnClicked();
            if (what == "join") panel->OnJoinBtnClicked();
            if (what == "invite") panel->OnInviteBtnClicked("K7M3QX");
        } else if (what == "completed") {
            if (engine::GameObject* go = under(CompletedTourney::kResource)) go->SetActive(true);
        } else if (what == "claim") {
            if (engine::GameObject* go = under(CompletedTourney::kResource)) {
                go->SetActive(true);
                if (auto* screen = go->GetComponent<CompletedTourney>())
                    screen->ShowClaimSuccess(500, "Coins");
            }
        } else if (what == "score") {
            finishRunsWith(846, false);
            pressCard(cards, "Daily Drift Masters");
        } else if (what == "duel" || what == "won" || what == "lost") {
            // The subscription comes before the press so that the match it starts is heard. A won
            // duel reports 1000000 and a lost one 1, while plain duel subscribes nothing and sends
            // no score from here.
            if (what != "duel") finishRunsWith(what == "won" ? 1000000 : 1, true);
            pressCard(lobby.ShownCards(), "Drift Duel");
        } else if (what == "live") {
            // A real run: the card joins and plays, the game loads the race and shows the board.
            pressCard(cards, "Daily Drift Masters");
        }
    }

    // Presses each card with exactly this title and a button. Without a match nothing happens and
    // the lobby stays in view.
    static void pressCard(const std::vector<TourneyItem*>& cards, const std::string& name) {
        for (TourneyItem* card : cards)
            if (card->TourneyName && card->TourneyName->text() == name && card->PlayJoinBtn)
                card->PlayJoinBtn->Press();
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

// OpenShowcase accepts nothing outside this list, so a new branch in Showcase also needs its name
// here.
const std::vector<std::string>& ShowcaseNames() {
    static const std::vector<std::string> names = {
        "lobby", "duels",  "friendly",  "past", "nomoney", "error", "unclaimed", "details", "create",
        "join",  "invite", "completed", "live", "score",   "claim", "duel",      "won",     "lost"};
    return names;
}

bool OpenShowcase(const std::string& what, long coins) {
    const auto& names = ShowcaseNames();
    if (std::find(names.begin(), names.end(), what) == names.end()) return false;
    engine::GameObject* go = engine::GameObject::Create("TournamentShowcase");
    // The object must outlive scene changes, since a run may load another scene while the score is
    // still to be sent.
    engine::DontDestroyOnLoad(go);
    auto* s = go->AddComponent<Showcase>();
    s->what = what;
    s->coins = coins;
    return true;
}

}  // namespace Tolvyn::Tourney::UI
