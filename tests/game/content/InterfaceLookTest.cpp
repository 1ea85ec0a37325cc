// The game's own screens as a player sees them in a real window (run under xvfb-run): a panel
// waiting for its moment covers nothing, the race clock sits at the top centre, and the
// garage's main controls are whole on screen in landscape and in portrait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "game/driving/RallyProgress.h"
#include "game/frontend/carSelectButton.h"
#include "game/frontend/gameSettings.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/DeviceServices.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/TextureSource.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/window/WindowStack.h"

namespace contenttest {
namespace {

/// A window size; the interface is checked in landscape and portrait.
struct Size {
    // Width, then height, in window pixels.
    int w, h;
};
// The same 16:9 shape lying and standing. The tests that need no second shape, or a smaller
// window, give their own sizes.
constexpr Size kBothOrientations[] = {{1280, 720}, {720, 1280}};
// Gives text such as "1280x720", used in the names of the kept pictures.
std::string sizeName(const Size& s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// One pixel's colour, with channels from 0 to 255.
struct Rgb {
    int r, g, b;
};

// Runs the game in a real window and judges it by the pixels read back and by the elements'
// rectangles. A test with several sizes calls restart, loads a scene, opens the window, runs some
// frames and only then measures. The frames matter: without them there is no picture to read.
class InterfaceLookTest : public ContentTest {
protected:
    void TearDown() override {
        // The stack was opened on the engine, so it is closed before the base class takes its turn
        // to clean up.
        stack.close();
        engine::ResetDeviceServices();
        ContentTest::TearDown();
    }
    // Remembers the requested size for screenRect and opens the window at it. Resizing is off so
    // that the size stays true, and vsync is off so that the frames do not wait for the display.
    void openWindow(int w, int h) {
        window.x = w;
        window.y = h;
        engine::window::WindowConfig cfg;
        cfg.width = w;
        cfg.height = h;
        cfg.resizable = false;
        cfg.vsync = false;
        ASSERT_TRUE(stack.open(*eng, cfg)) << "no window: run the suite under xvfb-run";
    }
    /// A fresh game, as a new install on a screen of another shape would start.
    void restart() {
        // The order matters: the window goes before the engine it was opened on, and the old
        // engine goes before the defaults are restored, so that its shutdown cannot disturb the
        // fresh state. The new engine is made last and needs the game's content registered again.
        stack.close();
        engine::ResetDeviceServices();
        eng.reset();
        gametest::restoreEngineDefaults();
        gametest::freshGameState();
        // The screen size is recorded once per run of the game.
        game::gameSettings::screenSizeWidth = 0;
        // These are static values and outlive the engine, so without the reset the portrait pass
        // would start with the landscape size on record.
        game::gameSettings::screenSizeHeight = 0;
        game::gameSettings::isResSet = false;
        eng = std::make_unique<engine::Engine>();
        RegisterGameContent(*eng);
    }
    // Runs n frames of 1/60 s of game time each and returns the picture after the last. The game's
    // frame must sit between beforeFrame and afterFrame. A failed read or a renderer error is
    // recorded, but the test goes on.
    engine::PixelImage frames(int n) {
        for (int i = 0; i < n; ++i) {
            stack.beforeFrame();
            eng->Frame(1.0 / 60);
            stack.afterFrame();
        }
        engine::PixelImage img;
        EXPECT_TRUE(stack.renderer().readPixels(img));
        EXPECT_EQ(stack.renderer().errorCount(), 0);
        return img;
    }
    /// Pixel at a point with the origin at the lower left (as the interface counts).
    static Rgb at(const engine::PixelImage& img, int x, int y) {
        // Positions outside the picture are moved to its nearest edge, so a rectangle that touches
        // the border can be sampled. Rows are stored from the top: in a picture 720 high, y = 0
        // reads row 719 and y = 719 reads row 0.
        x = std::clamp(x, 0, img.width - 1);
        y = std::clamp(img.height - 1 - y, 0, img.height - 1);
        const uint8_t* p = img.at(x, y);
        return {p[0], p[1], p[2]};
    }
    /// Share of the pixels in `r` (screen pixels, lower-left origin) that differ between two
    /// frames by more than a small tolerance.
    static double changedShare(const engine::PixelImage& a, const engine::PixelImage& b,
                               const engine::Rect& r) {
        // Looks at every second pixel in both directions, about a quarter of the area, which is
        // enough for a share.
        int changed = 0, all = 0;
        for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); y += 2)
            for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); x += 2) {
                const Rgb p = at(a, x, y), q = at(b, x, y);
                ++all;
                // The channel that differs most decides: a difference of 24 still counts as equal,
                // 25 as changed.
                if (std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 24) ++changed;
            }
        // An empty rectangle gives 0 and not a division by zero.
        return all ? static_cast<double>(changed) / all : 0.0;
    }
    // Looks up the first name as a root and hands the rest of the path to that root's transform:
    // "RaceCanvas/FinalPanel/Header" becomes "RaceCanvas" and "FinalPanel/Header". A path without
    // a slash gives the root itself, and a missing step gives null. Hidden panels below the root
    // are found too, which the tests need in order to check that they are hidden.
    static engine::GameObject* find(const std::string& path) {
        const auto slash = path.find('/');
        engine::GameObject* root = engine::GameObject::Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        engine::Transform* t = root->transform()->Find(path.substr(slash + 1));
        return t ? t->gameObject() : nullptr;
    }
    /// The rectangle of an element in window pixels (the interface is laid out in the screen's
    /// pixels, which the quality setting may make fewer than the window's).
    engine::Rect screenRect(engine::GameObject* go) const {
        const engine::Rect r = go->GetComponent<engine::RectTransform>()->worldRect();
        // With a window 1280 wide and a screen 960 wide the factor is 1.333, so x = 300 becomes
        // 400. The width's factor serves both axes, which assumes that the two sizes have the same
        // shape.
        const float k = static_cast<float>(window.x) / static_cast<float>(engine::Screen::width());
        return {r.x * k, r.y * k, r.width * k, r.height * k};
    }
    // Writes the values that the level needs, with car 0 and skin 0 owned, before loading it. It
    // has to come after restart, which would throw both the values and the scene away.
    void startRally() {
        set("selectedLevel", 0);
        set("first open", 1);
        set("car0skin0", 2);
        eng->loadSceneNow("Sezon_1_RallyMap");
    }

    /// Keeps a frame as a PNG in $RALLY_SHOTS_DIR when it is set (to look at the screens).
    static void keep(const std::string& name, const engine::PixelImage& img) {
        if (const char* dir = std::getenv("RALLY_SHOTS_DIR"))
            engine::WritePng(std::string(dir) + "/" + name + ".png", img);
    }
    /// Whether `inner` lies inside `outer` (one pixel of rounding allowed).
    static bool inside(const engine::Rect& inner, const engine::Rect& outer) {
        // Against a screen 1280 wide, a right edge at 1280.6 passes and one at 1281.5 does not.
        return inner.xMin() >= outer.xMin() - 1 && inner.yMin() >= outer.yMin() - 1 &&
               inner.xMax() <= outer.xMax() + 1 && inner.yMax() <= outer.yMax() + 1;
    }
    /// Every text under `go` that is shown is shown whole: no line dropped, none wider than its box.
    static void expectWholeTexts(engine::GameObject* go) {
        for (engine::Text* t : go->GetComponentsInChildren<engine::Text>()) {
            // The layout is asked for at the canvas scale because line breaks depend on the size
            // in which the text is drawn. The box is in canvas units and is multiplied by the same
            // scale before the two are compared.
            const float scale = t->canvas()->rootCanvas()->scaleFactor();  // screen pixels
            const engine::TextLayout layout = t->Layout(scale);
            std::string shown;
            for (const auto& line : layout.lines) {
                shown += line.text;
                EXPECT_LE(line.width, t->GetComponent<engine::RectTransform>()->rect().width * scale + 1)
                    << t->gameObject()->name() << " \"" << t->text() << "\"";
            }
            std::string want = t->shownText();
            // Lines break between words, never inside one.
            const size_t words =
                want.empty() ? 0 : 1 + static_cast<size_t>(std::count(want.begin(), want.end(), ' '));
            // Two words may take two lines; a third would mean that a word was split. An empty
            // text has no words but may still report one line.
            EXPECT_LE(layout.lines.size(), std::max<size_t>(1, words))
                << t->gameObject()->name() << " \"" << want << "\"";
            // A space at a line break may be missing from the lines, so spaces are taken out of
            // both sides. "PLAY NOW" on two lines gives "PLAYNOW" either way, while a dropped
            // letter or line still shows.
            want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
            shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
            EXPECT_EQ(shown, want) << t->gameObject()->name() << " is cut";
        }
    }

    // Holds the window and the renderer. It works on the fixture's engine and must be closed
    // before that engine is replaced.
    engine::window::WindowStack stack;
    struct {
        // The size last asked for in openWindow, zero before that; screenRect needs it for its
        // scale.
        int x = 0, y = 0;
    } window;
};

