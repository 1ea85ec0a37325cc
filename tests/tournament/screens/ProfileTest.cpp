// The player's profile screen against the real reference service: opening, the avatar groups
// and the selection frame, the name's validation, sending the profile and what follows a
// failure; and the avatar picture downloaded from an address by a real local HTTP server, with
// the default avatar on every failure.

#include "RecordingServer.h"
#include "ServiceFixture.h"
#include "TinyPng.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/render/TextureSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/screens/AvatarPicture.h"
#include "tournament/screens/UIPanelController.h"
#include "tournament/screens/UpdatePlayerDetails.h"
#include "ui/toolkit/CanvasScaleChange.h"

using namespace connectortest;
using namespace Tolvyn::Tourney::UI;
using Tolvyn::Common::AvatarType;
using Tolvyn::Common::CommonUserData;

namespace {

// A 64 by 64 sprite that needs no download. Its texture name, "test-avatar", lets a test recognise
// it on the screen.
std::shared_ptr<engine::Sprite> testPicture() {
    return engine::Sprite::Whole("test-avatar", 64, 64);
}

// Tests drive the screen in two stages: openScreen shows it in its waiting state, then SetMetaData
// hands over the name and picture and makes it usable. The player's data sits in the
// CommonUserData singleton, so each test sets the fields it depends on before opening.
class ProfileTest : public ServiceFixture {
protected:
    // A plain pointer into the object held by root, so it may be used only while root is still
    // true.
    UpdatePlayerDetails* screen = nullptr;
    // Turns false once the object is destroyed, which is how the tests see that the screen has
    // closed.
    engine::Ref<engine::GameObject> root;
    // Counts UserProfileUpdated events. It stays 0 when an update is refused, fails or is never
    // sent.
    int profileUpdates = 0;
    std::vector<std::string> serverErrors;

