/*
 * Checks the layout arithmetic of interface rectangles: anchors, pivots, offsets, scales, canvas
 * factors and aspect ratios are set, and the resulting pixel rectangle is compared with numbers
 * worked out by hand. One test sends a table of rows through a runner that sets the screen,
 * applies a scaler, builds a rectangle and measures it. The other tests change live objects step
 * by step, so there an expectation can rest on the writes before it. Pixel coordinates start at
 * the lower left of the screen, with y growing upwards.
 */
#include <cmath>
#include <functional>

#include "UiTestSupport.h"
#include "platform/core/Transform.h"
#include "platform/ui/AspectRatioFitter.h"

using namespace engine;
using uitest::ExpectRect;

namespace {

// The 1000 x 500 screen comes from the base fixture's SetUp; the margins and many expected numbers
// below depend on that size.
class RectLayoutTest : public uitest::UiTest {
protected:
    // A panel stretched over the canvas with margins: pixels (10,20)-(970,460) on 1000 x 500.
    RectTransform* panel(RectTransform* canvasRect) {
        RectTransform* p = UI::CreateObject("Panel", canvasRect)->GetComponent<RectTransform>();
        p->setAnchors({0, 0}, {1, 1});
        p->setOffsetMin({10, 20});
        // Negative values pull the upper right corner inwards: 1000 - 30 = 970 and 500 - 40 = 460.
        // The panel is therefore 960 x 440, the base for the anchor fractions in the cases built
        // on it.
        p->setOffsetMax({-30, -40});
        return p;
    }
};

// One row of the table. World corners are in screen pixels while w and h are in layout units
// before any scale, so the two differ as soon as a scaler or a local scale is involved.
struct LayoutCase {
    const char* name;
    int screenW, screenH;
    // May be null, in which case the canvas keeps the scaler settings it was created with.
    std::function<void(CanvasScaler&)> scaler;
    // Builds the measured rectangle under the canvas rectangle (the fixture gives a panel maker).
    std::function<RectTransform*(RectTransform* canvasRect, RectLayoutTest& t)> build;
    float x0, y0, x1, y1;  // expected world rectangle, pixels
    float w, h;            // expected rect() size, layout units
};

// Helpers usable from the case table.
RectTransform* Make(RectTransform* parent, Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 size,
                    Vector2 pos) {
    RectTransform* r = UI::CreateObject("R", parent)->GetComponent<RectTransform>();
    r->setAnchors(amin, amax);
    r->setPivot(pivot);
    // The size is added to the anchor span, so it is the plain size only where both anchors
    // coincide. With x stretched over 960 units, a delta of -20 gives a width of 940.
    r->setSizeDelta(size);
    // Places the pivot relative to the anchors, so the same position means another rectangle once
    // the pivot differs.
    r->setAnchoredPosition(pos);
    return r;
}

// A scaler fitting 800 x 600 to the screen.
std::function<void(CanvasScaler&)> WithScreenSize(
    float match, CanvasScaler::ScreenMatchMode mode = CanvasScaler::ScreenMatchMode::MatchWidthOrHeight) {
    // Captures by value, because the returned function runs later, when the parameters of this
    // call are gone.
    return [match, mode](CanvasScaler& s) {
        s.setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        s.setReferenceResolution(Vector2(800, 600));
        s.setMatchWidthOrHeight(match);
        s.setScreenMatchMode(mode);
    };
}

}  // namespace

