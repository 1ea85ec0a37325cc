// The screen controller: resource paths by theme and orientation, building one screen at a time
// under the tournament UI root and handing it what it is opened with, the score hand-over, the
// error dialogue, advert and store requests, and the message overrides.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RecordingServer.h"
#include "platform/core/Application.h"
#include "platform/core/DeviceServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/ListViews.h"
#include "tournament/screens/ScreenKit.h"
#include "tournament/screens/TourneyPanel.h"
#include "tournament/screens/UIPanelController.h"

using namespace Tolvyn::Tourney::UI;
using Tolvyn::Tourney::Connector::ArenaSDKEvent;
using Tolvyn::Tourney::Connector::DuelResultPanel;
using Tolvyn::Tourney::Connector::MatchmakingPanel;
using Tolvyn::Tourney::Connector::PanelNavigation;

namespace {

// Tests the controller without a service. It builds the tournament root by hand, points it at a
// closed local port and collects the log, so what is checked is which screen gets built and what
// it is given.
class PanelControllerTest : public ::testing::Test {
protected:
    engine::Engine engine;
    std::vector<std::string> logs;
    // Restored in the destructor, because the sink installed by the constructor captures this
    // object and writes into logs.
    engine::Log::Sink previousSink;
    engine::GameObject* root = nullptr;
    Tolvyn::Common::TolvynSDKParams* params = nullptr;

    PanelControllerTest() {
        previousSink =
            engine::Log::setSink([this](engine::LogType, const std::string& s) { logs.push_back(s); });
        Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::All;
        engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        InstallTourneyScreens();
        // The tournament UI root, as the game sets it up.
        engine.beginBuild();
        // The settings are filled in before endBuild(), so the root is complete when the build
        // closes.
        root = engine::GameObject::Create("TolvynRoot");
        params = root->AddComponent<Tolvyn::Common::TolvynSDKParams>();
        params->gameID = "game-1";
        params->AppSecret = "secret-1";
        params->LogLevel = Tolvyn::Common::LogLevel::All;
        params->serviceScheme = "http";  // nothing listens there: every request fails quietly
        params->serviceHost = "127.0.0.1:" + std::to_string(testnet::closedPort());
        engine.endBuild();
    }
    // Undoes what outlives a single test: the installed navigation, the log level, the log sink
    // and the device services are shared by the whole process.
    ~PanelControllerTest() override {
        PanelNavigation::Uninstall();
        Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::None;
        engine::Log::setSink(previousSink);
        engine::ResetDeviceServices();
    }
    UIPanelController& ui() { return UIPanelController::Instance(); }
    // Matches a whole message, not a part of one, so the expected text must be exact.
    bool logged(const std::string& s) const { return std::find(logs.begin(), logs.end(), s) != logs.end(); }
    /// The screens alive under the root (not being destroyed).
    std::vector<engine::GameObject*> liveScreens() {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* child : root->transform()->children()) {
            engine::GameObject* go = engine::detail::objectOf(child);
            // A closed screen remains a child of the root until the frame ends, but it is switched
            // off at once. Without this test it would still be counted.
            if (go->activeSelf()) out.push_back(go);
        }
        return out;
    }
};

TEST_F(PanelControllerTest, ThemePathFollowsThemeAndOrientation) {
    // Of the four orientations only LandscapeLeft leads to the Landscape folder; LandscapeRight
    // and both portrait ones use Portrait. The custom theme has one folder, with no part for the
    // orientation.
    const struct {
        engine::ScreenOrientation orientation;
        Tolvyn::Common::ThemeType theme;
        const char* path;
    } cases[] = {
        {engine::ScreenOrientation::Portrait, Tolvyn::Common::ThemeType::ArenaTheme,
         "Theme/Portrait/TourneyPanel"},
        {engine::ScreenOrientation::LandscapeLeft, Tolvyn::Common::ThemeType::ArenaTheme,
         "Theme/Landscape/TourneyPanel"},
        {engine::ScreenOrientation::LandscapeRight, Tolvyn::Common::ThemeType::ArenaTheme,
         "Theme/Portrait/TourneyPanel"},
        {engine::ScreenOrientation::PortraitUpsideDown, Tolvyn::Common::ThemeType::ArenaTheme,
         "Theme/Portrait/TourneyPanel"},
        {engine::ScreenOrientation::LandscapeLeft, Tolvyn::Common::ThemeType::CustomTheme,
         "TolvynArenaUI/TourneyPanel"},
    };
    for (const auto& c : cases) {
        engine::Screen::SetOrientation(c.orientation);
        params->ActiveTheme = c.theme;
        EXPECT_EQ(UIPanelController::ThemePath("TourneyPanel"), c.path);
    }
}