TEST_F(InterfaceLookTest, TheResultTableCoversNothingUntilTheRaceFinishes) {
    startRally();
    openWindow(640, 360);
    frames(3);
    engine::GameObject* table = find("RaceCanvas/FinalPanel");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->activeInHierarchy());
    auto* progress = engine::FindObjectOfType<game::RallyProgress>();
    ASSERT_NE(progress, nullptr);
    // The HUD's canvas sits on the same object as its animator, so it can be switched off whole
    // without touching the world behind it.
    auto* hud = progress->canvasAnim->GetComponent<engine::Canvas>();
    ASSERT_NE(hud, nullptr);

    // The world stands still while the two frames are compared: with and without the HUD.
    engine::Time::setTimeScale(0.0f);
    const engine::PixelImage withHud = frames(2);
    // With time stopped and only this canvas off, whatever differs between the two pictures was
    // drawn by the HUD.
    hud->setEnabled(false);
    const engine::PixelImage world = frames(2);
    // Switched on again so that the finished race below is drawn with its interface.
    hud->setEnabled(true);
    // Where the table will stand: the middle of the screen, between the HUD's corners.
    const engine::Rect middle(640 * 0.3f, 360 * 0.3f, 640 * 0.4f, 360 * 0.35f);
    // The rectangle spans x 192 to 448 and y 108 to 234, counted from the bottom. A nearly
    // transparent panel left active here would be caught even though it is hard to see.
    EXPECT_LT(changedShare(withHud, world, middle), 0.02) << "something hidden is drawn in the middle";

    // The race raises "finish": the table shows and covers the middle.
    engine::Time::setTimeScale(1.0f);
    // The trigger is set by hand, so this part tests the animator and the panel and not the race
    // logic.
    progress->canvasAnim->SetTrigger("finish");
    const engine::PixelImage finished = frames(2);
    EXPECT_TRUE(table->activeInHierarchy());
    // The comparison is with the bare world, so the share measures what the table covers. The
    // world moves again by now, but for two frames only.
    EXPECT_GT(changedShare(finished, world, middle), 0.6);
}