    void SetUp() override {
        ServiceFixture::SetUp();
        RegisterScreenLayouts(RALLY_UI_DIR);
        controller.UserProfileUpdated.Subscribe([this] { ++profileUpdates; });
        controller.ErrorFromServer.Subscribe(
            [this](const std::string& m, int) { serverErrors.push_back(m); });
    }
    /// Builds the screen and opens it as the lobby does.
    void openScreen(bool landscape = false) {
        // The portrait and landscape layouts are separate prefabs carrying the same component, so
        // the tests can treat both alike.
        const engine::Prefab* prefab = engine::Resources::Load(
            landscape ? UpdatePlayerDetails::kLandscapeResource : UpdatePlayerDetails::kResource);
        ASSERT_TRUE(prefab);
        engine::GameObject* go = engine::Instantiate(prefab);
        root = go;
        screen = go->GetComponent<UpdatePlayerDetails>();
        go->SetActive(true);
    }
    // Items left over from a larger group stay in items() but are switched off, so this returns
    // just those of the open tab, in order. Position k holds the avatar with id k + 1.
    std::vector<AvatarPrefab*> activeItems() {
        std::vector<AvatarPrefab*> out;
        for (AvatarPrefab* i : screen->items())
            if (i->gameObject()->activeSelf()) out.push_back(i);
        return out;
    }
    // Tab 0 is the robots and tab 1 the humans, the same numbers that ChangeTab takes. The index
    // is not range-checked beyond what the container does.
    engine::Button* tab(int i) { return screen->allTabButtons[static_cast<size_t>(i)].get(); }
    bool frameShown(AvatarPrefab* item) { return item->HighlightedImage->activeSelf(); }
};

// Checks the screen before and after SetMetaData. Until the picture arrives the tabs, the name
// field and the update button are all unusable and the loading object shows.
TEST_F(ProfileTest, OpeningWaitsForThePictureAndHidesCloseForAPlayerWithoutAName) {
    CommonUserData::Instance().userName = "";
    openScreen();
    EXPECT_FALSE(screen->closeButton->gameObject()->activeSelf());
    EXPECT_FALSE(screen->tabsContainer->activeSelf());
    EXPECT_FALSE(screen->updateButton->interactable());
    EXPECT_FALSE(screen->nameInput->interactable());
    EXPECT_TRUE(screen->loadingObjects[0]->activeSelf());
    EXPECT_FALSE(screen->selectedAvatar->gameObject()->activeSelf());

    screen->SetMetaData("", testPicture());
    engine.step(2, 1.0 / 60.0);
    EXPECT_FALSE(screen->closeButton->gameObject()->activeSelf()) << "no name: the player cannot leave";
    EXPECT_TRUE(screen->tabsContainer->activeSelf());
    EXPECT_TRUE(screen->nameInput->interactable());
    EXPECT_FALSE(screen->updateButton->interactable()) << "nothing typed yet";
    EXPECT_TRUE(screen->selectedAvatar->gameObject()->activeSelf());
    EXPECT_FALSE(screen->loadingObjects[0]->activeSelf());
    EXPECT_EQ(screen->selectedAvatar->sprite()->textureName, "test-avatar");
    // The sprite is drawn from its corner, so the pivot is (0, 0) however the picture was made.
    EXPECT_EQ(screen->selectedAvatar->sprite()->pivot, (engine::Vector2{0, 0}));

    // Spaces alone do not count as a name, so the button stays disabled until something else is
    // typed.
    screen->nameInput->setText("  ");
    EXPECT_FALSE(screen->updateButton->interactable());
    screen->nameInput->setText("Nova");
    EXPECT_TRUE(screen->updateButton->interactable());
}

TEST_F(ProfileTest, AHumanProfileOpensOnTheHumanTabAndTheFrameFollowsThePickedGroup) {
    CommonUserData& me = CommonUserData::Instance();
    me.userName = "Ana";
    me.AvatarGroup = AvatarType::human;
    // Avatar ids count from 1 while activeItems() counts from 0, so id 4 is the item at position 3
    // and the item at position 2 shows human_3.
    me.AvatarIndex = 4;
    openScreen();
    screen->SetMetaData("Ana", testPicture());
    EXPECT_TRUE(screen->closeButton->gameObject()->activeSelf());
    EXPECT_EQ(screen->currenTab, AvatarType::human);
    EXPECT_EQ(screen->selectedAvatarId, 4);
    EXPECT_FALSE(tab(1)->interactable()) << "the open tab";
    EXPECT_TRUE(tab(0)->interactable());
    ASSERT_EQ(activeItems().size(), 8u);
    EXPECT_EQ(activeItems()[2]->avatarImage->sprite(),
              engine::Resources::Load<engine::Sprite>("avatars/human_3"));

    // Pick the third human, look at the robots, come back.
    AvatarPrefab* third = activeItems()[2];
    // Picking changes three things together: the frame, selectedAvatarId and the large picture.
    // The id becomes 3, for position 2.
    ASSERT_TRUE(third->GetComponent<engine::Button>()->Press());
    EXPECT_TRUE(frameShown(third));
    EXPECT_EQ(screen->selectedAvatarId, 3);
    EXPECT_EQ(screen->selectedAvatar->sprite(), third->avatarImage->sprite());
    // The tabs share one set of items, so the same object now shows robot_3. The frame must
    // therefore depend on the picked group as well as the id, or robot 3 would look selected.
    ASSERT_TRUE(tab(0)->Press());
    EXPECT_EQ(screen->currenTab, AvatarType::robot);
    EXPECT_FALSE(frameShown(third)) << "the same item now shows a robot";
    EXPECT_EQ(third->avatarImage->sprite(), engine::Resources::Load<engine::Sprite>("avatars/robot_3"));
    EXPECT_EQ(screen->currentAvatarGroup, AvatarType::human) << "looking is not picking";
    // Back on the picked group the frame has to return without a new pick, since
    // currentAvatarGroup and the id were kept while the player looked around.
    ASSERT_TRUE(tab(1)->Press());
    EXPECT_TRUE(frameShown(third));

    // Another pick moves the frame.
    AvatarPrefab* first = activeItems()[0];
    ASSERT_TRUE(first->GetComponent<engine::Button>()->Press());
    EXPECT_TRUE(frameShown(first));
    EXPECT_FALSE(frameShown(third));

    screen->CloseUpdatePanel();
    // The close is given one frame to take effect before root is read.
    engine.step(1, 1.0 / 60.0);
    EXPECT_FALSE(root) << "closed without sending";
    EXPECT_EQ(profileUpdates, 0);
}

// Twelve robots against eight humans: switching to the smaller group hides items 9 to 12, and
// switching back shows them again, with no item created or destroyed.
TEST_F(ProfileTest, GroupsOfDifferentSizesReuseTheItems) {
    for (int k = 1; k <= 12; ++k)
        engine::Resources::RegisterAsset<engine::Sprite>("test/robot_" + std::to_string(k), testPicture());
    CommonUserData::Instance().userName = "Ana";
    CommonUserData::Instance().AvatarGroup = AvatarType::robot;
    openScreen(true);
    // The robot list is replaced before SetMetaData, so the first fill already needs twelve items
    // and the later tab changes can only reuse them.
    screen->avatarDetails[0].avatars.clear();
    for (int k = 1; k <= 12; ++k)
        screen->avatarDetails[0].avatars.push_back("test/robot_" + std::to_string(k));
    screen->SetMetaData("Ana", testPicture());
    // A copy of the list, not a reference, so the later comparisons check that the very same item
    // pointers are still there in the same order.
    const std::vector<AvatarPrefab*> twelve = screen->items();
    ASSERT_EQ(twelve.size(), 12u);
    EXPECT_EQ(activeItems().size(), 12u);
    EXPECT_EQ(twelve[11]->avatarId, 12);

    screen->ChangeTab(1);
    EXPECT_EQ(screen->items(), twelve) << "no item destroyed or added";
    EXPECT_EQ(activeItems().size(), 8u);
    for (size_t k = 8; k < 12; ++k) EXPECT_FALSE(twelve[k]->gameObject()->activeSelf());
    screen->ChangeTab(0);
    EXPECT_EQ(screen->items(), twelve);
    EXPECT_EQ(activeItems().size(), 12u);
    // An index outside the groups must be ignored. The robots opened just before stay the current
    // tab.
    screen->ChangeTab(7);  // no such group: nothing changes
    EXPECT_EQ(screen->currenTab, AvatarType::robot);
}

TEST_F(ProfileTest, BlankNamesAreRefusedAndNothingIsSent) {
    signIn("user-p", "Old");
    openScreen();
    screen->SetMetaData("Old", testPicture());
    // Each blank goes through OnUpdateClick directly, since the update button is disabled for
    // blank names. The refusal empties the field and puts its message in the placeholder.
    for (const std::string blank : {"", "   ", "\t \n"}) {
        screen->nameInput->setText(blank);
        screen->OnUpdateClick();
        EXPECT_EQ(screen->nameInput->text(), "") << "the field is cleared";
        EXPECT_EQ(screen->namePlaceholder->text(), "Enter Valid Name");
        EXPECT_FALSE(screen->loadingPanel->activeSelf());
    }
    // One log line for each of the three blanks, so none of them slipped past the check.
    EXPECT_EQ(loggedCount("Enter Valid Name >>>> "), 3);
    // Half a second of frames (30 at 1/60 s) gives an update sent by mistake time to close the
    // screen or raise the event.
    engine.step(30, 1.0 / 60.0);
    EXPECT_TRUE(root) << "the screen stays";
    EXPECT_EQ(profileUpdates, 0);
}

TEST_F(ProfileTest, TheProfileIsSentAndTheNextSessionBringsItBack) {
    signIn("user-p", "Old");
    // Starts from a robot so that the human picked below is a real change of group as well as of
    // index.
    CommonUserData::Instance().AvatarGroup = AvatarType::robot;
    openScreen();
    screen->SetMetaData("Old", testPicture());
    ASSERT_TRUE(tab(1)->Press());
    // Position 4 is the fifth human, so the index that comes back from the service must be 5.
    ASSERT_TRUE(activeItems()[4]->GetComponent<engine::Button>()->Press());
    screen->nameInput->setText("Nova");
    ASSERT_TRUE(screen->updateButton->Press());
    EXPECT_TRUE(logged("Updated Name : Nova"));
    EXPECT_TRUE(screen->loadingPanel->activeSelf());
    ASSERT_TRUE(stepUntil([&] { return !root; })) << "the screen closes once the update is through";
    EXPECT_EQ(profileUpdates, 1);
    EXPECT_TRUE(serverErrors.empty());

    // The second sign-in again offers "Old". Getting "Nova", human and 5 back shows that the
    // values come from what the service stored, not from the sign-in name or the earlier screen.
    signIn("user-p", "Old");
    const CommonUserData& me = CommonUserData::Instance();
    EXPECT_EQ(me.userName, "Nova");
    EXPECT_EQ(me.AvatarGroup, AvatarType::human);
    EXPECT_EQ(me.AvatarIndex, 5);
}

// The name passes the screen's own blank check but is turned down by the service, which exercises
// the path where a request was sent and failed. The screen closes as it does on success, but one
// server error is raised instead of the update event.
TEST_F(ProfileTest, AFailedUpdateIsReportedAndClosesTheScreen) {
    signIn("user-p", "Old");
    openScreen();
    screen->SetMetaData("Old", testPicture());
    screen->nameInput->setText("\xE2\x80\x8B");  // a zero-width space: the service finds nothing visible
    ASSERT_TRUE(screen->updateButton->Press());
    ASSERT_TRUE(stepUntil([&] { return !root; }));
    EXPECT_EQ(profileUpdates, 0);
    EXPECT_EQ(serverErrors.size(), 1u);
}

TEST_F(ProfileTest, WithoutASessionTheScreenStaysOpen) {
    connect("127.0.0.1:" + std::to_string(service->port()), "not-the-secret");
    // Dropping the session as well makes sure that there is none to send the profile with,
    // whatever the connection attempt left behind.
    controller.CurrentSession.reset();
    openScreen();
    screen->SetMetaData("Old", testPicture());
    screen->nameInput->setText("Nova");
    ASSERT_TRUE(screen->updateButton->Press());
    // Two seconds of frames (120 at 1/60 s), long enough to see that the screen does not close by
    // itself when nothing could be sent.
    engine.step(120, 1.0 / 60.0);
    ASSERT_TRUE(root) << "nothing was sent: the player may try again";
    EXPECT_TRUE(screen->loadingPanel->activeSelf());
    EXPECT_EQ(profileUpdates, 0);
}

// UpdateBG(false) takes the arena background and UpdateBG(true) the reward background, both named
// in TolvynSDKParams. Without that object the layout's own picture is kept.
TEST_F(ProfileTest, TheBackgroundIsTheGamesPictureWhenItSetsOne) {
    openScreen();
    const std::shared_ptr<engine::Sprite> layoutBackground = screen->BG->sprite();
    screen->UpdateBG(false);
    EXPECT_EQ(screen->BG->sprite(), layoutBackground) << "no parameters: the layout's picture stays";

    // Copies give the two pictures separate objects. The checks below compare pointers, and both
    // sprites carry the same texture name, so that name could not tell them apart.
    auto arena = std::make_shared<engine::Sprite>(*testPicture());
    auto reward = std::make_shared<engine::Sprite>(*testPicture());
    engine::Resources::RegisterAsset<engine::Sprite>("test/arena-bg", arena);
    engine::Resources::RegisterAsset<engine::Sprite>("test/reward-bg", reward);
    engine::GameObject* paramsObject = engine::UI::CreateObject("TolvynSDK");
    auto* params = paramsObject->AddComponent<Tolvyn::Common::TolvynSDKParams>();
    params->ArenaParameters.bgSprite = "test/arena-bg";
    params->RewardParameters.rewardBG = "test/reward-bg";
    // The screen looks the parameters up through the singleton, so this confirms that the object
    // just created is the one it will find.
    ASSERT_EQ(Tolvyn::Common::TolvynSDKParams::Instance(), params);
    // A dark tint is set first, so that reading 1.0 afterwards shows UpdateBG reset the colour
    // along with the picture.
    screen->BG->setColor(engine::Color{0.2f, 0.2f, 0.2f, 1});
    screen->UpdateBG(false);
    EXPECT_EQ(screen->BG->sprite(), arena);
    EXPECT_EQ(screen->BG->color().r, 1.0f) << "in full white";
    screen->UpdateBG(true);
    EXPECT_EQ(screen->BG->sprite(), reward);
}

// The tablet cases are 2560 pixels across the diagonal at 264 dpi, about 9.7 inches. The phone is
// about 2632 pixels at 400 dpi, about 6.6 inches, so it has more pixels on a smaller screen.
TEST_F(ProfileTest, TabletsGetTheTabletViewAndOtherDevicesScaleWithTheScreen) {
    struct Case {
        const char* device;
        int width, height;
        float dpi;
        engine::ScreenOrientation orientation;
        engine::CanvasScaler::ScaleMode mode;
        float factor;  // for the tablet view
    };
    // The factor configured on CanvasScaleChange. Portrait tablets keep it, while both landscape
    // orientations get 1.6 instead.
    const float tabletDefault = 1.25f;
    const Case cases[] = {
        {"tablet landscape", 2048, 1536, 264, engine::ScreenOrientation::LandscapeLeft,
         engine::CanvasScaler::ScaleMode::ConstantPixelSize, 1.6f},
        {"tablet landscape-right", 2048, 1536, 264, engine::ScreenOrientation::LandscapeRight,
         engine::CanvasScaler::ScaleMode::ConstantPixelSize, 1.6f},
        {"tablet portrait", 1536, 2048, 264, engine::ScreenOrientation::Portrait,
         engine::CanvasScaler::ScaleMode::ConstantPixelSize, tabletDefault},
        {"phone", 2400, 1080, 400, engine::ScreenOrientation::LandscapeLeft,
         engine::CanvasScaler::ScaleMode::ScaleWithScreenSize, 0},
    };
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.width, c.height);
        engine::Screen::SetDpi(c.dpi);
        engine::Screen::SetOrientation(c.orientation);
        engine::GameObject* canvas = engine::UI::CreateCanvas("Canvas", 0);
        auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
        ASSERT_TRUE(scaler);
        // Starts in a mode that no case expects, so a match afterwards can only come from the code
        // under test.
        scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ConstantPhysicalSize);
        auto* scale = canvas->AddComponent<Tolvyn::UI::CanvasScaleChange>();
        scale->scaler = scaler;
        scale->value = tabletDefault;
        engine::GameObject* go =
            engine::Instantiate(engine::Resources::Load(UpdatePlayerDetails::kResource), canvas->transform());
        go->SetActive(true);
        go->GetComponent<UpdatePlayerDetails>()->TabletCheck();
        EXPECT_EQ(scaler->uiScaleMode(), c.mode) << c.device;
        // The factor matters only in constant pixel size. The phone's 0 in the table is a filler
        // and is not compared.
        if (c.mode == engine::CanvasScaler::ScaleMode::ConstantPixelSize) {
            EXPECT_FLOAT_EQ(scaler->scaleFactor(), c.factor) << c.device;
        }
        go->SetActive(false);  // a closed screen gives the canvas back to the screen size
        EXPECT_EQ(scaler->uiScaleMode(), engine::CanvasScaler::ScaleMode::ScaleWithScreenSize) << c.device;
        // Removed at once rather than at a later frame, so the next case does not start with the
        // previous canvas still present.
        engine::DestroyImmediate(canvas);
    }
    // The screen size, dpi and orientation are static settings that would otherwise carry over
    // into later tests.
    engine::Screen::Reset();
}