TEST_F(PanelControllerTest, EachScreenIsBuiltAloneUnderTheRootWithItsHandOver) {
    // The lobby, as a tab, with unclaimed rewards looked for only on the Tournaments tab.
    ui().ShowPanel(Panels::DuelPanel, Panels::None, {{"tourneyid", "d1"}, {"action", "AD_PLAY_DUEL"}}, true,
                   false);
    ASSERT_TRUE(ui().TourneylistLoaded);
    TourneyPanel* lobby = ui().TourneylistLoaded.get();
    EXPECT_EQ(lobby->gameObject()->transform()->parent(), root->transform());
    EXPECT_EQ(lobby->openedAs, Panels::DuelPanel);
    EXPECT_EQ(lobby->tourneyId, "d1");
    EXPECT_FALSE(lobby->dialogueMode);
    // Anchors from (0, 0) to (1, 1) with no extra size make the screen fill its parent whatever
    // the parent's size.
    auto* rect = engine::UI::RectOf(lobby->gameObject());
    EXPECT_EQ(rect->anchorMin(), engine::Vector2(0, 0));
    EXPECT_EQ(rect->anchorMax(), engine::Vector2(1, 1));
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(0, 0));
    EXPECT_TRUE(logged("resourcePath : Theme/Portrait/TourneyPanel"));

    ui().ShowPanel(Panels::TourneyPanel, Panels::None, {}, true, false);
    // Counted before any frame is stepped, so the old screen must be switched off during the
    // ShowPanel call itself.
    EXPECT_EQ(liveScreens().size(), 1u) << "the old lobby is gone";

    // The details screen reads "lbid" when coming from a completed list, else "tourneyid".
    ui().ShowPanel(Panels::DetailsPanel, Panels::CompletedPanel, {{"lbid", "lb9"}, {"tourneyid", "t9"}},
                   false, true);
    ASSERT_TRUE(ui().DetailsPanelLoaded);
    EXPECT_FALSE(ui().TourneylistLoaded);
    EXPECT_EQ(ui().DetailsPanelLoaded->TourneyId, "lb9");
    EXPECT_TRUE(ui().DetailsPanelLoaded->friendlyCompleted);
    // The same data with another origin: coming from the tournament list, the screen has to take
    // "t9" and leave "lb9" alone.
    ui().ShowPanel(Panels::DetailsPanel, Panels::TourneyPanel, {{"lbid", "lb9"}, {"tourneyid", "t9"}});
    EXPECT_EQ(ui().DetailsPanelLoaded->TourneyId, "t9");

    ui().ShowPanel(Panels::MatchMakingPanel, Panels::DuelPanel, {{"tourneyid", "d2"}});
    ASSERT_TRUE(ui().MatchMakingLoaded);
    EXPECT_EQ(ui().MatchMakingLoaded->UniqueTID, "d2");

    // The dialogue has no screen of its own. It is a lobby built in dialogue mode, and so it is
    // found under TourneylistLoaded.
    ui().ShowPanel(Panels::DialoguePanel, Panels::None, {{"Header", "H"}});
    ASSERT_TRUE(ui().TourneylistLoaded);
    EXPECT_TRUE(ui().TourneylistLoaded->dialogueMode);
    EXPECT_EQ(ui().TourneylistLoaded->openedAs, Panels::DialoguePanel);
    EXPECT_TRUE(logged("Inside ShowPanel  222 ParentPanel is null : False"));

    // The leaderboard and None build nothing and close what is there.
    ui().ShowLeaderBoard("lb1", Panels::TourneyPanel);
    EXPECT_TRUE(liveScreens().empty());
    ui().ShowPanel(Panels::TourneyPanel, Panels::None, {});
    ui().ShowPanel(Panels::None, Panels::None, {});
    EXPECT_TRUE(liveScreens().empty());
    // Closing only switches the screens off; this one frame carries out the pending destruction.
    engine.step(1);
    EXPECT_TRUE(root->transform()->children().empty()) << "closed screens are destroyed at the frame's end";
}

