// The friendly-tournament panels against the real service: created by one player with name,
// attempts and duration, joined by its code by a second player (the code typed in lower case
// with spaces), played by both; the create form's checks, the duration texts, the join code's
// check and the copied code.

#include <set>

#include "ScreensFixture.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "tournament/screens/FriendlyScreens.h"

using namespace screenstest;
using namespace Tolvyn::Tourney::UI;

namespace {

// Drives the friendly panel in two ways: as a standalone instance built by make(), and as the one
// the lobby hosts. The clipboard is reset before and after each test because it is static state
// that would otherwise carry a copied code into the next one. Tests act on a panel, then step the
// engine until friendlyCard() shows the tournament, since creating and joining finish only after
// replies arrive.
class FriendlyScreensTest : public ScreensFixture {
protected:
    // Standalone panel for the current player; the two-player test replaces it with a fresh one
    // for the guest.
    FriendlyPanel* panel = nullptr;
    void SetUp() override {
        ScreensFixture::SetUp();
        engine::Clipboard::Reset();
        panel = make();
    }
    void TearDown() override {
        engine::Clipboard::Reset();
        ScreensFixture::TearDown();
    }
    // Loads the prefab by theme path and returns the panel component of a new instance, or null
    // when the prefab is missing. EXPECT is used because GoogleTest's ASSERT macros cannot return
    // from a function that yields a value.
    FriendlyPanel* make() {
        const engine::Prefab* p =
            engine::Resources::Load(UIPanelController::ThemePath(FriendlyPanel::kResource));
        EXPECT_TRUE(p);
        return p ? engine::Instantiate(p)->GetComponent<FriendlyPanel>() : nullptr;
    }
    // Gives the first card's name, or an empty string while there is no lobby or no card, so it
    // can be polled while the lobby reloads.
    std::string friendlyCard() {
        return lobby() && !lobby()->ShownCards().empty() ? lobby()->ShownCards()[0]->TourneyName->text() : "";
    }
};

TEST_F(FriendlyScreensTest, CreateFormChecksTheNameAndNamesTheDurations) {
    struct Case {
        int hours;
        const char* text;
    } cases[] = {{1, "1 Hour"}, {12, "12 Hour"}, {24, "1 Day"},
                 {47, "1 Day"}, {48, "2 Days"},  {72, "3 Days"}};
    // Days are counted whole: 47 hours still reads "1 Day" and 48 is the first to read "2 Days".
    // Hour texts keep the singular, as in "12 Hour".
    for (const Case& c : cases) EXPECT_EQ(CreateFriendly::DurationText(c.hours), c.text);

    panel->OnCreateBtnClicked();
    CreateFriendly* create = panel->createPanel.get();
    ASSERT_TRUE(create->gameObject()->activeSelf());
    EXPECT_FALSE(panel->joinPanel->gameObject()->activeSelf());
    // The button follows the name with its white space trimmed, so it must react to every text
    // change and not only to a first character.
    EXPECT_FALSE(create->CreateButton->interactable()) << "no name yet";
    create->nameInput->setText("   ");
    EXPECT_FALSE(create->CreateButton->interactable()) << "white space is no name";
    create->nameInput->setText(" Cup ");
    EXPECT_TRUE(create->CreateButton->interactable());
    create->attemptsInput->setValue(4);
    EXPECT_EQ(create->attemptsValueText->text(), "4");
    // Replaces the offered durations with a known list. The slider counts from one: position 4
    // picks the fourth entry, 72 hours or "3 Days", and position 1 picks 12.
    create->durationInHrs = {12, 24, 47, 72};
    create->durationInput->setMaxValue(4);
    create->durationInput->setValue(4);
    EXPECT_EQ(create->durationValueText->text(), "3 Days");
    EXPECT_EQ(create->DurationHours(), 72);
    create->durationInput->setValue(1);
    EXPECT_EQ(create->durationValueText->text(), "12 Hour");
}

TEST_F(FriendlyScreensTest, CreatedByOnePlayerJoinedByCodeByAnotherAndPlayedByBoth) {
    signIn("host", "Hana");
    ASSERT_NO_FATAL_FAILURE(open(Panels::FriendlyPanel));
    EXPECT_TRUE(lobby()->ShownCards().empty());

    panel->OnCreateBtnClicked();
    CreateFriendly* create = panel->createPanel.get();
    create->nameInput->setText("Sunday Cup");
    create->attemptsInput->setValue(2);
    create->durationInput->setValue(5);  // 24 hours in the offered list
    ASSERT_EQ(create->DurationHours(), 24);
    ASSERT_TRUE(create->CreateButton->Press());
    // Checked before any engine step, so both buttons must lock in the click itself; this keeps a
    // second press from creating a second tournament while the request runs.
    EXPECT_FALSE(create->CreateButton->interactable());
    EXPECT_FALSE(create->CloseButton->interactable());
    ASSERT_TRUE(stepUntil([&] { return friendlyCard() == "Sunday Cup"; }))
        << "the lobby lists the new tournament";
    EXPECT_EQ(lobby()->CurrentPanelEnable, Panels::FriendlyPanel);
    EXPECT_FALSE(create->gameObject()->activeSelf());
    // The host has just this one friendly tournament, so the first cache entry is the created one.
    // Its MaxEntry must equal the 2 set on the attempts slider.
    const auto& entry = *cache.UpdatedFriendlyData->begin()->second;
    EXPECT_EQ(entry._tournament->MaxEntry, 2);
    // Copied out of the cache because it is still needed after the guest signs in and the lists
    // are loaded for another player.
    const std::string code = entry._joinedTourneyData->JoinCode;
    ASSERT_FALSE(code.empty());

    // The invite panel shows the code and copies it.
    panel->OnInviteBtnClicked(code);
    InviteFriendly* invite = panel->invitePanel.get();
    EXPECT_EQ(invite->codeText->text(), code);
    invite->OnCopyBtnClicked();
    EXPECT_EQ(engine::Clipboard::text(), code);
    // The code's own label doubles as the confirmation, so the code has to come back by itself
    // afterwards.
    EXPECT_EQ(invite->codeText->text(), "Copy Success");
    // Brackets the message's lifetime: still shown after 2.5 s, gone after 3.5 s.
    engine.stepSeconds(2.5, kDt);
    EXPECT_EQ(invite->codeText->text(), "Copy Success");
    engine.stepSeconds(1, kDt);
    EXPECT_EQ(invite->codeText->text(), code);

    // The host plays.
    ASSERT_TRUE(lobby()->ShownCards()[0]->PlayJoinBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return played.size() == 1; }));
    EXPECT_EQ(played[0].matchType, EMatchType::EMatchTypeFriendly);
    facade.SubmitScore(300, 0, "300");
    // Waiting for the result makes sure the host's score has reached the service before the player
    // changes; the leaderboard check at the end needs it.
    ASSERT_TRUE(stepUntil([&] { return ui().ResultPanelLoaded && ui().ResultPanelLoaded->result; }));

    // A second player types the code in lower case with spaces around it.
    signIn("guest", "Gus");
    ASSERT_NO_FATAL_FAILURE(open(Panels::FriendlyPanel));
    // The host's tournament is not listed for a player who has not joined it.
    EXPECT_TRUE(lobby()->ShownCards().empty());
    panel = make();
    panel->OnJoinBtnClicked();
    JoinFriendly* join = panel->joinPanel.get();
    // Blank input has to count as empty after trimming, so the panel logs its refusal instead of
    // joining.
    join->codeInput->setText("   ");
    join->OnJoinBtnClicked();
    engine.step(10, kDt);
    EXPECT_TRUE(loggedContaining("Enter Valid Code")) << "an empty code is refused";
    // A code such as AB12 would be typed as "  ab12 ", so joining works only if the input is both
    // trimmed and matched without regard to case. The cast to unsigned char is needed because
    // std::tolower is undefined for negative values.
    std::string typed = "  " + code + " ";
    for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    join->codeInput->setText(typed);
    join->OnJoinBtnClicked();
    ASSERT_TRUE(stepUntil([&] { return friendlyCard() == "Sunday Cup"; }));
    EXPECT_EQ(dialogue(), "");
    ASSERT_TRUE(lobby()->ShownCards()[0]->PlayJoinBtn->Press());
    // The host's run is still in the list, so the guest's match is the second entry.
    ASSERT_TRUE(stepUntil([&] { return played.size() == 2; }));
    facade.SubmitScore(500, 0, "500");
    // The result can be present while the leaderboard is still loading, so both conditions are
    // needed before the rows are read.
    ASSERT_TRUE(stepUntil([&] {
        return ui().ResultPanelLoaded && ui().ResultPanelLoaded->result &&
               !ui().ResultPanelLoaded->leaderboardBusy;
    }));
    auto* screen = ui().ResultPanelLoaded.get();
    ASSERT_EQ(screen->leaderBoardList.size(), 2u) << "the friendly leaderboard holds both players";
    // Compared as a set because the order of the two players is not what is tested here.
    std::set<std::string> names{screen->leaderBoardList[0].Username, screen->leaderBoardList[1].Username};
    EXPECT_EQ(names, (std::set<std::string>{"Gus", "Hana"}));
    EXPECT_EQ(coins, 250) << "friendly tournaments cost nothing";
}