TEST_F(InterfaceLookTest, TheRaceClockIsDrawnAtTheTopCentre) {
    // Two small windows, one for each orientation, are enough for a check that looks at a single
    // element.
    for (const Size s : {Size{640, 360}, Size{360, 640}}) {
        // Adds the size to every failure message, as the same checks run once for each size.
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        restart();
        startRally();
        openWindow(s.w, s.h);
        const engine::PixelImage img = frames(3);
        engine::GameObject* clock = find("RaceCanvas/ClockPanel/RaceTime");
        ASSERT_NE(clock, nullptr);
        const engine::Rect r = screenRect(clock);
        const float cx = r.x + r.width / 2;
        // The allowed offset grows with the width: 38.4 pixels around 320 in the wide window and
        // 21.6 around 180 in the narrow one.
        EXPECT_NEAR(cx, s.w / 2.0f, s.w * 0.06f);
        // Heights count from the bottom, so in a window 360 high the clock's lower edge must lie
        // above 288.
        EXPECT_GT(r.yMin(), s.h * 0.8f) << "the clock is in the top fifth";
        EXPECT_LE(r.yMax(), static_cast<float>(s.h));
        // The digits are drawn there: light text over the dark panel.
        int light = 0, dark = 0;
        for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x) {
                const Rgb p = at(img, x, y);
                if (p.r > 200 && p.g > 200 && p.b > 200) ++light;
                // The limit for blue is looser than for red and green, so a dark bluish panel such
                // as (40, 50, 90) still counts as dark. Pixels that are neither light nor dark,
                // such as the soft edges of digits, are left out of both counts.
                if (p.r < 60 && p.g < 70 && p.b < 100) ++dark;
            }
        EXPECT_GT(light, 40);
        // More dark than light shows thin digits on a panel; a bright patch of sky would pass the
        // first check but not this one.
        EXPECT_GT(dark, light);
    }
}