// A plain test without the fixture, whose constructor would register the built-in screens. It
// therefore sets up and restores the log and the device services itself.
TEST(PanelControllerResources, AMissingResourceBuildsNothing) {
    engine::Engine engine;
    std::vector<std::string> logs;
    auto previous = engine::Log::setSink([&](engine::LogType, const std::string& s) { logs.push_back(s); });
    Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::All;
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    UIPanelController& ui = UIPanelController::Instance();  // no built-in screens registered
    ui.ShowPanel(Panels::TourneyPanel, Panels::None, {});
    // The pointer stays empty after a failed load, so callers can test it to learn whether a
    // screen was built.
    EXPECT_FALSE(ui.TourneylistLoaded);
    EXPECT_NE(
        std::find(logs.begin(), logs.end(), "The screen resource \"Theme/Portrait/TourneyPanel\" is missing"),
        logs.end());
    Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::None;
    engine::Log::setSink(previous);
    engine::ResetDeviceServices();
}

TEST_F(PanelControllerTest, ScoresWaitForTheirResultScreen) {
    // The run is parked in tempScore while the screen is built, and the screen then picks it up
    // and empties the slot. A run left behind could be taken for the next one.
    ui().SubmitScore("t1", 4200, 9, "4200", Panels::FriendlyPanel);
    ASSERT_TRUE(ui().ResultPanelLoaded);
    ::Tolvyn::Tourney::UI::SubmitScore* score = ui().ResultPanelLoaded.get();
    EXPECT_EQ(score->prevPanel, Panels::FriendlyPanel);
    EXPECT_EQ(score->TourneyId, "t1");
    EXPECT_EQ(score->Score, 4200);
    EXPECT_EQ(score->displayScore, "4200");
    EXPECT_EQ(ui().tempScore, nullptr) << "the score screen takes the waiting run";

    // Shared ownership: the check below compares the pointers, so the result screen must hold this
    // very object and not a copy of it.
    auto replay = std::make_shared<Tolvyn::Tourney::Connector::ReplayData>();
    replay->intervalData = {{"900", std::nullopt}};
    ui().SubmitDuelScore("d1", 88, 2, "01:28", replay);
    ASSERT_TRUE(ui().DuelResultLoaded);
    // Opening the duel result has closed the score screen, in keeping with the rule of one screen
    // at a time.
    EXPECT_FALSE(ui().ResultPanelLoaded);
    DuelResultPanel* result = ui().DuelResultLoaded.get();
    EXPECT_EQ(result->TourneyID, "d1");
    ASSERT_TRUE(result->scoreData) << "the result screen takes the waiting run";
    EXPECT_EQ(result->scoreData->Score, 88);
    EXPECT_EQ(result->scoreData->subScore, 2);
    EXPECT_EQ(result->scoreData->replayData, replay);
    EXPECT_EQ(ui().tempScore, nullptr) << "and clears it";
}

TEST_F(PanelControllerTest, ServerErrorsOpenTheDialogue) {
    // A text from the server is shown as it came. An empty one is replaced by the general message,
    // so the dialogue never opens without a body.
    const struct {
        const char* text;
        const char* body;
    } cases[] = {{"bad id", "bad id"}, {"", "Our servers are not responding. Please try after sometime."}};
    for (const auto& c : cases) {
        ui().ErrorFromServerRcvd(500, c.text);
        ASSERT_TRUE(ui().TourneylistLoaded);
        TourneyPanel* d = ui().TourneylistLoaded.get();
        EXPECT_TRUE(d->dialogueMode);
        // Compares the whole map, so a missing or additional key fails too. The code 500 does not
        // appear anywhere in it.
        EXPECT_EQ(d->metaData,
                  (PanelMetadata{{"Header", "Server Error"}, {"DialogBody", c.body}, {"Btn1Name", "Home"}}));
    }
}