class RectLayoutCases : public RectLayoutTest {
public:
    // Makes the protected panel maker public: the lambdas of the table are not members of the
    // fixture and could not call it otherwise.
    RectTransform* Panel(RectTransform* c) { return panel(c); }
    void Run(const LayoutCase& c) {
        SCOPED_TRACE(c.name);
        // Set before the canvas is made and measured, since a row's numbers hold only for its own
        // screen size.
        Screen::SetSize(c.screenW, c.screenH);
        // A new canvas for each row, so scaler settings of one row do not carry over to the next.
        RectTransform* cr = canvas();
        if (c.scaler) c.scaler(*cr->GetComponent<CanvasScaler>());
        RectTransform* r = c.build(cr, *this);
        ExpectRect(r->worldRect(), c.x0, c.y0, c.x1, c.y1);
        // The size is checked apart from the world rectangle because scale and rotation must leave
        // it alone: the row scaled by (2, 0.5) covers 200 x 20 pixels and still reports 100 x 40.
        EXPECT_NEAR(r->rect().width, c.w, 1e-3f);
        EXPECT_NEAR(r->rect().height, c.h, 1e-3f);
        // The Transform agrees with the layout: its world position is the pivot's pixel.
        const Vector3 pivotWorld = Vector3(r->localToScreenMatrix() * Vector4(0, 0, 0, 1));
        EXPECT_NEAR(r->transform()->position().x, pivotWorld.x, 1e-2f);
        EXPECT_NEAR(r->transform()->position().y, pivotWorld.y, 1e-2f);
    }
};