TEST_F(InterfaceLookTest, TheGaragesMainControlsAreWholeOnScreen) {
    // The order matters further down: the first six entries are tested against one another for
    // overlap, and entry 6 is the play button whose colour is sampled. New controls must be added
    // with both uses in mind.
    const std::vector<std::string> controls = {
        "GarageCanvas/GaragePanel/Coins",           "GarageCanvas/GaragePanel/CarsButton",
        "GarageCanvas/GaragePanel/OpenTournaments", "GarageCanvas/GaragePanel/SettingsButton",
        "GarageCanvas/GaragePanel/CarListView",     "GarageCanvas/GaragePanel/LevelArea",
        "GarageCanvas/GaragePanel/LevelArea/Play",  "GarageCanvas/GaragePanel/LevelArea/Left",
        "GarageCanvas/GaragePanel/LevelArea/Right"};
    for (const Size s : kBothOrientations) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        restart();
        eng->loadSceneNow("garage");
        openWindow(s.w, s.h);
        const engine::PixelImage img = frames(3);
        std::vector<engine::Rect> rects;
        for (const std::string& path : controls) {
            SCOPED_TRACE(path);
            engine::GameObject* go = find(path);
            ASSERT_NE(go, nullptr);
            ASSERT_TRUE(go->activeInHierarchy());
            const engine::Rect r = screenRect(go);
            EXPECT_GE(r.xMin(), 0.0f);
            EXPECT_GE(r.yMin(), 0.0f);
            EXPECT_LE(r.xMax(), static_cast<float>(s.w));
            EXPECT_LE(r.yMax(), static_cast<float>(s.h));
            // An element shrunk to nothing would pass the four edge checks above, so a minimum
            // size is needed as well.
            EXPECT_GT(r.width, 20.0f);
            EXPECT_GT(r.height, 20.0f);
            // A label is shown whole: nothing cut, every line inside the button.
            if (go->GetComponent<engine::Button>()) expectWholeTexts(go);
            rects.push_back(r);
        }
        // The top bar's controls, the list and the level area do not overlap one another.
        const size_t separate = 6;
        // Six elements make 15 pairs. The last three entries are children of the level area and
        // would overlap it by design, so they stay out.
        for (size_t i = 0; i < separate; ++i)
            for (size_t j = i + 1; j < separate; ++j) {
                const engine::Rect& a = rects[i];
                const engine::Rect& b = rects[j];
                // Two rectangles overlap only when they do so on both axes. The comparisons are
                // strict, so elements that merely touch are accepted.
                const bool overlap =
                    a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
                EXPECT_FALSE(overlap) << controls[i] << " and " << controls[j];
            }
        // The play button is drawn in the accent colour where it stands.
        const engine::Rect play = rects[6];
        // The sample is taken near the left end at half height and not in the centre, where it
        // could hit a letter of the label.
        const Rgb c = at(img, static_cast<int>(play.x + play.width * 0.15f),
                         static_cast<int>(play.y + play.height / 2));
        // Strong red, fairly strong green and little blue: a yellow to orange tone.
        EXPECT_GT(c.r, 220);
        EXPECT_GT(c.g, 140);
        EXPECT_LT(c.b, 60);
        keep("garage_" + sizeName(s), img);
    }
}