TEST_F(PanelControllerTest, AdvertAndStoreRequestsCloseTheScreensAndAskTheGame) {
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    int adverts = 0;
    std::vector<std::pair<int, std::string>> purchases;
    facade.OnWatchAdRequired.Subscribe([&] { ++adverts; });
    facade.OnPurchaseRequired.Subscribe([&](int n, const std::string& k) {
        purchases.emplace_back(n, k);
        // Checked inside the callback because only there can the order be seen: after ShowStore
        // returns, the screens would be closed either way.
        EXPECT_TRUE(liveScreens().empty()) << "the screens are closed before the game is asked";
    });
    ui().ShowPanel(Panels::TourneyPanel, Panels::None, {});
    ui().OnWatchVideo("t3", Panels::DetailsPanel,
                      Tolvyn::Tourney::Connector::ActionRequiredFromUser::AD_JOIN_TOURNEY);
    EXPECT_EQ(adverts, 1);
    // The facade keeps the tournament, the panel and the wanted action, so that the game can bring
    // the player back to the same place after the advert.
    EXPECT_EQ(facade.tourneyID, "t3");
    EXPECT_EQ(facade.PrevPanel, Panels::DetailsPanel);
    EXPECT_EQ(facade.actionRequired, Tolvyn::Tourney::Connector::ActionRequiredFromUser::AD_JOIN_TOURNEY);
    EXPECT_TRUE(liveScreens().empty());

    // The advert closed everything, so a screen is opened again to give the store request
    // something to close.
    ui().ShowPanel(Panels::TourneyPanel, Panels::None, {});
    ui().ShowStore(60, "key_gems", "t4", Panels::TourneyPanel);
    // ASSERT and not EXPECT, because the next line reads the first element.
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0], std::make_pair(60, std::string("key_gems")));
    EXPECT_EQ(facade.tourneyID, "t4");
    EXPECT_EQ(facade.actionRequired,
              Tolvyn::Tourney::Connector::ActionRequiredFromUser::PURCHASE_JOIN_TOURNEY);
}

TEST_F(PanelControllerTest, MessageOverrides) {
    // The first use of the controller finds no message file in the working directory. That is a
    // normal case: it is logged and the built-in text passed by the caller is returned.
    EXPECT_TRUE(ui().EditableMessageData.empty());
    EXPECT_TRUE(logged("The Data File Does not exist."));
    EXPECT_EQ(ui().Message("OutOfCurrencyTitle", "OUT OF CHIPS"), "OUT OF CHIPS");

    // A message file in the working directory is read when the controller is created.
    char tmpl[] = "/tmp/rally-messages-XXXXXX";
    // mkdtemp writes the generated name into the array, which is why tmpl is a modifiable array
    // and not a pointer to a literal.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    std::filesystem::create_directories(dir / "Assets/Resources");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before anything reads it. The entries are a real override, one with an empty body and one
    // whose key is a number.
    std::ofstream(dir / "Assets/Resources/ConfigMessage.json")
        << R"({"Items":[{"MessageKey":"OutOfCurrencyTitle","MessageBody":"OUT OF COINS"},)"
        << R"({"MessageKey":"ClaimMessageTitle","MessageBody":""},{"MessageKey":5}]})";
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // The messages are read only at creation, so the current controller has to go first. The frame
    // completes its destruction, and the next Instance() call builds a new one while the working
    // directory is the temporary one.
    engine::Destroy(ui().gameObject());
    engine.step(1);
    UIPanelController& fresh = UIPanelController::Instance();
    // Put back as soon as the file has been read, since the working directory belongs to the whole
    // process.
    std::filesystem::current_path(previous);
    EXPECT_EQ(fresh.Message("OutOfCurrencyTitle", "OUT OF CHIPS"), "OUT OF COINS");
    EXPECT_EQ(fresh.Message("ClaimMessageTitle", "ALERT"), "ALERT")
        << "an empty override keeps the built-in text";
    // Two of the three entries are kept. The one with the number as key is dropped, while the
    // empty body is stored and passed over only when the message is looked up.
    EXPECT_EQ(fresh.EditableMessageData.size(), 2u);

    // Valid JSON of the wrong shape, a bare array in place of an object with "Items", must be
    // reported and must not stop the game's texts from working.
    fresh.LoadMessages("[1,2]");
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& s) {
        return s.find("built-in texts are used") != std::string::npos;
    }));
    std::filesystem::remove_all(dir);
}

