// The interface drawn by the GL renderer in a real window: rectangles where the layout puts
// them, text whose pixels follow its string and alignment, masks and canvas groups.
#include <algorithm>
#include <functional>

#include "WindowFixture.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"

namespace wintest {
namespace {

// Draws small interface scenes in a window and checks the resulting pixels against the layout. A
// test builds its canvas inside the callback given to open, calls frames() to draw, then samples
// colours at points taken from worldRect(), so layout and drawing are compared in the same
// coordinates. After a component is changed, frames() has to run again before the pixels are read.
// The box helper puts both anchors on one point, so the size passed in is the rectangle's own size
// and the position is its centre's offset from that anchor.
RectTransform* box(RectTransform* parent, const std::string& name, Vector2 size, Vector2 pos,
                   Vector2 anchor = {0.5f, 0.5f}) {
    RectTransform* r = UI::CreateObject(name, parent)->GetComponent<RectTransform>();
    r->setAnchors(anchor, anchor);
    r->setPivot({0.5f, 0.5f});
    r->setSizeDelta(size);
    r->setAnchoredPosition(pos);
    return r;
}

RectTransform* canvas() {
    return UI::CreateCanvas("Canvas")->GetComponent<RectTransform>();
}

// Low green and blue matter as much as high red: white would pass a test of the red channel alone.
bool isRed(const Rgb& c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}

// The cases are filled in by position, so the order here is anchor, offset, size, while box takes
// size, offset, anchor.
struct RectCase {
    Vector2 anchor, pos, size;
};

TEST_F(WindowTest, ImageIsDrawnExactlyAtItsRect) {
    // Anchored at the centre, at a corner and scaled by its parent: the red pixels must fill the
    // layout rectangle and stop at its edges.
    const RectCase cases[] = {
        {{0.5f, 0.5f}, {0, 0}, {100, 60}}, {{0, 0}, {80, 50}, {60, 40}}, {{1, 1}, {-70, -60}, {80, 50}}};
    // Filled inside the callback and read after drawing, when each rectangle is asked for its
    // place.
    std::vector<RectTransform*> rects;
    open([&] {
        RectTransform* c = canvas();
        for (const RectCase& k : cases) {
            RectTransform* r = box(c, "Box", k.size, k.pos, k.anchor);
            r->gameObject()->AddComponent<Image>()->setColor(Color::red());
            rects.push_back(r);
        }
    });
    frames();
    for (RectTransform* r : rects) {
        const Rect w = r->worldRect();
        SCOPED_TRACE(::testing::Message()
                     << "rect at " << w.x << "," << w.y << " size " << w.width << "x" << w.height);
        EXPECT_TRUE(isRed(at(w.x + w.width / 2, w.y + w.height / 2)));
        // The samples sit just inside two opposite corners and, below, two or three pixels outside
        // the edges, which leaves a little room for rounding. xMax and yMax are already the first
        // coordinates past the rectangle, hence the 2 taken off.
        EXPECT_TRUE(isRed(at(w.x + 1, w.y + 1)));
        EXPECT_TRUE(isRed(at(w.xMax() - 2, w.yMax() - 2)));
        EXPECT_FALSE(isRed(at(w.x - 3, w.y + w.height / 2)));
        EXPECT_FALSE(isRed(at(w.xMax() + 2, w.y + w.height / 2)));
        EXPECT_FALSE(isRed(at(w.x + w.width / 2, w.yMax() + 2)));
    }
}

TEST_F(WindowTest, TextPixelsFollowTheString) {
    Text* text = nullptr;
    RectTransform* r = nullptr;
    open([&] {
        r = box(canvas(), "Label", {300, 60}, {0, 0});
        text = r->gameObject()->AddComponent<Text>();
        text->setFontSize(32);
        text->setText("Hello");
    });
    frames();
    const Rect w = r->worldRect();
    // Copies the red channel of the label's rectangle, row by row, so two drawings can be compared
    // pixel for pixel. The rectangle is read once, as changing the string does not resize it.
    const auto region = [&] {
        std::vector<uint8_t> out;
        for (int y = static_cast<int>(w.y); y < static_cast<int>(w.yMax()); ++y)
            for (int x = static_cast<int>(w.x); x < static_cast<int>(w.xMax()); ++x)
                out.push_back(static_cast<uint8_t>(at(static_cast<float>(x), static_cast<float>(y)).r));
        return out;
    };
    const auto hello = region();
    const int helloLit = brightIn(static_cast<int>(w.x), static_cast<int>(w.y), static_cast<int>(w.xMax()),
                                  static_cast<int>(w.yMax()));
    // Makes sure there is ink at all; otherwise the comparisons below could be made between blank
    // pictures.
    EXPECT_GT(helloLit, 50);

    text->setText("World");
    frames();
    EXPECT_NE(region(), hello);

    text->setText("Hello");
    frames();
    EXPECT_EQ(region(), hello) << "the same string draws the same pixels";

    // An empty string must clear what was drawn before, so no bright pixel may remain.
    text->setText("");
    frames();
    EXPECT_EQ(brightIn(static_cast<int>(w.x), static_cast<int>(w.y), static_cast<int>(w.xMax()),
                       static_cast<int>(w.yMax())),
              0);
}

TEST_F(WindowTest, TextAlignmentUsesTheRealWidth) {
    // Left, centre and right alignment put the ink against the left edge, the middle and the right
    // edge of the rectangle: only real glyph widths get that right for a proportional font.
    struct Case {
        TextAnchor anchor;
        // Values outside 0 to 1 are markers, not positions: below 0 picks the check against the
        // left edge, above 1 the one against the right edge.
        float expectedCentre;  // fraction of the rectangle's width
    };
    const Case cases[] = {
        {TextAnchor::MiddleLeft, -1}, {TextAnchor::MiddleCenter, 0.5f}, {TextAnchor::MiddleRight, 2}};
    std::vector<std::pair<RectTransform*, Case>> made;
    open(
        [&] {
            RectTransform* c = canvas();
            // Rows 80 apart with boxes 50 high leave a gap of 30, so the ink of one case cannot
            // fall in another's rectangle.
            float y = 80;
            for (const Case& k : cases) {
                RectTransform* r = box(c, "T", {360, 50}, {0, y});
                y -= 80;
                Text* t = r->gameObject()->AddComponent<Text>();
                t->setFontSize(30);
                t->setAlignment(k.anchor);
                t->setText("Wide Mill");
                made.push_back({r, k});
            }
        },
        480, 320);
    frames();
    for (auto& [r, k] : made) {
        const Rect w = r->worldRect();
        int first = -1, last = -1;
        // Columns are the outer loop, so x never goes back: the first hit is the leftmost lit
        // column and the latest hit the rightmost.
        for (int x = static_cast<int>(w.x); x < static_cast<int>(w.xMax()); ++x)
            for (int y = static_cast<int>(w.y); y < static_cast<int>(w.yMax()); ++y)
                if (at(static_cast<float>(x), static_cast<float>(y)).r > 160) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0);
        // The middle of the ink as a fraction of the width. In a box of 360 starting at x = 60,
        // ink from 165 to 315 gives (240 - 60) / 360 = 0.5; the tolerance of 0.03 is about 11
        // pixels.
        const float inkCentre = (static_cast<float>(first + last) / 2 - w.x) / w.width;
        // The last column inside the box is xMax - 1, so the limit of xMax - 5 allows the same 4
        // pixels of space on the right as on the left.
        if (k.expectedCentre < 0)
            EXPECT_LE(first - w.x, 4);
        else if (k.expectedCentre > 1)
            EXPECT_GE(last, w.xMax() - 5);
        else
            EXPECT_NEAR(inkCentre, 0.5f, 0.03f);
    }
}

TEST_F(WindowTest, BestFitShrinksToTheRectangle) {
    Text* t = nullptr;
    RectTransform* r = nullptr;
    open([&] {
        r = box(canvas(), "Fit", {200, 40}, {0, 0});
        t = r->gameObject()->AddComponent<Text>();
        t->setResizeTextForBestFit(true);
        t->setResizeTextMinSize(8);
        t->setResizeTextMaxSize(60);
        t->setText("A long championship title");
    });
    frames();
    const TextLayout layout = t->Layout(1);
    // A size below the maximum shows that the text really had to shrink; the minimum still holds
    // as a floor.
    EXPECT_LT(layout.fontSize, 60);
    EXPECT_GE(layout.fontSize, 8);
    ASSERT_FALSE(layout.lines.empty());
    // Half a pixel of slack over the box width of 200.
    for (const TextLine& l : layout.lines) EXPECT_LE(l.width, 200.5f);
    // Nothing is drawn outside the rectangle.
    const Rect w = r->worldRect();
    // The strip looked at runs from just right of the rectangle to the picture's edge, over the
    // full height, where a line that is too long would spill.
    EXPECT_EQ(brightIn(static_cast<int>(w.xMax()) + 1, 0, image.width, image.height), 0);
    EXPECT_GT(brightIn(static_cast<int>(w.x), static_cast<int>(w.y), static_cast<int>(w.xMax()),
                       static_cast<int>(w.yMax())),
              20);
}

TEST_F(WindowTest, MaskClipsAndCanvasGroupFades) {
    RectTransform* mask = nullptr;
    CanvasGroup* group = nullptr;
    RectTransform* faded = nullptr;
    open([&] {
        RectTransform* c = canvas();
        mask = box(c, "Viewport", {100, 100}, {-100, 0});
        mask->gameObject()->AddComponent<RectMask2D>();
        // The content is 300 wide, centred in a viewport of 100, so it would reach 100 pixels past
        // both sides. The samples 20 pixels outside would be red if the mask did not cut it.
        RectTransform* inner = box(mask, "Content", {300, 60}, {0, 0});
        inner->gameObject()->AddComponent<Image>()->setColor(Color::red());
        faded = box(c, "Faded", {80, 80}, {120, 0});
        faded->gameObject()->AddComponent<Image>()->setColor(Color::white());
        group = faded->gameObject()->AddComponent<CanvasGroup>();
        group->setAlpha(0.5f);
    });
    frames();
    const Rect m = mask->worldRect();
    EXPECT_TRUE(isRed(at(m.x + 50, m.y + 50)));
    EXPECT_FALSE(isRed(at(m.xMax() + 20, m.y + 50))) << "content past the mask is clipped";
    EXPECT_FALSE(isRed(at(m.x - 20, m.y + 50)));
    const Rect f = faded->worldRect();
    const Rgb half = at(f.x + 40, f.y + 40);
    // White at half opacity over a dark background gives 255 × 0.5 ≈ 128.
    EXPECT_NEAR(half.r, 128, 12);
    // Only the opacity changes, so the rectangle read earlier still holds.
    group->setAlpha(1);
    frames();
    EXPECT_GT(at(f.x + 40, f.y + 40).r, 245);
}

// Paints an opaque picture of pure red and pure blue, red where the function returns true. With no
// green and no mixed colours, a sample tells clearly which part of the picture it came from. The
// buffer holds four bytes per pixel and is sized before pixels are addressed.
PixelImage pattern(int w, int h, const std::function<bool(int x, int y)>& red) {
    PixelImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            const bool r = red(x, y);
            p[0] = r ? 255 : 0;
            p[1] = 0;
            p[2] = r ? 0 : 255;
            p[3] = 255;
        }
    return img;
}