TEST_F(InterfaceLookTest, TheSettingsPanelOpensWholeWithItsTenRows) {
    for (const Size s : kBothOrientations) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        restart();
        eng->loadSceneNow("garage");
        openWindow(s.w, s.h);
        frames(2);
        engine::GameObject* panel = find("SettingsCanvas/SettingPanel");
        ASSERT_NE(panel, nullptr);
        // Checked before the press, so that the press is proved to be what opens the panel.
        EXPECT_FALSE(panel->activeInHierarchy());
        engine::GameObject* open = find("GarageCanvas/GaragePanel/SettingsButton");
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(open->GetComponent<engine::Button>()->Press());
        const engine::PixelImage img = frames(2);
        ASSERT_TRUE(panel->activeInHierarchy());
        const engine::Rect p = screenRect(panel);
        EXPECT_TRUE(inside(p, engine::Rect(0, 0, static_cast<float>(s.w), static_cast<float>(s.h))));
        engine::GameObject* content = find("SettingsCanvas/SettingPanel/SettingsScroll/Content");
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(content->transform()->childCount(), 10);
        // Only the left and right edges are compared. The rows lie in a scrolling list, and those
        // further down may reach past the panel's lower edge.
        for (engine::Transform* row : content->transform()->children())
            for (engine::Transform* part : row->children()) {
                const engine::Rect r = screenRect(part->gameObject());
                EXPECT_GE(r.xMin(), p.xMin())
                    << row->gameObject()->name() << "/" << part->gameObject()->name();
                EXPECT_LE(r.xMax(), p.xMax())
                    << row->gameObject()->name() << "/" << part->gameObject()->name();
            }
        expectWholeTexts(panel);
        keep("settings_" + sizeName(s), img);
    }
}

TEST_F(InterfaceLookTest, TheRacePausePanelIsWholeWithItsButtons) {
    for (const Size s : kBothOrientations) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        restart();
        startRally();
        openWindow(s.w, s.h);
        frames(2);
        engine::GameObject* pause = find("RaceCanvas/PauseButton");
        ASSERT_NE(pause, nullptr);
        // In a race the pause button opens the same settings panel that the garage uses, so the
        // path below is the same as in the test before.
        EXPECT_TRUE(pause->GetComponent<engine::Button>()->Press());
        const engine::PixelImage img = frames(2);
        engine::GameObject* panel = find("SettingsCanvas/SettingPanel");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->activeInHierarchy());
        const engine::Rect p = screenRect(panel);
        EXPECT_TRUE(inside(p, engine::Rect(0, 0, static_cast<float>(s.w), static_cast<float>(s.h))));
        // These buttons belong to the pause view, so being inside the panel is not enough and they
        // must also be active.
        for (const char* b : {"ResumeButton", "SettingsRetryButton", "SettingsGarageButton"}) {
            engine::GameObject* go = find(std::string("SettingsCanvas/SettingPanel/") + b);
            ASSERT_NE(go, nullptr) << b;
            EXPECT_TRUE(go->activeInHierarchy()) << b;
            EXPECT_TRUE(inside(screenRect(go), p)) << b;
        }
        expectWholeTexts(panel);
        keep("pause_" + sizeName(s), img);
        // The time scale is global, so it is set back to normal speed before the next size or test
        // runs.
        engine::Time::setTimeScale(1.0f);
    }
}

TEST_F(InterfaceLookTest, ThePurchasePanelIsWholeOnScreen) {
    for (const Size s : kBothOrientations) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        restart();
        set("car0skin0", 2);
        eng->loadSceneNow("garage");
        openWindow(s.w, s.h);
        frames(2);
        auto* ctl = engine::FindObjectOfType<game::carSelectButton>();
        ASSERT_NE(ctl, nullptr);
        // The car, the skin and its icon are handed over directly, in place of a press in the car
        // list. After a restart this skin is locked and there are no coins to pay for it.
        ctl->selectCar(3);
        ctl->selectSkin(2);
        ctl->sendSprite(engine::Resources::Load<engine::Sprite>(game::selectedCarOpen::iconName(3, 2)));
        ctl->BuyWithcoins();  // refused: the notice shows with the panel
        const engine::PixelImage img = frames(2);
        engine::GameObject* panel = ctl->skinBuyPanel.get();
        ASSERT_TRUE(panel && panel->activeInHierarchy());
        const engine::Rect p = screenRect(panel);
        EXPECT_TRUE(inside(p, engine::Rect(0, 0, static_cast<float>(s.w), static_cast<float>(s.h))));
        // Only the panel's direct children are compared with its frame; the texts further down are
        // covered by expectWholeTexts.
        for (engine::Transform* part : panel->transform()->children())
            EXPECT_TRUE(inside(screenRect(part->gameObject()), p)) << part->gameObject()->name();
        EXPECT_TRUE(find("GarageDialogCanvas/SkinBuyPanel/NotEnoughText")->activeInHierarchy());
        expectWholeTexts(panel);
        keep("purchase_" + sizeName(s), img);
    }
}