TEST_F(ProfileTest, ThePlainNameEntryRefusesThePlaceholderTexts) {
    engine::GameObject* go = engine::UI::CreateObject("UpdateName");
    auto* entry = go->AddComponent<UpdateNameUI>();
    engine::GameObject* fieldObject = engine::UI::CreateObject("Name", go->transform());
    auto* field = fieldObject->AddComponent<engine::InputField>();
    entry->nameInput = field;
    entry->SetMetaData(Panels::TourneyPanel, Panels::DuelPanel, {{"k", "v"}});
    // Of the two panels passed to SetMetaData, the second is the one kept as the current panel.
    EXPECT_EQ(entry->_currentpanel, Panels::DuelPanel);
    // This entry writes its refusal into the field itself, not into a placeholder as the profile
    // screen does. "Enter Valid Name" must therefore be refused too, or a second click would send
    // the message as the player's name.
    for (const std::string refused : {" ", "Your name", "Enter Valid Name"}) {
        field->setText(refused);
        entry->OnUpdateClick();
        EXPECT_EQ(field->text(), "Enter Valid Name") << refused;
        EXPECT_TRUE(go->activeSelf()) << refused;
    }
    field->setText("Ana");
    entry->OnUpdateClick();
    EXPECT_FALSE(go->activeSelf());
    EXPECT_TRUE(logged("Updated Name : Ana"));
}