TEST_F(WindowTest, SlicedImagesKeepTheirBordersAndTiledImagesRepeat) {
    // A 30 x 30 frame with a red border of 10 and a blue middle; a 20 x 20 tile, red on the left.
    TextureSource::Register("test_frame", [] {
        return pattern(30, 30, [](int x, int y) { return x < 10 || x >= 20 || y < 10 || y >= 20; });
    });
    TextureSource::Register("test_tile", [] { return pattern(20, 20, [](int x, int) { return x < 10; }); });
    RectTransform *sliced = nullptr, *simple = nullptr, *tiled = nullptr;
    open([&] {
        RectTransform* c = canvas();
        auto frame = Sprite::Whole("test_frame", 30, 30);
        // Ten pixels on each side match the red frame of the picture, so only the blue middle
        // should stretch when sliced.
        frame->border = Vector4(10, 10, 10, 10);
        auto tile = Sprite::Whole("test_tile", 20, 20);
        sliced = box(c, "Sliced", {200, 100}, {-100, 80});
        Image* a = sliced->gameObject()->AddComponent<Image>();
        a->setSprite(frame);
        a->setType(Image::Type::Sliced);
        simple = box(c, "Simple", {200, 100}, {130, 80});
        simple->gameObject()->AddComponent<Image>()->setSprite(frame);
        tiled = box(c, "Tiled", {100, 20}, {0, -80});
        Image* t = tiled->gameObject()->AddComponent<Image>();
        t->setSprite(tile);
        t->setType(Image::Type::Tiled);
    });
    frames();
    // Also checks that something was drawn at the point, so a false result means blue and not an
    // empty background.
    const auto red = [&](RectTransform* r, float dx, float dy) {
        const Rect w = r->worldRect();
        const Rgb p = at(w.x + dx, w.y + dy);
        EXPECT_TRUE(p.r > 200 || p.b > 200) << "not drawn at " << dx << "," << dy;
        return p.r > 200 && p.b < 60;
    };
    EXPECT_TRUE(red(sliced, 5, 50));
    EXPECT_FALSE(red(sliced, 15, 50)) << "the border keeps its 10 pixels";
    EXPECT_FALSE(red(sliced, 100, 50));
    EXPECT_TRUE(red(sliced, 195, 50));
    EXPECT_TRUE(red(sliced, 100, 95));
    // The simple image stretches 30 pixels to 200, so its border grows to about 67 and x = 15 is
    // still red, where the sliced one is already blue.
    EXPECT_TRUE(red(simple, 15, 50)) << "a simple image stretches its border";
    // A box of 100 holds five tiles of 20. Each is red for its first 10 pixels and blue for the
    // rest, so the samples fall in the middle of the stripes.
    for (int x : {5, 25, 45, 65, 85}) EXPECT_TRUE(red(tiled, static_cast<float>(x), 10)) << x;
    for (int x : {15, 35, 55, 75, 95}) EXPECT_FALSE(red(tiled, static_cast<float>(x), 10)) << x;
}