// The casts in the rows are valid because Run passes itself as the fixture argument; a row run
// from another fixture class would break them.
TEST_F(RectLayoutCases, NestedAnchorsPivotScaleAndScalerGiveExactRects) {
    using V = Vector2;
    const float s3 = std::sqrt(3.0f);
    const LayoutCase cases[] = {
        {"stretched panel with offsets", 1000, 500, nullptr,
         [](RectTransform* c, RectLayoutTest& t) { return static_cast<RectLayoutCases&>(t).Panel(c); }, 10,
         20, 970, 460, 960, 440},
        {"centre of the panel", 1000, 500, nullptr,
         [](RectTransform* c, RectLayoutTest& t) {
             // The panel's centre is (10 + 480, 20 + 220) = (490, 240); half of 100 x 50 to each
             // side gives 440 to 540 and 215 to 265.
             return Make(static_cast<RectLayoutCases&>(t).Panel(c), V(.5f, .5f), V(.5f, .5f), V(.5f, .5f),
                         V(100, 50), V(0, 0));
         },
         440, 215, 540, 265, 100, 50},
        {"top-right corner, pivot at the corner", 1000, 500, nullptr,
         [](RectTransform* c, RectLayoutTest& t) {
             // With the pivot in its own upper right corner, that corner lands at (970 - 5, 460 -
             // 5) and the rectangle grows left and down from it.
             return Make(static_cast<RectLayoutCases&>(t).Panel(c), V(1, 1), V(1, 1), V(1, 1), V(200, 100),
                         V(-5, -5));
         },
         765, 355, 965, 455, 200, 100},
        {"lower-left corner, pivot lower left", 1000, 500, nullptr,
         [](RectTransform* c, RectLayoutTest& t) {
             return Make(static_cast<RectLayoutCases&>(t).Panel(c), V(0, 0), V(0, 0), V(0, 0), V(50, 60),
                         V(7, 8));
         },
         17, 28, 67, 88, 50, 60},
        {"stretched along the top edge", 1000, 500, nullptr,
         [](RectTransform* c, RectLayoutTest& t) {
             // Only x is stretched: the width is 960 - 20 = 940, centred by the pivot. In y the
             // anchors coincide, so 80 is the height, hanging from 460 - 10 = 450.
             return Make(static_cast<RectLayoutCases&>(t).Panel(c), V(0, 1), V(1, 1), V(.5f, 1), V(-20, 80),
                         V(0, -10));
         },
         20, 370, 960, 450, 940, 80},
        {"anchors spanning a quarter, with offsets", 1000, 500, nullptr,
         [](RectTransform* c, RectLayoutTest& t) {
             // The anchors enclose x from 10 + 240 to 10 + 720 and y from 20 to 240; the offsets
             // then take 5 units off every side.
             RectTransform* r = Make(static_cast<RectLayoutCases&>(t).Panel(c), V(.25f, 0), V(.75f, .5f),
                                     V(.5f, .5f), V(0, 0), V(0, 0));
             r->setOffsetMin(V(5, 5));
             r->setOffsetMax(V(-5, -5));
             return r;
         },
         255, 25, 725, 235, 470, 210},
        {"pivot at lower left and a non-uniform scale", 1000, 500, nullptr,
         [](RectTransform* c, RectLayoutTest& t) {
             RectTransform* r = Make(static_cast<RectLayoutCases&>(t).Panel(c), V(.5f, .5f), V(.5f, .5f),
                                     V(0, 0), V(100, 40), V(10, 10));
             // Scaling works outwards from the pivot, which stays at (490 + 10, 240 + 10) = (500,
             // 250); 100 x 40 becomes 200 x 20 pixels.
             r->setLocalScale(Vector3(2, 0.5f, 1));
             return r;
         },
         500, 250, 700, 270, 100, 40},
        {"scaled parent carries its children", 1000, 500, nullptr,
         [](RectTransform* c, RectLayoutTest& t) {
             RectTransform* half =
                 Make(static_cast<RectLayoutCases&>(t).Panel(c), V(0, 0), V(1, 1), V(0, 0), V(0, 0), V(0, 0));
             // Halved about its lower left pivot, the parent covers (10,20) to (490,240). The
             // child pinned to its upper right corner shrinks as well, from 100 to 50 pixels a
             // side.
             half->setLocalScale(Vector3(0.5f, 0.5f, 1));
             return Make(half, V(1, 1), V(1, 1), V(1, 1), V(100, 100), V(0, 0));
         },
         440, 190, 490, 240, 100, 100},
        {"rotated a quarter turn", 1000, 500, nullptr,
         [](RectTransform* c, RectLayoutTest& t) {
             RectTransform* r = Make(static_cast<RectLayoutCases&>(t).Panel(c), V(.5f, .5f), V(.5f, .5f),
                                     V(.5f, .5f), V(100, 50), V(0, 0));
             // The quarter turn about the centre swaps the extents on screen: 50 wide and 100 high
             // around (490, 240).
             r->transform()->setLocalEulerAngles(Vector3(0, 0, 90));
             return r;
         },
         465, 190, 515, 290, 100, 50},
        {"scale with screen size, width matched", 1600, 900, WithScreenSize(0),
         [](RectTransform* c, RectLayoutTest&) {
             // The factor is 1600 / 800 = 2, so position and size both double: left edge 20, top
             // 900 - 20 = 880, size 200 x 100.
             return Make(c, V(0, 1), V(0, 1), V(0, 1), V(100, 50), V(10, -10));
         },
         20, 780, 220, 880, 100, 50},
        {"scale with screen size, height matched", 1600, 900, WithScreenSize(1),
         [](RectTransform* c, RectLayoutTest&) {
             // Here the height decides: 900 / 600 = 1.5, and 100 units become 150 pixels around
             // (800, 450).
             return Make(c, V(.5f, .5f), V(.5f, .5f), V(.5f, .5f), V(100, 100), V(0, 0));
         },
         725, 375, 875, 525, 100, 100},
        {"scale with screen size, half way (geometric mean)", 1600, 900, WithScreenSize(0.5f),
         [](RectTransform* c, RectLayoutTest&) {
             // Width and height ask for 2 and 1.5; half way between them is sqrt(2 x 1.5) =
             // sqrt(3), not the arithmetic mean 1.75. Half the box is thus 50 x sqrt(3) pixels.
             return Make(c, V(.5f, .5f), V(.5f, .5f), V(.5f, .5f), V(100, 100), V(0, 0));
         },
         800 - 50 * s3, 450 - 50 * s3, 800 + 50 * s3, 450 + 50 * s3, 100, 100},
        {"scale with screen size, expand", 1600, 900,
         WithScreenSize(0, CanvasScaler::ScreenMatchMode::Expand),
         [](RectTransform* c, RectLayoutTest&) {
             // Expand takes the smaller factor, 1.5, so the canvas is at least as large as the
             // reference: 1066.67 x 600 units.
             return Make(c, V(0, 0), V(1, 1), V(.5f, .5f), V(0, 0), V(0, 0));
         },
         0, 0, 1600, 900, 1600 / 1.5f, 600},
        {"scale with screen size, shrink", 1600, 900,
         WithScreenSize(0, CanvasScaler::ScreenMatchMode::Shrink),
         [](RectTransform* c, RectLayoutTest&) {
             // Shrink takes the larger factor, 2, so 100 x 10 units cover 200 x 20 pixels in the
             // lower right corner.
             return Make(c, V(1, 0), V(1, 0), V(1, 0), V(100, 10), V(0, 0));
         },
         1400, 0, 1600, 20, 100, 10},
        {"constant pixel size with a tablet factor", 1000, 500,
         [](CanvasScaler& s) {
             s.setUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
             s.setScaleFactor(1.6f);
         },
         [](RectTransform* c, RectLayoutTest&) {
             // The canvas measures 1000 / 1.6 = 625 by 312.5 units. Margins of 10 units leave 605
             // x 292.5 and show as 16 pixels.
             RectTransform* r = Make(c, V(0, 0), V(1, 1), V(.5f, .5f), V(0, 0), V(0, 0));
             r->setOffsetMin(V(10, 10));
             r->setOffsetMax(V(-10, -10));
             return r;
         },
         16, 16, 984, 484, 605, 292.5f},
    };
    for (const LayoutCase& c : cases) Run(c);
}

