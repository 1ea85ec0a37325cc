// The generic dialogue and the not-enough-money / out-of-attempts pop-up: what each shows,
// which buttons, what each button does next, the state after closing, and a second request
// while one is open. The pop-up runs inside a lobby against the real reference service, so the
// store request and the rebuilt screen are the real ones.

#include "ScreenHost.h"
#include "ServiceFixture.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/screens/DialoguePanel.h"
#include "tournament/screens/NoMoneyPopUp.h"
#include "tournament/screens/ScreenKit.h"
#include "tournament/screens/TourneyPanel.h"
#include "tournament/screens/UIPanelController.h"

using namespace connectortest;
using Tolvyn::Tourney::UI::DialoguePanel;
using Tolvyn::Tourney::UI::NoMoneyPopUp;
using Tolvyn::Tourney::UI::TourneyPanel;
using Tolvyn::Tourney::UI::UIPanelController;

namespace {

// Tests two dialogues by pressing their buttons and looking at the state left behind. The generic
// dialogue runs alone on a bare screen object, and its actions write their names to a list, so
// that both which action ran and in what order can be checked. The money and attempts pop-up sits
// in a lobby backed by the service, where a press either asks the game for a purchase, runs a
// given action or rebuilds the previous screen. The pop-up has to be opened before it is filled
// in, because opening resets it to its defaults.
DialoguePanel* dialogueIn(engine::GameObject* host) {
    return host ? engine::detail::objectOf(host->transform()->Find("Dialogue"))->GetComponent<DialoguePanel>()
                : nullptr;
}
// Looks up the pop-up by its child name under the host; a null host gives null, which the fixtures
// assert against.
NoMoneyPopUp* popUpIn(engine::GameObject* host) {
    return host ? engine::detail::objectOf(host->transform()->Find("NoMoney"))->GetComponent<NoMoneyPopUp>()
                : nullptr;
}

// Counts a button under a hidden parent as hidden too, so it is true only while the dialogue
// itself is up.
bool shown(const engine::Ref<engine::Button>& b) {
    return b && b->gameObject()->activeInHierarchy();
}
// Empty when the button has no text object. The button reference must be set, as it is used
// without a check.
std::string caption(const engine::Ref<engine::Button>& b) {
    engine::Text* t = Tolvyn::Tourney::UI::ScreenKit::CaptionOf(b->gameObject());
    return t ? t->text() : "";
}

class DialogueTest : public ConnectorFixture {
protected:
    DialoguePanel* d = nullptr;
    std::vector<std::string> ran;
    void SetUp() override {
        engine::GameObject* root = engine::UI::CreateObject("Screen");
        d = dialogueIn(screenstest::BuildDialogueHost(root->transform(), true));
        ASSERT_TRUE(d);
    }
    // The name is captured by value, so the action can outlive this call and still record the
    // right entry.
    DialoguePanel::Action note(const std::string& what) {
        return [this, what] { ran.push_back(what); };
    }
    bool visible() const { return d->gameObject()->activeSelf(); }
};

TEST_F(DialogueTest, OneButtonNameUsesTheCentreButtonAndTwoNamesTheSideButtons) {
    // With no second name the centre button takes the first action. The second action is passed
    // all the same, to show that it stays unused, and the final false hides the close button.
    d->ShowDialogue("Server Error", "Our servers are not responding.", "Home", std::nullopt, note("home"),
                    note("never"), false);
    EXPECT_TRUE(visible());
    EXPECT_EQ(d->Header->text(), "Server Error");
    EXPECT_EQ(d->Description->text(), "Our servers are not responding.");
    EXPECT_TRUE(shown(d->CentreButton));
    EXPECT_FALSE(shown(d->ButtonOne));
    EXPECT_FALSE(shown(d->ButtonTwo));
    EXPECT_FALSE(shown(d->closeButton));
    EXPECT_EQ(caption(d->CentreButton), "Home");
    ASSERT_TRUE(d->CentreButton->Press());
    EXPECT_EQ(ran, (std::vector<std::string>{"home"}));
    EXPECT_FALSE(visible()) << "a press hides it";
    EXPECT_TRUE(logged("OnCentreButtonClick >>>>>>>>"));

    // Shown again with two names it swaps back.
    ran.clear();
    d->ShowDialogue("Unclaimed Rewards", "Claim your rewards!", "Claim", std::string("Collect All"),
                    note("claim"), note("collect"), true);
    // The same object is used again, so this also proves that the centre button from the earlier
    // call is put away.
    EXPECT_TRUE(shown(d->ButtonOne));
    EXPECT_TRUE(shown(d->ButtonTwo));
    EXPECT_FALSE(shown(d->CentreButton));
    EXPECT_TRUE(shown(d->closeButton));
    EXPECT_EQ(caption(d->ButtonOne), "Claim");
    EXPECT_EQ(caption(d->ButtonTwo), "Collect All");
    ASSERT_TRUE(d->ButtonTwo->Press());
    EXPECT_EQ(ran, (std::vector<std::string>{"collect"}));
    EXPECT_TRUE(logged("OnSecondButtonClick >>>>>>>>"));
    EXPECT_FALSE(visible());

    d->ShowDialogue("H", "B", "Claim", std::string("Collect All"), note("claim"), note("collect"), true);
    ASSERT_TRUE(d->ButtonOne->Press());
    // The list was not cleared after the last press, so "collect" is still there and "claim"
    // follows it.
    EXPECT_EQ(ran, (std::vector<std::string>{"collect", "claim"}));
    EXPECT_TRUE(logged("OnFirstButtonClick >>>>>>>>"));
}

TEST_F(DialogueTest, CloseAndEmptyActionsOnlyHide) {
    // The second button has a caption but a null action, which is allowed: it is shown, and
    // pressing it just hides the dialogue.
    d->ShowDialogue("H", "B", "One", std::string("Two"), note("one"), nullptr, true);
    ASSERT_TRUE(d->closeButton->Press());
    EXPECT_FALSE(visible());
    EXPECT_TRUE(ran.empty()) << "the close button runs no action";

    d->ShowDialogue("H", "B", "One", std::string("Two"), note("one"), nullptr, true);
    ASSERT_TRUE(d->ButtonTwo->Press());
    EXPECT_FALSE(visible());
    EXPECT_TRUE(ran.empty());
    d->ShowDialogue("H", "B", "Okay", std::nullopt, nullptr, nullptr, false);
    ASSERT_TRUE(d->CentreButton->Press());
    EXPECT_FALSE(visible());
}

TEST_F(DialogueTest, ASecondDialogueReplacesTheFirstAndAnActionMayShowTheNext) {
    d->ShowDialogue("First", "B", "Go", std::nullopt, note("first"), nullptr, false);
    // There is no queue: the second call overwrites the texts and the action while the first
    // dialogue is still up.
    d->ShowDialogue("Second", "B2", "Go", std::nullopt, note("second"), nullptr, false);
    EXPECT_EQ(d->Header->text(), "Second");
    ASSERT_TRUE(d->CentreButton->Press());
    EXPECT_EQ(ran, (std::vector<std::string>{"second"})) << "the first dialogue's action is gone";

    // A button whose action asks a question of its own: the new dialogue stays up.
    d->ShowDialogue(
        "Leave?", "B", "Yes", std::string("No"),
        [this] { d->ShowDialogue("Sure?", "B", "Okay", std::nullopt, note("sure"), nullptr, false); },
        nullptr, true);
    ASSERT_TRUE(d->ButtonOne->Press());
    // This fixes the order inside a press: hiding after the action had run would take down the
    // dialogue that the action has just shown.
    EXPECT_TRUE(visible());
    EXPECT_EQ(d->Header->text(), "Sure?");
    EXPECT_TRUE(shown(d->CentreButton));
    EXPECT_FALSE(shown(d->ButtonOne));
    EXPECT_FALSE(shown(d->closeButton));
    ASSERT_TRUE(d->CentreButton->Press());
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "sure"}));
    EXPECT_FALSE(visible());
}