TEST_F(InterfaceLookTest, TheResultTableAfterAWinAndAfterALoss) {
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        restart();
        startRally();
        openWindow(1280, 720);
        frames(2);
        auto* rp = engine::FindObjectOfType<game::RallyProgress>();
        ASSERT_NE(rp, nullptr);
        // Moves the race to its last checkpoint, so that touching the line ends it without any
        // driving.
        rp->currentCheckpoint = rp->checkpointCount - 1;
        // One second is far below a level's reference time and 100000 seconds far above it, so the
        // result does not depend on the exact figure.
        rp->raceTime = won ? 1.0f : 100000.0f;
        engine::Collider* line = nullptr;
        // The finish line is known only by its name, so the colliders are searched for it.
        for (auto* c : engine::FindObjectsOfType<engine::Collider>(true))
            if (c->gameObject()->name() == "FinishCollider") line = c;
        ASSERT_NE(line, nullptr);
        // Calls the trigger handler directly in place of a car reaching the line through physics.
        rp->OnTriggerEnter(*line);
        ASSERT_TRUE(rp->finish);
        // Thirty frames are half a second of game time, which lets the table come to rest before
        // it is measured.
        const engine::PixelImage img = frames(30);
        engine::GameObject* table = find("RaceCanvas/FinalPanel");
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(table->activeInHierarchy());
        const engine::Rect t = screenRect(table);
        EXPECT_TRUE(inside(t, engine::Rect(0, 0, 1280, 720)));
        EXPECT_EQ(rp->finalHeaderText->text(), won ? "MISSION COMPLETE" : "MISSION FAILED");
        // The header in the colour of the result, where it is drawn.
        const engine::Rect h = screenRect(find("RaceCanvas/FinalPanel/Header"));
        // Taken 8 percent in from the left so that the header's background is read and not its
        // text.
        const Rgb c = at(img, static_cast<int>(h.x + h.width * 0.08f), static_cast<int>(h.y + h.height / 2));
        // The colours are judged by the lead of one channel over another and not by exact values:
        // green leads red by more than 60 after a win, red leads green by more than 80 after a
        // loss.
        if (won)
            EXPECT_GT(c.g, c.r + 60) << c.r << "," << c.g << "," << c.b;
        else
            EXPECT_GT(c.r, c.g + 80) << c.r << "," << c.g << "," << c.b;
        for (const char* button : {"PlayButton", "GarageButton"}) {
            engine::GameObject* b = find(std::string("RaceCanvas/FinalPanel/") + button);
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->activeInHierarchy()) << button;
            EXPECT_TRUE(inside(screenRect(b), t)) << button;
        }
        expectWholeTexts(table);
        keep(won ? "result_won_1280x720" : "result_lost_1280x720", img);
    }
}

TEST_F(InterfaceLookTest, TheStartUpChoicesAreWholeOnScreen) {
    for (const Size s : kBothOrientations) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        restart();
        eng->loadSceneNow("StartScene");
        // The panel is switched on only after the window is open, and the two frames that follow
        // lay it out and draw it.
        openWindow(s.w, s.h);
        engine::GameObject* panel = find("StartCanvas/TutorialPanel");
        ASSERT_NE(panel, nullptr);
        panel->SetActive(true);  // the introduction's choices, as a first start without values shows them
        const engine::PixelImage img = frames(2);
        const engine::Rect p = screenRect(panel);
        EXPECT_TRUE(inside(p, engine::Rect(0, 0, static_cast<float>(s.w), static_cast<float>(s.h))));
        int buttons = 0;
        // The buttons are counted as they are checked, because a missing one could not fail the
        // frame check.
        for (engine::Button* b : panel->GetComponentsInChildren<engine::Button>()) {
            EXPECT_TRUE(inside(screenRect(b->gameObject()), p)) << b->gameObject()->name();
            ++buttons;
        }
        // Written as one term for each group, 14 in all, so a new choice changes a single number.
        EXPECT_EQ(buttons, 3 + 3 + 3 + 2 + 3);  // controls, camera, co-driver, brake, test cars
        expectWholeTexts(panel);
        keep("startup_" + sizeName(s), img);
    }
}

}  // namespace
}  // namespace contenttest