TEST_F(WindowTest, LargePicturesAndPartsOfPicturesShowWhatTheirSpriteNames) {
    // 512 x 256, red left half and blue right half: stored smaller in the interface atlas, drawn
    // whole; and a sprite over the right quarter only.
    TextureSource::Register("test_wide",
                            [] { return pattern(512, 256, [](int x, int) { return x < 256; }); });
    RectTransform *whole = nullptr, *part = nullptr;
    open([&] {
        RectTransform* c = canvas();
        whole = box(c, "Whole", {160, 80}, {-100, 0});
        whole->gameObject()->AddComponent<Image>()->setSprite(Sprite::Whole("test_wide", 512, 256));
        part = box(c, "Part", {80, 80}, {100, 0});
        // The part is given in the picture's full-size pixels, x from 384 to 512, although the
        // stored copy is smaller. If the part were ignored, the left half of this box would come
        // out red.
        part->gameObject()->AddComponent<Image>()->setSprite(
            Sprite::Create("test_wide", 512, 256, Rect(384, 0, 128, 256)));
    });
    frames();
    const Rect w = whole->worldRect(), q = part->worldRect();
    // The colours meet at x = 80 of 160; the samples at 70 and 90 stand on either side of that
    // seam.
    EXPECT_TRUE(isRed(at(w.x + 20, w.y + 40)));
    EXPECT_TRUE(isRed(at(w.x + 70, w.y + 40)));
    EXPECT_GT(at(w.x + 90, w.y + 40).b, 200);
    EXPECT_GT(at(w.x + 150, w.y + 40).b, 200);
    for (float x : {5.0f, 40.0f, 75.0f})
        EXPECT_GT(at(q.x + x, q.y + 40).b, 200) << "the right quarter is all blue";
}

TEST_F(WindowTest, LaterSortingOrderDrawsOnTop) {
    open([&] {
        // The canvas with the higher order is created first, so drawing in order of creation would
        // leave red on top and fail.
        RectTransform* top = UI::CreateCanvas("Top", 5)->GetComponent<RectTransform>();
        box(top, "Blue", {100, 100}, {0, 0})->gameObject()->AddComponent<Image>()->setColor(Color::blue());
        RectTransform* under = UI::CreateCanvas("Under", 0)->GetComponent<RectTransform>();
        box(under, "Red", {100, 100}, {0, 0})->gameObject()->AddComponent<Image>()->setColor(Color::red());
    });
    frames();
    // Both boxes are centred, so the middle of the picture is covered by both and shows which one
    // was drawn last.
    const Rgb c = at(240, 160);
    EXPECT_GT(c.b, 200);
    EXPECT_LT(c.r, 60);
}

}  // namespace
}  // namespace wintest