// Signs in and brings up a lobby for the pop-up to live in, because closing and rebuilding act on
// the lobby around it. Purchase requests are recorded rather than fulfilled.
class NoMoneyTest : public ServiceFixture {
protected:
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    std::vector<std::pair<int, std::string>> purchases;
    NoMoneyPopUp* popup = nullptr;
    // A tracked reference, so a test can see it turn false once the lobby is destroyed. The plain
    // popup pointer gives no such sign and must not be used after that.
    engine::Ref<TourneyPanel> host;

    void SetUp() override {
        ServiceFixture::SetUp();
        Tolvyn::Tourney::UI::InstallTourneyScreens();
        facade.OnPurchaseRequired.Subscribe(
            [this](int amount, const std::string& currency) { purchases.emplace_back(amount, currency); });
        signIn("user-a", "Ana");
        // The lobby in dialogue mode, hosting the pop-up as the lobby does.
        ui().ShowPanel(Panels::DialoguePanel, Panels::None, {});
        host = ui().TourneylistLoaded;
        ASSERT_TRUE(host);
        popup = popUpIn(screenstest::BuildDialogueHost(host->transform(), false));
        ASSERT_TRUE(popup);
    }
    UIPanelController& ui() { return UIPanelController::Instance(); }
    // Call this before the Set methods: activating the pop-up restores its default texts and
    // buttons, which would wipe out anything set earlier.
    void open() { popup->gameObject()->SetActive(true); }
};