TEST_F(FriendlyScreensTest, TheLobbysFriendlyTabHostsThePanelAndTheCardsOpenDetailsAndInvite) {
    // Presses a button found by its path below root. A missing child, a missing button, a hidden
    // button and a refused press all give false, so one assertion covers them.
    auto press = [](engine::Component* root, const std::string& path) {
        engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
        engine::Button* b = t ? t->gameObject()->GetComponent<engine::Button>() : nullptr;
        return b && b->gameObject()->activeInHierarchy() && b->Press();
    };
    signIn("host", "Hana");
    ASSERT_NO_FATAL_FAILURE(open(Panels::TourneyPanel));
    // Passes both when the lobby has not created its friendly panel yet and when the panel exists
    // but is hidden.
    EXPECT_FALSE(lobby()->FriendlyPanel && lobby()->FriendlyPanel->gameObject()->activeSelf())
        << "not on the Tournaments tab";

    // A tournament card opens its details, which go back to the Tournaments tab.
    TourneyItem* daily = card("Daily Drift Masters");
    ASSERT_TRUE(daily && daily->MoreBtn);
    EXPECT_FALSE(daily->InviteBtn && daily->InviteBtn->gameObject()->activeSelf());
    ASSERT_TRUE(daily->MoreBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return ui().DetailsPanelLoaded && ui().DetailsPanelLoaded->HeaderText; }));
    EXPECT_EQ(ui().DetailsPanelLoaded->HeaderText->text(), "Daily Drift Masters");
    // prevPanel decides where Back leads; the friendly card further down must record the friendly
    // tab instead.
    EXPECT_EQ(ui().DetailsPanelLoaded->prevPanel, Panels::TourneyPanel);

    // The Friendly tab shows the lobby's own panel: create from it, then invite from the card.
    ASSERT_NO_FATAL_FAILURE(open(Panels::TourneyPanel));
    lobby()->OpenFriendlyBtnClick();
    FriendlyPanel* hosted = lobby()->FriendlyPanel.get();
    ASSERT_TRUE(hosted && hosted->gameObject()->activeInHierarchy());
    ASSERT_TRUE(press(hosted, "Create"));
    CreateFriendly* create = hosted->createPanel.get();
    ASSERT_TRUE(create->gameObject()->activeInHierarchy());
    EXPECT_FALSE(lobby()->TourneyDetail->activeSelf()) << "the list is replaced by the form";
    create->nameInput->setText("Sunday Cup");
    // Attempts and duration are left untouched, so the form's initial values must be enough to
    // create a tournament.
    ASSERT_TRUE(create->CreateButton->Press());
    ASSERT_TRUE(stepUntil([&] { return friendlyCard() == "Sunday Cup"; }));
    // Fetched again because the lobby has reloaded since the form was sent, and the old pointer
    // need not be the panel now shown.
    hosted = lobby()->FriendlyPanel.get();
    ASSERT_TRUE(hosted && hosted->gameObject()->activeInHierarchy());
    EXPECT_FALSE(hosted->createPanel->gameObject()->activeSelf());
    const std::string code = cache.UpdatedFriendlyData->begin()->second->_joinedTourneyData->JoinCode;
    TourneyItem* cup = lobby()->ShownCards()[0];
    ASSERT_TRUE(cup->InviteBtn && cup->InviteBtn->gameObject()->activeSelf());
    ASSERT_TRUE(cup->InviteBtn->Press());
    EXPECT_TRUE(hosted->invitePanel->gameObject()->activeInHierarchy());
    EXPECT_EQ(hosted->invitePanel->codeText->text(), code);
    // activeInHierarchy also covers a hidden parent, so this holds whether the card itself or its
    // whole list is switched off.
    EXPECT_FALSE(cup->gameObject()->activeInHierarchy()) << "the invite panel replaces the list";
    hosted->invitePanel->CloseInvitePanel();
    ASSERT_TRUE(stepUntil([&] { return friendlyCard() == "Sunday Cup"; }));
    // The card is read again too, since closing the invite panel brings the list back and may
    // rebuild its cards.
    cup = lobby()->ShownCards()[0];
    ASSERT_TRUE(cup->MoreBtn->Press());
    ASSERT_TRUE(stepUntil([&] { return ui().DetailsPanelLoaded && ui().DetailsPanelLoaded->HeaderText; }));
    EXPECT_EQ(ui().DetailsPanelLoaded->HeaderText->text(), "Sunday Cup");
    EXPECT_EQ(ui().DetailsPanelLoaded->prevPanel, Panels::FriendlyPanel);

    // Back on the lobby, another tab hides the friendly panel again.
    ASSERT_NO_FATAL_FAILURE(open(Panels::FriendlyPanel));
    ASSERT_TRUE(lobby()->FriendlyPanel && lobby()->FriendlyPanel->gameObject()->activeSelf());
    lobby()->OpenDuelBtnClick();
    EXPECT_FALSE(lobby()->FriendlyPanel->gameObject()->activeSelf());
    lobby()->OpenFriendlyBtnClick();
    lobby()->OpenCompletdList();
    EXPECT_FALSE(lobby()->FriendlyPanel->gameObject()->activeSelf()) << "not over the Past list";
}