TEST_F(RectLayoutTest, OffsetsAndSizeDeltaAreTwoViewsOfOneRectangle) {
    RectTransform* p = panel(canvas());
    RectTransform* r = rect(p, "R", {0.2f, 0.1f}, {0.6f, 0.9f}, {0.25f, 0.75f}, {0, 0}, {0, 0});
    r->setOffsetMin({3, -4});
    r->setOffsetMax({-7, 9});
    EXPECT_FLOAT_EQ(r->offsetMin().x, 3);
    EXPECT_FLOAT_EQ(r->offsetMin().y, -4);
    EXPECT_FLOAT_EQ(r->offsetMax().x, -7);
    EXPECT_FLOAT_EQ(r->offsetMax().y, 9);
    EXPECT_FLOAT_EQ(r->sizeDelta().x, -10);
    EXPECT_FLOAT_EQ(r->sizeDelta().y, 13);
    // Anchor span 0.4 x 0.8 of 960 x 440, plus the size delta.
    EXPECT_NEAR(r->rect().width, 384 - 10, 1e-3);
    EXPECT_NEAR(r->rect().height, 352 + 13, 1e-3);
    // The corners sit at anchor + offset: x from 10 + 192 + 3, y from 20 + 44 - 4.
    ExpectRect(r->worldRect(), 205, 60, 10 + 576 - 7, 20 + 396 + 9);

    // Changes the width and leaves the anchors in place, so the size delta has to absorb the 384
    // unit span: 100 - 384 = -284.
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_NEAR(r->rect().width, 100, 1e-3);
    EXPECT_NEAR(r->sizeDelta().x, 100 - 384, 1e-3);

    // Pinned 15 units in from the panel's right edge and 25 down from its top.
    r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 15, 60);
    // Each call settles one axis only, the edge naming which; both are needed before the whole
    // rectangle can be compared.
    r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 25, 30);
    ExpectRect(r->worldRect(), 970 - 15 - 60, 460 - 25 - 30, 970 - 15, 460 - 25);
}

TEST_F(RectLayoutTest, ParentResizeKeepsAnchoredPositionAndMovesChildren) {
    RectTransform* c = canvas();
    // Anchored and pivoted at the lower left, the parent grows right and up, so its upper right
    // corner moves from (200,100) to (400,300) and takes the child along.
    RectTransform* p = rect(c, "P", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {0, 0});
    RectTransform* child = rect(p, "C", {1, 1}, {1, 1}, {1, 1}, {20, 20}, {0, 0});
    ExpectRect(child->worldRect(), 180, 80, 200, 100);
    p->setSizeDelta({400, 300});
    ExpectRect(child->worldRect(), 380, 280, 400, 300);
    EXPECT_EQ(child->anchoredPosition(), Vector2(0, 0));
    // The Transform follows at once (world position = pivot pixel).
    EXPECT_NEAR(child->transform()->position().x, 400, 1e-3);
    EXPECT_NEAR(child->transform()->position().y, 300, 1e-3);

    // A new screen size moves everything anchored to the canvas's far side.
    RectTransform* topRight = rect(c, "TR", {1, 1}, {1, 1}, {1, 1}, {10, 10}, {0, 0});
    Screen::SetSize(800, 600);
    ExpectRect(topRight->worldRect(), 790, 590, 800, 600);
    // The world rectangle was checked straight after the screen change; the Transform's position
    // is read only after this layout pass.
    UI::UpdateLayout();
    EXPECT_NEAR(topRight->transform()->position().x, 800, 1e-3);
    EXPECT_NEAR(topRight->transform()->position().y, 600, 1e-3);
}