class AvatarDownloadTest : public ConnectorFixture {
protected:
    // Picks the reply by path, and any path not listed gets a 404. The handler only has to produce
    // each kind of answer; the tests decide what the loader should make of it.
    testnet::RecordingServer pictures{[](const testnet::RecordedRequest& r) {
        testnet::Reply reply;
        reply.contentType = "image/png";
        if (r.path == "/me.png")
            reply.body = testnet::kTinyPng;
        else if (r.path == "/page")
            reply.body = "<html>not a picture</html>";
        else if (r.path == "/huge.png")
            reply.body = testnet::kTinyPng + std::string(5u << 20, '\0');
        else if (r.path == "/slow.png") {
            // The body is a good picture, so only the two-second delay can make this load fail,
            // and only with a timeout shorter than that.
            reply.body = testnet::kTinyPng;
            reply.delay = std::chrono::milliseconds(2000);
        } else
            reply.status = 404;
        return reply;
    }};

    // Steps the engine until the task is ready and returns its sprite. A failed download is
    // expected to arrive as the default avatar, never as a failed task, so failed() must be false
    // for good and bad addresses alike.
    std::shared_ptr<engine::Sprite> load(const std::string& address, double timeout = 5) {
        engine::Task<std::shared_ptr<engine::Sprite>> t = LoadAvatarPicture(address, timeout);
        EXPECT_TRUE(stepUntil([&] { return t.ready(); }));
        EXPECT_FALSE(t.failed());
        return t.result();
    }
};

