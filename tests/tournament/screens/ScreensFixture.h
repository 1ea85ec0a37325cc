#pragma once
// The tournament screens over the real reference service, driven as a player drives them: the
// game's coins kept as the game keeps them, the matches it is handed, and helpers that open the
// lobby, finish a run and read the dialogue that is up.

#include "ServiceFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/NoMoneyPopUp.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/UIPanelController.h"

namespace screenstest {

using namespace connectortest;
using namespace Tolvyn::Tourney::Data;
using Tolvyn::Tourney::UI::TourneyItem;
using Tolvyn::Tourney::UI::TourneyPanel;
using Tolvyn::Tourney::UI::UIPanelController;

inline constexpr double kDt = 1.0 / 30.0;

class ScreensFixture : public ServiceFixture {
protected:
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    UserDataContainer& cache = UserDataContainer::Instance();
    std::vector<Match> played;
    std::int64_t coins = 250;
    int moneyEvents = 0;

    void SetUp() override {
        ServiceFixture::SetUp();
        Tolvyn::Tourney::UI::InstallTourneyScreens();
        facade.OnPlay.Subscribe([this](const Match& m) { played.push_back(m); });
        facade.UserMoneyUpdate.Subscribe([this](int amount, const std::string&, bool increase) {
            coins += increase ? amount : -amount;
            ++moneyEvents;
        });
    }
    UIPanelController& ui() { return UIPanelController::Instance(); }
    TourneyPanel* lobby() { return ui().TourneylistLoaded.get(); }

    /// What the game does to show the screens; waits until the lobby shows its tab.
    void open(Panels tab = Panels::TourneyPanel) {
        const CurrencyMap money{{"key_gems", coins}};
        facade.OpenArenaUI(&money, "", tab);
        ASSERT_TRUE(stepUntil([&] { return lobby() && lobby()->CurrentPanelEnable != Panels::None; }))
            << "the lobby did not load";
    }
    TourneyItem* card(const std::string& name) {
        if (lobby())
            for (TourneyItem* r : lobby()->ShownCards())
                if (r && r->TourneyName->text() == name) return r;
        ADD_FAILURE() << "no card " << name;
        return nullptr;
    }
    /// The game's end of a run; waits until the score screen has the leaderboard.
    void finishRun(int score) {
        facade.SubmitScore(score, 0, std::to_string(score));
        ASSERT_TRUE(stepUntil([&] {
            return ui().ResultPanelLoaded && ui().ResultPanelLoaded->result &&
                   !ui().ResultPanelLoaded->leaderboardBusy;
        })) << "no score screen";
    }
    /// The header of the lobby's dialogue or of its not-enough-money pop-up when one is up, else
    /// empty.
    std::string dialogue() {
        TourneyPanel* l = lobby();
        if (l && l->NoMoneyDialogue && l->NoMoneyDialogue->gameObject()->activeSelf())
            return l->NoMoneyDialogue->HeaderText->text();
        return l && l->DialogueUI && l->DialogueUI->activeSelf() ? l->dialogueHeader->text() : "";
    }
    /// The body of the dialogue that is up (as `dialogue()`).
    std::string dialogueBody() {
        TourneyPanel* l = lobby();
        if (l && l->NoMoneyDialogue && l->NoMoneyDialogue->gameObject()->activeSelf())
            return l->NoMoneyDialogue->NoMoneyText->text();
        return l && l->DialogueUI && l->DialogueUI->activeSelf() ? l->dialogueBody->text() : "";
    }
    /// What the lobby's not-enough-money pop-up shows: "" when it is not up (or the general
    /// dialogue is up as well), else header | body | buy caption | "close" when the close button shows.
    std::string noMoneyPopUp() {
        TourneyPanel* l = lobby();
        if (!l || !l->NoMoneyDialogue || !l->NoMoneyDialogue->gameObject()->activeSelf()) return "";
        if (l->DialogueUI && l->DialogueUI->activeSelf()) return "";
        const auto& p = *l->NoMoneyDialogue;
        std::string s = p.HeaderText->text() + " | " + p.NoMoneyText->text() + " | ";
        s += p.BuyBtn->gameObject()->activeSelf() ? p.BuyText->text() : "<no buy>";
        if (p.CloseBtn->gameObject()->activeSelf()) s += " | close";
        return s;
    }
    static inline const std::string kOutOfAttemptsPopUp =
        "OUT OF ATTEMPTS | YOU HAVE EXHAUSTED THE ATTEMPTS. PLEASE PLAY ANOTHER TOURNAMENT | OKAY";
    static inline const std::string kNotEnoughMoneyPopUp =
        "OUT OF CHIPS | YOU DO NOT HAVE SUFFICIENT CHIPS TO PLAY THIS TOURNAMENT.PURCHASE SOME FROM OUR "
        "STORE "
        "AND ENJOY THE GAME | PURCHASE | close";
    /// A service player with a score on a live tournament (joined and played through the API).
    void otherPlayerScores(const std::string& userId, const std::string& name, const std::string& tourney,
                           int score) {
        signIn(userId, name);
        std::string id;
        auto list = ok<IApiTourneyList>([&](auto s, auto e) { return comm.GetTourneydetail(s, e); });
        ASSERT_TRUE(list);
        UserDataContainer::Instance().UpdateTourneyData(*list);
        for (const auto& [tid, t] : *cache.UpdatedTourneyData)
            if (t->_tournament->TourneyName == tourney) id = tid;
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(ok<IAPIJoinTourney>([&](auto s, auto e) { return comm.JoinTourney(id, s, e); }));
        auto play = ok<IApiPlayTourney>([&](auto s, auto e) { return comm.PlayTourney(id, "free", s, e); });
        ASSERT_TRUE(play);
        ASSERT_TRUE(ok<IApiSubmitScore>(
            [&](auto s, auto e) { return comm.SubmitScore(play->LeaderBoardID(), score, "", s, e); }));
    }
};

}  // namespace screenstest