TEST_F(RectLayoutTest, TransformMovesAreReadBackAsAnchoredPosition) {
    RectTransform* c = canvas();
    RectTransform* r = rect(c, "R", {0, 0}, {0, 0}, {0.5f, 0.5f}, {40, 40}, {100, 100});
    const Vector3 p = r->transform()->position();
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 100, 1e-3);
    // A tween writing the world position of the Transform.
    r->transform()->setPosition(Vector3(150, 120, 0));
    EXPECT_NEAR(r->anchoredPosition().x, 150, 1e-3);
    EXPECT_NEAR(r->anchoredPosition().y, 120, 1e-3);
    // The pivot is the centre, so the 40 x 40 box reaches 20 pixels to each side of the position
    // just written.
    ExpectRect(r->worldRect(), 130, 100, 170, 140);
    // A local move (particles, tweens on localPosition).
    r->transform()->setLocalPosition(r->transform()->localPosition() + Vector3(5, -5, 0));
    ExpectRect(r->worldRect(), 135, 95, 175, 135);

    // Re-parented without keeping the world position: the anchored position stays.
    RectTransform* other = rect(c, "O", {1, 1}, {1, 1}, {1, 1}, {300, 300}, {0, 0});
    // Anchors at (0,0) now refer to the new parent, whose lower left corner is (1000 - 300, 500 -
    // 300) = (700, 200). The same anchored position therefore gives a rectangle shifted by that
    // much.
    r->transform()->SetParent(other->transform(), false);
    EXPECT_NEAR(r->anchoredPosition().x, 155, 1e-3);
    ExpectRect(r->worldRect(), 700 + 135, 200 + 95, 700 + 175, 200 + 135);
}

TEST_F(RectLayoutTest, CanvasRectIsTheScreenOverTheScaleFactor) {
    Screen::SetSize(2048, 1536);
    RectTransform* c = canvas();
    auto* scaler = c->GetComponent<CanvasScaler>();
    Canvas* cv = c->GetComponent<Canvas>();
    scaler->setUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->setScaleFactor(2);
    EXPECT_FLOAT_EQ(cv->scaleFactor(), 2);
    EXPECT_FLOAT_EQ(c->rect().width, 1024);
    EXPECT_FLOAT_EQ(c->rect().height, 768);
    EXPECT_EQ(cv->pixelRect(), Rect(0, 0, 2048, 1536));
    ExpectRect(c->worldRect(), 0, 0, 2048, 1536);
    // Switching to scale-with-screen-size takes effect at once.
    scaler->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // Width and height both give a factor of 2 here, so the match setting has no influence yet.
    scaler->setReferenceResolution({1024, 768});
    EXPECT_FLOAT_EQ(cv->scaleFactor(), 2);
    scaler->setReferenceResolution({2048, 768});
    // The reference now gives 1 for the width and 2 for the height; a match of 0 selects the
    // width.
    scaler->setMatchWidthOrHeight(0);
    EXPECT_FLOAT_EQ(cv->scaleFactor(), 1);
    // Without an enabled scaler the canvas's own factor counts.
    scaler->setEnabled(false);
    cv->setScaleFactor(4);
    EXPECT_FLOAT_EQ(c->rect().width, 512);
    // A nested canvas shares its root's factor.
    RectTransform* inner = box(c, "Inner", {10, 10});
    Canvas* nested = add<Canvas>(inner);
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_FLOAT_EQ(nested->scaleFactor(), 4);
    // Ten units at the shared factor 4 are 40 pixels, 20 to each side of the screen centre (1024,
    // 768).
    ExpectRect(inner->worldRect(), 1024 - 20, 768 - 20, 1024 + 20, 768 + 20);
}