TEST_F(AvatarDownloadTest, APictureAddressIsDownloadedAndDecoded) {
    std::shared_ptr<engine::Sprite> s = load(pictures.base() + "/me.png");
    ASSERT_TRUE(s);
    // Needed because a failed download also returns a sprite, so a non-null result alone would not
    // show that the picture arrived.
    EXPECT_NE(s, DefaultAvatarSprite());
    EXPECT_EQ(s->textureWidth, 2);
    EXPECT_EQ(s->textureHeight, 2);
    EXPECT_EQ(s->pivot, (engine::Vector2{0, 0}));
    const auto pixels = engine::TextureSource::Pixels(s->textureName);
    ASSERT_TRUE(pixels);
    // Pixels are addressed as column, then row from the top: at(0, 0) is the red top left and
    // at(0, 1) the row below it.
    const uint8_t* topLeft = pixels->at(0, 0);
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(topLeft[1], 0);
    EXPECT_EQ(pixels->at(0, 1)[1], 255) << "green bottom row";
}

TEST_F(AvatarDownloadTest, EveryFailureShowsTheDefaultAvatar) {
    // The cases compare sprite pointers, so DefaultAvatarSprite has to hand out the same object on
    // each call.
    const std::shared_ptr<engine::Sprite> fallback = DefaultAvatarSprite();
    ASSERT_TRUE(fallback);
    ASSERT_TRUE(engine::TextureSource::Pixels(fallback->textureName)) << "the default avatar is drawn";
    struct Case {
        std::string address;
        double timeout;
    };
    const Case cases[] = {
        {pictures.base() + "/missing.png", 5},                                        // 404
        {pictures.base() + "/page", 5},                                               // no picture
        {pictures.base() + "/huge.png", 5},                                           // over the size cap
        {pictures.base() + "/slow.png", 0.3},                                         // time-out
        {"http://127.0.0.1:" + std::to_string(testnet::closedPort()) + "/a.png", 5},  // refused
    };
    for (const Case& c : cases) EXPECT_EQ(load(c.address, c.timeout), fallback) << c.address;
    // Taken after the cases above, some of which did reach the server, so that only requests made
    // by the loop below could change the count.
    const size_t served = pictures.requestCount();
    for (const std::string notAnAddress : {"", "robot_3", "file:///etc/hosts", "ftp://127.0.0.1/a.png"})
        EXPECT_EQ(load(notAnAddress), fallback) << notAnAddress;
    EXPECT_EQ(pictures.requestCount(), served) << "nothing is fetched for what is no http(s) address";
}

TEST_F(AvatarDownloadTest, ThePlayersPictureIsKeptWithTheProfile) {
    CommonUserData& me = CommonUserData::Instance();
    me.MyAvatarURL = pictures.base() + "/me.png";
    // Cleared before each load, so whatever avatarSprite holds afterwards was put there by that
    // load.
    me.avatarSprite.reset();
    auto t = LoadPlayerAvatar();
    ASSERT_TRUE(stepUntil([&] { return t.ready(); }));
    EXPECT_NE(t.result(), DefaultAvatarSprite());
    ASSERT_TRUE(me.avatarSprite);
    // What is kept is the downloaded PNG data itself, byte for byte, not the decoded sprite.
    EXPECT_EQ(*me.avatarSprite, testnet::kTinyPng);

    me.MyAvatarURL = pictures.base() + "/missing.png";
    me.avatarSprite.reset();
    auto failed = LoadPlayerAvatar();
    ASSERT_TRUE(stepUntil([&] { return failed.ready(); }));
    EXPECT_EQ(failed.result(), DefaultAvatarSprite());
    // The default avatar is shown but not stored, so a failed download leaves the profile without
    // picture data.
    EXPECT_FALSE(me.avatarSprite);
}

}  // namespace