TEST_F(NoMoneyTest, NotEnoughMoneyLeadsToTheStoreWithTheMissingAmount) {
    open();
    popup->SetNotEnoughMoney(50, 10, "Coins", "t-42", Panels::TourneyPanel);
    EXPECT_EQ(popup->HeaderText->text(), "OUT OF CHIPS");
    EXPECT_EQ(
        popup->NoMoneyText->text(),
        "YOU DO NOT HAVE SUFFICIENT CHIPS TO PLAY THIS TOURNAMENT.PURCHASE SOME FROM OUR STORE AND ENJOY THE "
        "GAME");
    EXPECT_EQ(popup->BuyText->text(), "PURCHASE");
    EXPECT_TRUE(shown(popup->BuyBtn));
    EXPECT_TRUE(shown(popup->CloseBtn));
    // The price less what the player has: 50 - 10 = 40. The same amount goes to the store below.
    EXPECT_EQ(popup->StoreMoney, 40);

    ASSERT_TRUE(popup->BuyBtn->Press());
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0], (std::pair<int, std::string>{40, "Coins"}));
    // The facade records why the store was opened, for which tournament and from which panel, so
    // these details outlast the closed screens.
    EXPECT_EQ(facade.actionRequired, ActionRequiredFromUser::PURCHASE_JOIN_TOURNEY);
    EXPECT_EQ(facade.tourneyID, "t-42");
    EXPECT_EQ(facade.PrevPanel, Panels::TourneyPanel);
    EXPECT_FALSE(ui().TourneylistLoaded) << "the screens close for the store";
    // The controller's reference clears during the press, while the lobby object is given one
    // frame to go away.
    engine.step(1, 1.0 / 60.0);
    EXPECT_FALSE(host) << "the lobby and its pop-up are gone";
}

TEST_F(NoMoneyTest, OverriddenTextsAreUsedAndAnActionReplacesTheStore) {
    // Overrides two built-in texts by key, one with a real text and one with an empty one, to tell
    // the two outcomes apart.
    ui().LoadMessages(R"({"Items": [{"MessageKey": "OutOfCurrencyTitle", "MessageBody": "NO COINS"},
                                   {"MessageKey": "OutOfCurrencyButton", "MessageBody": ""}]})");
    open();
    popup->SetNotEnoughMoney(50, 80, "", "t-1", Panels::DuelPanel);
    EXPECT_EQ(popup->HeaderText->text(), "NO COINS");
    EXPECT_EQ(popup->BuyText->text(), "PURCHASE") << "an empty override keeps the built-in text";
    // The player has more than the price, and 50 - 80 = -30 is held at 0.
    EXPECT_EQ(popup->StoreMoney, 0) << "never a negative amount";

    int ranAction = 0;
    // Hides the list first, so that the check at the end shows the pop-up brought it back.
    host->SetScrollViewStatus(false);
    // Replaces the store binding made by SetNotEnoughMoney with an action of its own. The amount
    // of 5 is still passed, yet no purchase may follow.
    popup->SetUIData(
        "Watch an advert?", "WATCH", true, true, [&] { ++ranAction; }, 5, "Coins", "t-1",
        Panels::TourneyPanel, "FREE ENTRY", false);
    ASSERT_TRUE(popup->BuyBtn->Press());
    EXPECT_EQ(ranAction, 1);
    EXPECT_TRUE(purchases.empty()) << "the action runs instead of the store";
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_TRUE(host->TourneyDetail->activeSelf()) << "the list is shown again";
}