TEST_F(RectLayoutTest, AspectRatioFitterModes) {
    RectTransform* c = canvas();  // 1000 x 500
    struct Case {
        AspectRatioFitter::AspectMode mode;
        float ratio;
        float x0, y0, x1, y1;
    };
    const Case cases[] = {
        {AspectRatioFitter::AspectMode::FitInParent, 1.0f, 250, 0, 750, 500},
        {AspectRatioFitter::AspectMode::FitInParent, 4.0f, 0, 125, 1000, 375},
        {AspectRatioFitter::AspectMode::EnvelopeParent, 1.0f, 0, -250, 1000, 750},
        {AspectRatioFitter::AspectMode::WidthControlsHeight, 2.0f, 450, 225, 550, 275},
        {AspectRatioFitter::AspectMode::HeightControlsWidth, 0.5f, 475, 200, 525, 300},
    };
    for (const Case& k : cases) {
        // Starts at 100 x 100 because the two modes where one side controls the other keep that
        // side: ratio 2 turns it into 100 x 50, ratio 0.5 into 50 x 100. The parent modes work
        // from the 1000 x 500 canvas instead.
        RectTransform* r = box(c, "Fit", {100, 100});
        auto* f = add<AspectRatioFitter>(r);
        f->setAspectRatio(k.ratio);
        f->setAspectMode(k.mode);
        SCOPED_TRACE(static_cast<int>(k.mode));
        ExpectRect(r->worldRect(), k.x0, k.y0, k.x1, k.y1);
    }
    // The fit follows the parent in the canvas's layout pass.
    RectTransform* r = box(c, "Fit", {100, 100});
    auto* f = add<AspectRatioFitter>(r);
    f->setAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    Screen::SetSize(400, 800);
    // Runs a frame so that the layout pass refits the box. On the 400 x 800 screen the largest
    // square is 400 wide, centred between y 200 and 600.
    engine.step(1);
    ExpectRect(r->worldRect(), 0, 200, 400, 600);
}

TEST_F(RectLayoutTest, PreserveAspectDrawsTheSpriteUndistorted) {
    RectTransform* r = box(canvas(), "Img", {200, 100});
    auto* img = add<Image>(r);
    img->setSprite(Sprite::Whole("avatar", 64, 64));
    // Rectangles here are relative to the pivot, which is the centre, hence the negative corner.
    EXPECT_EQ(img->drawnRect(), Rect(-100, -50, 200, 100));
    img->setPreserveAspect(true);
    // The square sprite is limited by the height of 100 and centred in the 200 x 100 box; only the
    // drawn area shrinks.
    EXPECT_EQ(img->drawnRect(), Rect(-50, -50, 100, 100));
    img->SetNativeSize();
    EXPECT_EQ(r->rect(), Rect(-32, -32, 64, 64));
}

TEST_F(RectLayoutTest, OverlayCanvasIgnoresThePlainObjectsAboveIt) {
    GameObject* holder = GameObject::Create("Params");
    // An offset that would show in both axes if it reached the canvas: the expected corner stays
    // at x 1000, y 0.
    holder->transform()->setPosition(Vector3(-300, 40, 0));
    GameObject* cv = UI::CreateCanvas("Canvas");
    cv->transform()->SetParent(holder->transform(), false);
    RectTransform* r =
        rect(cv->GetComponent<RectTransform>(), "R", {1, 0}, {1, 0}, {1, 0}, {100, 50}, {0, 0});
    ExpectRect(r->worldRect(), 900, 0, 1000, 50);
    EXPECT_NEAR(r->transform()->position().x, 1000, 1e-3);
    EXPECT_NEAR(r->transform()->position().y, 0, 1e-3);
}