TEST_F(PanelControllerTest, NoticesAndBalancesReachTheLobby) {
    // From outside the lobby: a lobby in dialogue mode carries the notice.
    int pressed = 0;
    ui().SetTourneyNoMoneyDialogue(
        true, "YOU HAVE EXHAUSTED THE ATTEMPTS. PLEASE PLAY ANOTHER TOURNAMENT", "OKAY", true, false,
        [&] { ++pressed; }, 7, "Coins", "t-9", Panels::DuelPanel, "OUT OF ATTEMPTS", false, false);
    ASSERT_TRUE(ui().TourneylistLoaded);
    // Kept for the rest of the test: each later notice must reuse this lobby, which the pointer
    // comparisons below confirm.
    TourneyPanel* lobby = ui().TourneylistLoaded.get();
    EXPECT_TRUE(lobby->dialogueMode);
    EXPECT_FALSE(lobby->DialogueUI->activeSelf()) << "the pop-up, not the general dialogue";
    NoMoneyPopUp* popup = lobby->NoMoneyDialogue.get();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(popup->HeaderText->text(), "OUT OF ATTEMPTS");
    EXPECT_EQ(popup->NoMoneyText->text(), "YOU HAVE EXHAUSTED THE ATTEMPTS. PLEASE PLAY ANOTHER TOURNAMENT");
    EXPECT_EQ(popup->BuyText->text(), "OKAY");
    EXPECT_FALSE(popup->CloseBtn->gameObject()->activeSelf());
    EXPECT_EQ(popup->StoreMoney, 7);
    EXPECT_EQ(popup->CurrencyKey, "Coins");
    EXPECT_EQ(popup->TourneyId, "t-9");
    EXPECT_EQ(popup->PreviousPanel, Panels::DuelPanel);
    EXPECT_FALSE(lobby->TourneyDetail->activeSelf());
    // From the lobby itself: the same lobby; hiding it takes nothing else.
    ui().SetTourneyNoMoneyDialogue(false, "", "", false, false, nullptr, 0, "", "", Panels::None, "", true,
                                   false);
    EXPECT_EQ(ui().TourneylistLoaded.get(), lobby);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    ASSERT_TRUE(popup->BuyBtn);
    ui().SetTourneyNoMoneyDialogue(
        true, "body", "GO", true, true, [&] { ++pressed; }, 0, "", "", Panels::None, "HEAD", true, false);
    ASSERT_TRUE(popup->BuyBtn->Press());
    // Both notices add to the same counter, so a value of 1 also shows that hiding the first one
    // did not run its action.
    EXPECT_EQ(pressed, 1) << "the given action runs in place of the store";
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(ui().TourneylistLoaded.get(), lobby);

    auto& cache = Tolvyn::Tourney::Connector::UserDataContainer::Instance();
    // The balance is found through one key in two places: the currency list makes "key_gems" a
    // known currency and the wallet holds its amount. UpdateMoneyOnUI() then shows the cached 730.
    cache.currencyList.set("key_gems", "Coins");
    cache.userMoney.set("key_gems", 730);
    ui().UpdateMoneyOnUI(false);
    EXPECT_EQ(lobby->CurrencyText->text(), "730");
    ui().LoadingDialogue(true, true);
    EXPECT_TRUE(lobby->LoadingDialogue->activeSelf());
    ui().SetTourneyScrollActive(false);
    EXPECT_FALSE(lobby->TourneyDetail->activeSelf());
}