TEST_F(NoMoneyTest, OutOfAttemptsRebuildsThePreviousScreenInsteadOfTheStore) {
    open();
    popup->SetOutOfAttempts(Panels::TourneyPanel);
    EXPECT_EQ(popup->HeaderText->text(), "OUT OF ATTEMPTS");
    EXPECT_EQ(popup->NoMoneyText->text(), "YOU HAVE EXHAUSTED THE ATTEMPTS. PLEASE PLAY ANOTHER TOURNAMENT");
    EXPECT_TRUE(shown(popup->BuyBtn));
    EXPECT_EQ(popup->BuyText->text(), "OKAY");
    EXPECT_FALSE(shown(popup->CloseBtn)) << "OKAY is the only visible button";

    ASSERT_TRUE(popup->BuyBtn->Press());
    EXPECT_TRUE(purchases.empty());
    TourneyPanel* rebuilt = ui().TourneylistLoaded.get();
    ASSERT_TRUE(rebuilt);
    // The press replaces the lobby at once, while its cards arrive later from the service, which
    // is why the next check waits.
    EXPECT_NE(rebuilt, host.get()) << "a fresh lobby";
    // Reads the loaded lobby anew on every step instead of keeping the pointer, since it may be
    // replaced or absent while the data loads.
    ASSERT_TRUE(stepUntil([&] {
        return ui().TourneylistLoaded && !ui().TourneylistLoaded->ShownCards().empty();
    })) << "the previous screen loads with fresh data";
    EXPECT_EQ(ui().TourneylistLoaded->CurrentPanelEnable, Panels::TourneyPanel);
}

TEST_F(NoMoneyTest, CloseRebuildsThePreviousScreenAndEachOpeningStartsFromTheDefaults) {
    open();
    popup->SetOutOfAttempts(Panels::DuelPanel);
    // Hidden directly, not through a button, so no action runs and the lobby stays. The attempts
    // texts and the hidden close button are left for the next opening to reset.
    popup->gameObject()->SetActive(false);
    open();
    EXPECT_EQ(popup->NoMoneyText->text(), NoMoneyPopUp::kDefaultText);
    EXPECT_EQ(popup->BuyText->text(), "PURCHASE");
    EXPECT_TRUE(shown(popup->BuyBtn));
    EXPECT_TRUE(shown(popup->CloseBtn));

    // A second request while the first is open: the second's texts, amount and buttons hold.
    popup->SetNotEnoughMoney(50, 10, "Coins", "t-1", Panels::TourneyPanel);
    popup->SetOutOfAttempts(Panels::DuelPanel);
    // The first request had set 40 and "Coins"; the attempts notice clears both, so nothing of the
    // purchase remains.
    EXPECT_EQ(popup->StoreMoney, 0);
    EXPECT_TRUE(popup->CurrencyKey.empty());
    ASSERT_TRUE(popup->BuyBtn->Press());
    EXPECT_TRUE(purchases.empty()) << "the first request's store binding is gone";
    ASSERT_TRUE(ui().TourneylistLoaded);
    ASSERT_TRUE(stepUntil([&] {
        // Duels is the panel named by the second request. Arriving at the tournament list would
        // mean the first request's target had survived.
        return ui().TourneylistLoaded && ui().TourneylistLoaded->CurrentPanelEnable == Panels::DuelPanel;
    }));

    // The close button of a fresh pop-up.
    host = ui().TourneylistLoaded;
    // The old pop-up belonged to the lobby that was just replaced, so a new one is built in the
    // current lobby.
    popup = popUpIn(screenstest::BuildDialogueHost(host->transform(), true));
    ASSERT_TRUE(popup);
    open();
    popup->SetNotEnoughMoney(50, 10, "Coins", "t-1", Panels::FriendlyPanel);
    ASSERT_TRUE(popup->CloseBtn->Press());
    // Closing declines the purchase although 40 coins are missing, and goes back to the panel
    // given in the request.
    EXPECT_TRUE(purchases.empty());
    ASSERT_TRUE(ui().TourneylistLoaded);
    EXPECT_NE(ui().TourneylistLoaded.get(), host.get());
    ASSERT_TRUE(stepUntil([&] {
        return ui().TourneylistLoaded && ui().TourneylistLoaded->CurrentPanelEnable == Panels::FriendlyPanel;
    }));
}

}  // namespace
