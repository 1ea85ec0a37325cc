/*
 * Runs the screen-dependent interface components against a simulated screen and checks the scales,
 * anchors, events and canvas modes that result. Size, density, orientation, safe area and platform
 * are set through static Screen and Application calls, so a test sets them before it builds
 * objects under a canvas. Some results are read straight after the component is added, others
 * after engine.step has run frames or UI::UpdateLayout has laid out the rectangles. Most tests
 * loop over a table of cases whose screen settings carry over unless the next row replaces them.
 */
#include <functional>
#include <string>

#include "ToolkitTestSupport.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "ui/toolkit/AutoScaler.h"
#include "ui/toolkit/CanvasScaleChange.h"
#include "ui/toolkit/SafeAreaFit.h"
#include "ui/toolkit/SetAspectRatio.h"
#include "ui/toolkit/TabletDetect.h"

using namespace toolkittest;
using namespace Tolvyn::UI;

namespace {

using ScreenFittingTest = ToolkitTest;

// A screen counts as a tablet only if its shape and its physical diagonal both qualify, so the
// table fails one condition at a time. At 100 dpi the 2400 x 1080 screen measures about 26 in and
// is still refused for its ratio, while 1920 x 1440 at 400 dpi has a good ratio but only 2400 /
// 400 = 6 in. The 1500 x 1000 row, 18 in across, pins the ratio limit as exclusive.
TEST_F(ScreenFittingTest, TabletDetection) {
    struct Case {
        int w, h;
        float dpi;
        bool tablet;
    };
    const Case cases[] = {
        {2048, 1536, 264, true},   // ratio 1.33, 9.7 in
        {1536, 2048, 264, true},   // the same held upright
        {1024, 768, 132, true},    // 9.7 in at a low density
        {2400, 1080, 400, false},  // a phone: ratio 2.22
        {2400, 1080, 100, false},  // ...whatever its size
        {1920, 1440, 400, false},  // tablet-shaped but 6 in
        {1500, 1000, 100, false},  // ratio exactly 1.5
        {2560, 1600, 300, false},  // ratio 1.6
        {2048, 1536, 0, false},    // density unknown
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        Screen::SetDpi(c.dpi);
        EXPECT_EQ(TabletDetect::IsTablet(), c.tablet) << c.w << "x" << c.h << " @" << c.dpi;
    }
    // The diagonal is sqrt(2048² + 1536²) = 2560 pixels, and 2560 / 264 dpi gives 9.697 in.
    Screen::SetSize(2048, 1536);
    Screen::SetDpi(264);
    EXPECT_NEAR(TabletDetect::DeviceDiagonalSizeInInches(), 9.697f, 1e-3);
}

// The expected scale is minScale plus the share (minRatio - ratio) / (minRatio - maxRatio) of the
// scale range, with the share held between 0 and 1. For 2160 x 1080 the ratio is 0.5, the share
// 0.0625 / 0.1125 = 0.556 and the scale about 0.911. A wider screen has a smaller ratio, so
// minRatio is the larger of the two limits.
TEST_F(ScreenFittingTest, AutoScalerInterpolatesAndClamps) {
    struct Case {
        int w, h;
        Rect safe;  // empty: the whole screen
        bool fitSafe;
        float scale;
    };
    // minResolution 1080 x 1920 (ratio 0.5625) -> 0.8, maxResolution 1080 x 2400 (0.45) -> 1;
    // the screen's ratio is height / width.
    const Case cases[] = {
        {1920, 1080, {}, false, 0.8f},  // at the lower limit
        {2400, 1080, {}, false, 1.0f},  // at the upper limit
        {2160, 1080, {}, false, 0.8f + 0.2f * (0.0625f / 0.1125f)},
        {1080, 1920, {}, false, 0.8f},  // far beyond the lower limit
        {3000, 1080, {}, false, 1.0f},  // beyond the upper one
        {2400, 1080, {100, 0, 2200, 1080}, true, 0.8f + 0.2f * ((0.5625f - 1080.0f / 2200) / 0.1125f)},
        {2400, 1080, {100, 0, 2200, 1080}, false, 1.0f},  // the safe area counts only when asked
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        // A zero width marks a row without its own safe area; clearing it then keeps an area set
        // by another row from leaking into this one.
        if (c.safe.width > 0)
            Screen::SetSafeArea(c.safe);
        else
            Screen::ClearSafeArea();
        RectTransform* r = rect(canvas(), "Logo", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
        auto* a = r->gameObject()->AddComponent<AutoScaler>();
        // The limits are filled in after AddComponent, so the results are read only once a frame
        // has run. Both resolutions are written in portrait order, which makes x / y comparable
        // with the landscape screen's height / width.
        a->minScale = 0.8f;
        a->maxScale = 1.0f;
        a->minResolution = {1080, 1920};
        a->maxResolution = {1080, 2400};
        a->FitWithSafeArea = c.fitSafe;
        engine.step(1);
        EXPECT_NEAR(r->localScale().x, c.scale, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(r->localScale().y, c.scale, 1e-4);
        EXPECT_FLOAT_EQ(r->localScale().z, 1);
        // The cast matters: c.h / c.w in integers would turn 1080 / 1920 into 0.
        EXPECT_NEAR(a->currentRatio, (c.fitSafe ? c.safe.height / c.safe.width : float(c.h) / c.w), 1e-5);
        EXPECT_NEAR(a->minRatio, 0.5625f, 1e-6);
        EXPECT_NEAR(a->maxRatio, 0.45f, 1e-6);
    }
}

// The anchors are the safe area's edges as fractions of the screen: the right edge is (88 + 2224)
// / 2400 and the top one (40 + 1000) / 1080. They are checked with no frame in between, so the fit
// has to happen when the component is added.
TEST_F(ScreenFittingTest, SafeAreaAnchorsThePanel) {
    Screen::SetSize(2400, 1080);
    Screen::SetSafeArea({88, 40, 2224, 1000});
    RectTransform* c = canvas();
    c->gameObject()->GetComponent<Canvas>()->setScaleFactor(2);  // anchors do not depend on the scale
    RectTransform* panel = rect(c, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    panel->gameObject()->AddComponent<SafeAreaFit>();
    EXPECT_NEAR(panel->anchorMin().x, 88.0f / 2400, 1e-6);
    EXPECT_NEAR(panel->anchorMin().y, 40.0f / 1080, 1e-6);
    EXPECT_NEAR(panel->anchorMax().x, 2312.0f / 2400, 1e-6);
    EXPECT_NEAR(panel->anchorMax().y, 1040.0f / 1080, 1e-6);
    // The panel now covers the safe area in pixels.
    UI::UpdateLayout();
    ExpectRect(panel->worldRect(), 88, 40, 2312, 1040, 0.01f);
}

// SafeAreaFit compares the screen with one record shared by its instances and raises a static
// event when the size changes or, on mobile only, the orientation. A change to the safe area alone
// is recorded silently.
TEST_F(ScreenFittingTest, ScreenChangesRaiseOneEventEach) {
    struct Case {
        const char* what;
        bool mobile;
        // Run between two batches of frames, after both panels have settled on the starting
        // screen.
        std::function<void()> change;
        int events;
    };
    const Case cases[] = {
        {"nothing", true, [] {}, 0},
        {"safe area alone", true,
         [] {
             Screen::SetSafeArea({0, 0, 2300, 1080});
         },
         0},
        {"width", true, [] { Screen::SetSize(2000, 1080); }, 1},
        {"orientation on a phone", true, [] { Screen::SetOrientation(ScreenOrientation::LandscapeRight); },
         1},
        {"orientation and size", true,
         [] {
             Screen::SetSize(1080, 2400);
             Screen::SetOrientation(ScreenOrientation::Portrait);
         },
         1},
        {"orientation on a desktop", false, [] { Screen::SetOrientation(ScreenOrientation::LandscapeRight); },
         0},
        {"size on a desktop", false, [] { Screen::SetSize(1600, 900); }, 1},
    };
    for (const Case& c : cases) {
        SafeAreaFit::screenRecord() = {};  // as in a new engine: the first panel records the screen
        Screen::Reset();
        Screen::SetSize(2400, 1080);
        Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
        Application::SetPlatform(c.mobile ? RuntimePlatform::Android : RuntimePlatform::LinuxPlayer);
        RectTransform* cv = canvas();
        // Two panels: whichever sees a change first records it, so it is announced once.
        RectTransform* a = rect(cv, "A", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
        RectTransform* b = rect(cv, "B", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
        a->gameObject()->AddComponent<SafeAreaFit>();
        b->gameObject()->AddComponent<SafeAreaFit>();
        // Taken from the fit made at creation, to show later that a change of screen is announced
        // but leaves the anchors as they were.
        const Vector2 anchored = a->anchorMax();
        int events = 0;
        // The event is static while the handler refers to the local counter, so it has to be
        // unsubscribed before the counter goes out of scope.
        const EventToken t = SafeAreaFit::OnResolutionOrOrientationChanged.Subscribe([&] { ++events; });
        engine.step(1);
        c.change();
        // More than one frame, so that an event repeated on later frames or raised by the second
        // panel would show up in the count.
        engine.step(3);
        SafeAreaFit::OnResolutionOrOrientationChanged.Unsubscribe(t);
        EXPECT_EQ(events, c.events) << c.what;
        const SafeAreaFit::ScreenRecord& rec = SafeAreaFit::screenRecord();
        // Everything is recorded (the orientation only where it counts); nothing is re-applied.
        EXPECT_EQ(rec.lastSafeArea, Screen::safeArea()) << c.what;
        EXPECT_EQ(rec.lastResolution[0], Screen::width()) << c.what;
        EXPECT_EQ(rec.lastResolution[1], Screen::height()) << c.what;
        // On a desktop the orientation is not tracked, so the record may differ from the screen
        // there and is left unchecked.
        if (c.mobile) {
            EXPECT_EQ(rec.lastOrientation, Screen::orientation()) << c.what;
        }
        EXPECT_EQ(a->anchorMax(), anchored) << c.what;
        // Destroyed at once, since panels left alive would share the record and the event with the
        // next row's pair.
        DestroyImmediate(cv->gameObject());
    }
}

// SetAspectRatio waits for the image to get a sprite and then hands the texture's width / height
// to the fitter. Until then the fitter's ratio stays at 1.
TEST_F(ScreenFittingTest, AspectRatioFollowsTheArrivingPicture) {
    RectTransform* holder = rect(canvas(), "Avatar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
    auto* image = holder->gameObject()->AddComponent<Image>();
    auto* fitter = holder->gameObject()->AddComponent<AspectRatioFitter>();
    fitter->setAspectMode(AspectRatioFitter::AspectMode::HeightControlsWidth);
    auto* s = holder->gameObject()->AddComponent<SetAspectRatio>();
    s->image = image;
    s->fitter = fitter;
    engine.step(5);
    EXPECT_FLOAT_EQ(fitter->aspectRatio(), 1);
    // A picture arrives (a download, say): the texture's ratio, not the shown rectangle's.
    image->setSprite(Sprite::Create("avatar", 400, 100, Rect(0, 0, 50, 50)));
    engine.step(1);
    EXPECT_FLOAT_EQ(fitter->aspectRatio(), 4);
    UI::UpdateLayout();
    // The height stays 200 and drives the width: 200 x 4 = 800.
    EXPECT_NEAR(holder->rect().width, 800, 1e-3);
}

// With auto_ set, a tablet gets a constant pixel size scaled by value and a phone gets scaling
// with the screen size. The last row has a tablet's screen but auto_ off, so the scaler keeps the
// mode and factor it was created with.
TEST_F(ScreenFittingTest, CanvasScaleChangeOnTabletsAndPhones) {
    struct Case {
        int w, h;
        float dpi;
        bool autoDecide;
        CanvasScaler::ScaleMode mode;
        float factor;
    };
    const Case cases[] = {
        {2048, 1536, 264, true, CanvasScaler::ScaleMode::ConstantPixelSize, 1.3f},
        {2400, 1080, 400, true, CanvasScaler::ScaleMode::ScaleWithScreenSize, 1.0f},
        {2048, 1536, 264, false, CanvasScaler::ScaleMode::ConstantPixelSize, 1.0f},  // left alone
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        Screen::SetDpi(c.dpi);
        GameObject* go = UI::CreateCanvas("Screens");
        {
            // The inner braces end the scope before the checks, which run without a frame: the
            // decision has to be made as the component wakes, with value and auto_ already in
            // place.
            BuildScope scope;  // settings before Awake, as a screen template gives them
            auto* change = go->AddComponent<CanvasScaleChange>();
            change->value = 1.3f;
            change->auto_ = c.autoDecide;
        }
        auto* scaler = go->GetComponent<CanvasScaler>();
        EXPECT_EQ(scaler->uiScaleMode(), c.mode) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(scaler->scaleFactor(), c.factor);
    }
}

// The views can also be switched by hand. SetToTabletView takes a factor directly or, without an
// argument, falls back on value.
TEST_F(ScreenFittingTest, CanvasScaleChangeViewsAndSceneLoads) {
    engine.registerScene("first", 0, [] {
        GameObject* root = UI::CreateCanvas("Screens");
        root->AddComponent<CanvasScaleChange>();
        // Holder is a plain scene object, so the canvas below it is not a root even though it
        // carries the same component.
        GameObject* holder = GameObject::Create("Holder");
        GameObject* nested = UI::CreateCanvas("Nested");
        nested->transform()->SetParent(holder->transform());
        nested->AddComponent<CanvasScaleChange>();
    });
    engine.registerScene("second", 1, [] {});
    engine.loadSceneNow("first");
    // Held as Ref because the objects are tested again after the next load, when a destroyed one
    // has to read as false instead of dangling.
    Ref<GameObject> root = GameObject::Find("Screens");
    Ref<GameObject> holder = GameObject::Find("Holder");
    ASSERT_TRUE(root && holder);

    auto* change = root->GetComponent<CanvasScaleChange>();
    auto* scaler = root->GetComponent<CanvasScaler>();
    change->SetToTabletView(1.6f);
    EXPECT_EQ(scaler->uiScaleMode(), CanvasScaler::ScaleMode::ConstantPixelSize);
    EXPECT_FLOAT_EQ(scaler->scaleFactor(), 1.6f);
    change->SetToDefault();
    EXPECT_EQ(scaler->uiScaleMode(), CanvasScaler::ScaleMode::ScaleWithScreenSize);
    change->value = 1.25f;
    change->SetToTabletView();
    EXPECT_FLOAT_EQ(scaler->scaleFactor(), 1.25f);

    // The root canvas is kept across the load; a nested one goes with its scene.
    engine.loadSceneNow("second");
    EXPECT_TRUE(root);
    EXPECT_FALSE(holder);
}

}  // namespace