// A card can be older than the cache: it was built with an attempt left, and the attempt is used
// up before the click. The click handler must therefore check the cache again and not rely on the
// button's state.
TEST_F(FriendlyScreensTest, AUsedUpFriendlyCardSendsNothing) {
    signIn("host", "Hana");
    // Created through the client directly with a single attempt, before the lobby opens, so the
    // first loaded list already holds it.
    auto created =
        ok<IAPICreateFriendly>([&](auto s, auto e) { return comm.CreateFriendly("Cup", 1, 3, s, e); });
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(open(Panels::FriendlyPanel));
    ASSERT_EQ(lobby()->ShownCards().size(), 1u);
    TourneyItem* c = lobby()->ShownCards()[0];
    ASSERT_TRUE(c->PlayJoinBtn->interactable());
    // Meanwhile the cache counts the only attempt.
    (*cache.UpdatedFriendlyData->find(created->Tourneyid()))->_joinedTourneyData->CurrentAttempt = 1;
    // The press itself succeeds because the button is still enabled; the refusal comes from the
    // handler, which disables the button and starts no match.
    ASSERT_TRUE(c->PlayJoinBtn->Press());
    // Leaves time for a play request, had one been sent, to be answered and show up in played.
    engine.step(30, kDt);
    EXPECT_FALSE(c->PlayJoinBtn->interactable());
    EXPECT_TRUE(played.empty());
}

}  // namespace