TEST_F(PanelControllerTest, FacadeOpensTheLobbyAndTheNoNetworkDialogueThroughTheController) {
    Tolvyn::Common::TolvynController& c = Tolvyn::Common::TolvynController::Instance();
    // The address is changed before the SDK is initialised, so the requests made from then on go
    // to a local port.
    c._productionScheme = "http";
    c._productionServerIP = "127.0.0.1:9";
    c.SetupSDKVariable("game-1", "secret-1", "");
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    facade.InitializeArenaSdk(std::nullopt, std::nullopt, false);
    // Initialising the SDK has to find the root built by the fixture; the screens opened
    // afterwards are placed under it.
    EXPECT_EQ(ui().ParentPanel.get(), root);
    const Tolvyn::Tourney::Connector::CurrencyMap coins{{"key_gems", 250}};
    facade.OpenArenaUI(&coins, "", Panels::TourneyPanel);
    ASSERT_TRUE(ui().TourneylistLoaded);
    EXPECT_EQ(ui().TourneylistLoaded->openedAs, Panels::TourneyPanel);

    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    auto t =
        Tolvyn::Tourney::Connector::CommunicationController::Instance().GetCurrencyData(nullptr, nullptr);
    // Ready without a single frame: with no network the call ends at once, and by then the
    // dialogue is already open. Both callbacks are null, so the dialogue is the only sign of the
    // failure.
    EXPECT_TRUE(t.ready());
    ASSERT_TRUE(ui().TourneylistLoaded);
    EXPECT_TRUE(ui().TourneylistLoaded->dialogueMode);
    EXPECT_EQ(ui().TourneylistLoaded->metaData.at("Header"), "Server Error");
    // The dialogue has replaced the lobby that was open, and does not lie on top of it.
    EXPECT_EQ(liveScreens().size(), 1u);
}

}  // namespace

TEST_F(PanelControllerTest, ACustomThemeWithoutItsOwnFilesShowsTheBuiltInScreenOfTheOrientation) {
    params->ActiveTheme = Tolvyn::Common::ThemeType::CustomTheme;
    // Custom theme paths do not name an orientation, so the built-in replacement has to look at
    // the screen itself. LandscapeLeft must give the landscape list and Portrait the other one.
    for (auto [orientation, listLandscape] : {std::pair{engine::ScreenOrientation::LandscapeLeft, true},
                                              {engine::ScreenOrientation::Portrait, false}}) {
        engine::Screen::SetOrientation(orientation);
        ui().ShowPanel(Panels::TourneyPanel, Panels::None, {});
        ASSERT_TRUE(ui().TourneylistLoaded);
        TourneyPanel* lobby = ui().TourneylistLoaded.get();
        ASSERT_TRUE(lobby->theList);
        EXPECT_EQ(lobby->theList->IsLandscape, listLandscape);
        EXPECT_EQ(lobby->theList->itemLoaderPath, "TolvynArenaUI/TourneyItem");
        // The cards are loaded by path later on, so the custom theme's card path has to resolve as
        // well, not just the screen's.
        ASSERT_NE(engine::Resources::Load("TolvynArenaUI/TourneyItem"), nullptr);
    }
    engine::Screen::Reset();
}

TEST_F(PanelControllerTest, TheGamesBackgroundPictureIsTheLobbysBackground) {
    auto picture = engine::Sprite::Whole("art/tourney-bg", 64, 64);
    engine::Resources::RegisterAsset<engine::Sprite>("Art/TourneyBackground", picture);
    params->ArenaParameters.bgSprite = "Art/TourneyBackground";
    // Cleared so that a picture remembered by the controller cannot stand in for the one named in
    // the parameters just above.
    ui().bgSprite.reset();
    // The lobby in dialogue mode asks the service nothing, so it stays the one shown.
    ui().ShowPanel(Panels::DialoguePanel, Panels::None, {{"Header", "Hello"}});
    ASSERT_TRUE(ui().TourneylistLoaded);
    engine.step(2);
    ASSERT_TRUE(ui().TourneylistLoaded->BGimage);
    // Compares the sprite objects, so the lobby must show the registered picture itself.
    EXPECT_EQ(ui().TourneylistLoaded->BGimage->sprite(), picture);
    ui().bgSprite.reset();
}
