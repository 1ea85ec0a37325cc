/*
 * Builds the shared look of the game's screens from code. A table pairs each picture with a
 * texture name, a size, a slicing border and a generator that evaluates signed distances pixel by
 * pixel. Asking for a sprite registers the generators if the texture source lacks them, then wraps
 * the named texture with its border. The styling helpers put those sprites, the palette and the
 * text settings onto existing interface objects, and most pictures are drawn white so that the
 * image's colour decides how they look. Button styling ends by subscribing the press effect, which
 * keeps its own state for each button.
 */
#include "game/content/InterfaceStyle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/TextureSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "ui/toolkit/SceneKit.h"

namespace game::content::look {

using engine::Color;
using engine::PixelImage;
using engine::Vector2;

namespace {

// ---- pictures from distance functions ------------------------------------------------------
// Every picture is drawn in texture pixels with y down; a shape is a signed distance (negative
// inside) and its coverage is a one-pixel ramp, so every edge is smooth at any size.

using Sdf = std::function<float(float, float)>;

// Passed whole as a half-width it gives the 8-pixel lines of the tick and the arrows; halved, it
// gives the 4-pixel lines of the coin, the lock, the trophy handles and the pill outline.
constexpr float kStroke = 4.0f;
constexpr float kPressedShade = 0.85f;  // a held button darkens by 15%
constexpr float kPressedScale =
    0.96f;  // and shrinks a little  // the icons' stroke, in pixels of a 64-pixel icon

// Measures from an inner box shrunk by `r`, then takes `r` off again to round the corners, so `r`
// must not exceed either half size. For the 96-pixel panel with radius 24, the centre gives -48,
// the middle of the right edge 0, and the square corner about 9.9, which is outside.
float roundBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
float circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}
/// A line from (ax, ay) to (bx, by) of half-width `w`, with round ends.
float segment(float x, float y, float ax, float ay, float bx, float by, float w) {
    // `t` is the nearest point along the line, held between 0 and 1, which is what rounds the
    // ends. The small floor keeps a line of zero length from dividing by zero; it becomes a dot.
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / std::max(1e-6f, dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t) - w;
}
// Folding the distance around the outline turns a filled shape into a band on both sides of its
// edge: a circle of radius 46 with half-width 2 covers radii 44 to 48.
float ring(float d, float halfWidth) {
    return std::abs(d) - halfWidth;
}

// Starts a new picture from one shape in one colour; further colours are laid on with `over`.
PixelImage paint(int w, int h, const Sdf& shape, const Color& c = Color::white()) {
    PixelImage img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Samples at the pixel's centre. A pixel centred on the edge gets half coverage, and
            // one a quarter pixel inside gets 0.75.
            const float cover = std::clamp(
                0.5f - shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f, 1.0f);
            uint8_t* p = img.at(x, y);
            // The colour is written even where coverage is zero, so filtering between neighbouring
            // pixels does not pull a dark fringe into the edge.
            p[0] = static_cast<uint8_t>(c.r * 255.0f);
            p[1] = static_cast<uint8_t>(c.g * 255.0f);
            p[2] = static_cast<uint8_t>(c.b * 255.0f);
            p[3] = static_cast<uint8_t>(cover * c.a * 255.0f + 0.5f);
        }
    return img;
}

/// Draws `shape` in `c` over what `img` already holds.
void over(PixelImage& img, const Sdf& shape, const Color& c) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float a =
                std::clamp(0.5f - shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f,
                           1.0f) *
                c.a;
            // Pixels the shape does not touch keep their exact bytes instead of going through the
            // conversion to float and back.
            if (a <= 0) continue;
            uint8_t* p = img.at(x, y);
            // Colours are stored without being multiplied by alpha, so the blend weights both by
            // their alpha and divides by the result. Half coverage over an opaque pixel gives
            // alpha 1 and a colour midway between the two.
            const float da = static_cast<float>(p[3]) / 255.0f, oa = a + da * (1 - a);
            const float src[3] = {c.r, c.g, c.b};
            for (int k = 0; k < 3; ++k) {
                const float d = static_cast<float>(p[k]) / 255.0f;
                p[k] = static_cast<uint8_t>(
                    std::clamp((src[k] * a + d * da * (1 - a)) / std::max(oa, 1e-6f), 0.0f, 1.0f) * 255.0f);
            }
            p[3] = static_cast<uint8_t>(oa * 255.0f + 0.5f);
        }
}

// One row of the picture table. `size` is used for both sides of the sprite, so `draw` must return
// a square picture of that size.
struct ArtSpec {
    Art art;
    const char* name;
    int size;
    float border;  // sliced border in pixels (0: a plain picture)
    std::function<PixelImage()> draw;
};

// Built on the first call and kept from then on, so references to its rows stay valid. A new
// picture needs its `Art` value and a row here. The sliced rows set a border at least as large as
// the corner they protect: 32 for the panel's radius of 24. The pill's 47 leaves only the middle 2
// of its 96 pixels to stretch, so its ends stay round.
const std::vector<ArtSpec>& specs() {
    static const std::vector<ArtSpec> all = {
        {Art::Round, "ui_round", 96, 32,
         [] { return paint(96, 96, [](float x, float y) { return roundBox(x, y, 48, 48, 48, 48, 24); }); }},
        {Art::Pill, "ui_pill", 96, 47,
         [] { return paint(96, 96, [](float x, float y) { return circle(x, y, 48, 48, 48); }); }},
        {Art::PillOutline, "ui_pill_outline", 96, 47,
         [] {
             // The band's outer radius of 48 just reaches the edge of the texture, so the outline
             // has the same extent as the filled pill.
             return paint(96, 96,
                          [](float x, float y) { return ring(circle(x, y, 48, 48, 46), kStroke / 2); });
         }},
        {Art::Coin, "ui_coin", 64, 0,
         [] {
             // The layers go down in order: the accent disc, a darker ring inside its rim, then an
             // upright bar in the middle.
             PixelImage img = paint(
                 64, 64, [](float x, float y) { return circle(x, y, 32, 32, 30); }, kAccent);
             over(
                 img, [](float x, float y) { return ring(circle(x, y, 32, 32, 21), kStroke / 2); },
                 Color(0.72f, 0.45f, 0.0f, 1));
             over(
                 img, [](float x, float y) { return segment(x, y, 32, 22, 32, 42, kStroke / 2); },
                 Color(0.72f, 0.45f, 0.0f, 1));
             return img;
         }},
        {Art::Lock, "ui_lock", 64, 0,
         [] {
             return paint(64, 64, [](float x, float y) {
                 const float body = roundBox(x, y, 32, 42, 20, 15, 5);
                 // The shackle: the upper half of a ring.
                 const float arc = y < 27 ? ring(circle(x, y, 32, 25, 12), kStroke / 2) : 1e9f;
                 // The legs carry the ends of the arc down to y 30, past the top of the body at y
                 // 27, so the shackle joins it without a gap.
                 const float legs = std::min(segment(x, y, 20, 25, 20, 30, kStroke / 2),
                                             segment(x, y, 44, 25, 44, 30, kStroke / 2));
                 const float hole = circle(x, y, 32, 41, 4);
                 // `min` unites the parts and `max` with the negated hole cuts it out: at the
                 // keyhole's centre the hole is -4, so the result is at least 4, which is outside.
                 return std::max(std::min({body, arc, legs}), -hole);
             });
         }},
        {Art::Tick, "ui_tick", 64, 0,
         [] {
             return paint(64, 64, [](float x, float y) {
                 // Both strokes share the point (27, 47), where their round ends form the joint;
                 // with y down this is the lowest point of the tick.
                 return std::min(segment(x, y, 14, 34, 27, 47, kStroke),
                                 segment(x, y, 27, 47, 50, 18, kStroke));
             });
         }},
        {Art::Gear, "ui_gear", 64, 0,
         [] {
             return paint(64, 64, [](float x, float y) {
                 const float dx = x - 32, dy = y - 32;
                 // The cosine of eight times the angle peaks eight times around the circle. Above
                 // 0.2 it covers about 20 of each 45 degrees, so the teeth are slightly narrower
                 // than the gaps.
                 const float a = std::atan2(dy, dx);
                 // Eight teeth: the radius steps between 18 and 26.
                 const float teeth = std::cos(a * 8) > 0.2f ? 26.0f : 19.0f;
                 const float outer = std::hypot(dx, dy) - teeth;
                 // Cuts the axle hole of radius 8 out of the middle.
                 return std::max(outer, -circle(x, y, 32, 32, 8));
             });
         }},
        {Art::Trophy, "ui_trophy", 64, 0,
         [] {
             return paint(64, 64, [](float x, float y) {
                 // The bowl is a circle around (32, 14) whose lowest point, y 32, meets the top of
                 // the stem.
                 const float cup = std::max(circle(x, y, 32, 14, 18), y - 32);
                 const float top = roundBox(x, y, 32, 12, 18, 4, 2);
                 const float handles = std::min(ring(circle(x, y, 13, 20, 7), kStroke / 2),
                                                ring(circle(x, y, 51, 20, 7), kStroke / 2));
                 const float stem = roundBox(x, y, 32, 40, 4, 8, 1);
                 const float base = roundBox(x, y, 32, 52, 14, 4, 2);
                 // The cut at y 4 applies to the bowl and its rim only and gives the trophy a flat
                 // top. The handles, stem and base are united with it afterwards.
                 return std::min({std::max(std::min(cup, top), -(y - 4)), handles, stem, base});
             });
         }},
        {Art::Pause, "ui_pause", 64, 0,
         [] {
             return paint(64, 64, [](float x, float y) {
                 // The bars span x 16 to 28 and 36 to 48, leaving a gap of 8 pixels centred in the
                 // icon.
                 return std::min(roundBox(x, y, 22, 32, 6, 20, 3), roundBox(x, y, 42, 32, 6, 20, 3));
             });
         }},
        {Art::Light, "ui_light", 64, 0,
         [] {
             PixelImage img = paint(
                 64, 64, [](float x, float y) { return circle(x, y, 32, 32, 30); },
                 Color(0.05f, 0.05f, 0.06f, 1));
             // The lens is white inside a nearly black housing, so tinting the image colours the
             // lens while the housing stays dark.
             over(
                 img, [](float x, float y) { return circle(x, y, 32, 32, 22); }, Color::white());
             return img;
         }},
        {Art::ArrowLeft, "ui_arrow_left", 64, 0,
         [] {
             return paint(64, 64, [](float x, float y) {
                 // The two strokes meet at the tip (22, 32). The right arrow is the same shape
                 // mirrored about x 32, so change both together.
                 return std::min(segment(x, y, 40, 14, 22, 32, kStroke),
                                 segment(x, y, 22, 32, 40, 50, kStroke));
             });
         }},
        {Art::ArrowRight, "ui_arrow_right", 64, 0,
         [] {
             return paint(64, 64, [](float x, float y) {
                 return std::min(segment(x, y, 24, 14, 42, 32, kStroke),
                                 segment(x, y, 42, 32, 24, 50, kStroke));
             });
         }},
    };
    return all;
}

const ArtSpec& specOf(Art a) {
    for (const ArtSpec& s : specs())
        if (s.art == a) return s;
    // A value without a row falls back to the first one, the rounded panel, so callers always get
    // a usable reference.
    return specs().front();
}

}  // namespace

std::string artName(Art a) {
    return specOf(a).name;
}

void registerArt() {
    // Hands over the generators themselves, not finished pictures.
    for (const ArtSpec& s : specs()) engine::TextureSource::Register(s.name, s.draw);
}

std::shared_ptr<engine::Sprite> sprite(Art a) {
    const ArtSpec& s = specOf(a);
    // Generators are registered as a whole set, so one missing name is taken to mean that the
    // source holds none of them.
    if (!engine::TextureSource::Has(s.name)) registerArt();
    auto sp = engine::Sprite::Whole(s.name, s.size, s.size);
    sp->name = s.name;
    sp->border = engine::Vector4(s.border, s.border, s.border, s.border);
    return sp;
}

void scaleCanvas(engine::GameObject* canvas) {
    auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
    // Reuses a scaler already on the canvas, so calling this again only sets the same values.
    if (!scaler) scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution({1920, 1080});
    scaler->setScreenMatchMode(engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    // Halfway matching takes the geometric mean of the two ratios. A 720x1280 screen gives 0.375
    // and 1.185, hence a scale of about 0.667.
    scaler->setMatchWidthOrHeight(0.5f);
}

engine::RectTransform* place(engine::GameObject* go, const Vector2& anchor, const Vector2& offset,
                             const Vector2& size) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    rt->setAnchors(anchor, anchor);
    // With the pivot on the anchor, the offset is the gap from the matching edge or corner: anchor
    // (1, 1) with offset (-32, -32) keeps the top right corner 32 units inside the parent's. As
    // both anchors coincide, the size delta is the size itself. The object must already have a
    // RectTransform.
    rt->setPivot(anchor);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(offset);
    return rt;
}

engine::RectTransform* stretch(engine::GameObject* go, const Vector2& anchorMin, const Vector2& anchorMax,
                               const Vector2& insetMin, const Vector2& insetMax) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    rt->setAnchors(anchorMin, anchorMax);
    rt->setPivot({0.5f, 0.5f});
    rt->setOffsetMin(insetMin);
    // Offsets count rightwards and upwards, so an inward inset on the right and top has to be
    // negated: 16 becomes -16.
    rt->setOffsetMax({-insetMax.x, -insetMax.y});
    return rt;
}

void rounded(engine::Image* img, const Color& colour, Art shape) {
    img->setSprite(sprite(shape));
    // Slicing keeps the corners at their own size while the middle stretches, which relies on the
    // border set by `sprite`; pass a shape that has one.
    img->setType(engine::Image::Type::Sliced);
    img->setColor(colour);
}

engine::Text* style(engine::Text* t, int size, const Color& colour, bool bold, engine::TextAnchor align) {
    t->setFontSize(size);
    t->setColor(colour);
    t->setFontStyle(bold ? engine::FontStyle::Bold : engine::FontStyle::Normal);
    t->setAlignment(align);
    t->setHorizontalOverflow(engine::HorizontalWrapMode::Wrap);
    t->setResizeTextForBestFit(true);
    t->setResizeTextMaxSize(size);
    // The text may shrink to half its size but not below 10: a size of 30 goes down to 15, and one
    // of 16 stops at 10 instead of 8.
    t->setResizeTextMinSize(std::max(10, size / 2));
    // Lets presses pass through a label to the button beneath it.
    t->setRaycastTarget(false);
    return t;
}

engine::Text* mono(engine::Text* t, int size, const Color& colour) {
    style(t, size, colour, true);
    t->setFont("DejaVuSansMono");
    return t;
}

// Call this once for each button; `styleButton` already does so.
void showPresses(engine::Button* b) {
    struct Held {
        Color colour, pressedColour;
        engine::Vector3 scale, pressedScale;
    };
    // Shared between the handler's calls, because the release has to undo exactly what the press
    // recorded.
    auto held = std::make_shared<Held>();
    // The handler keeps references rather than raw pointers, so it can tell when the image or the
    // transform is gone and do nothing.
    engine::Ref<engine::Image> img(b->GetComponent<engine::Image>());
    engine::Ref<engine::Transform> t(b->transform());
    b->onHeldChanged().Subscribe([img, t, held](bool down) {
        engine::Image* i = img.get();
        engine::Transform* tr = t.get();
        if (!i || !tr) return;
        if (down) {
            // Read at the moment of the press, not at setup, so a button recoloured since then
            // returns to its latest colour.
            held->colour = i->color();
            held->pressedColour = Color(held->colour.r * kPressedShade, held->colour.g * kPressedShade,
                                        held->colour.b * kPressedShade, held->colour.a);
            held->scale = tr->localScale();
            held->pressedScale = held->scale * kPressedScale;
            i->setColor(held->pressedColour);
            tr->setLocalScale(held->pressedScale);
            return;
        }
        // What the click changed meanwhile (a new state colour, a hidden button) stays.
        if (i->color() == held->pressedColour) i->setColor(held->colour);
        // Colour and scale are checked separately, so a click that changes one of them still has
        // the other restored.
        if (tr->localScale() == held->pressedScale) tr->setLocalScale(held->scale);
    });
}

engine::Button* styleButton(engine::Button* b, ButtonKind kind, int textSize) {
    auto* img = b->GetComponent<engine::Image>();
    // A button may have no label, so each use below checks for it; the image is required.
    engine::Text* label = ui::kit::label(b);
    switch (kind) {
        case ButtonKind::Primary:
            rounded(img, kAccent, Art::Pill);
            if (label) style(label, textSize, kBackground, true);
            break;
        case ButtonKind::Secondary:
            rounded(img, kText, Art::PillOutline);
            if (label) style(label, textSize, kText, true);
            break;
        case ButtonKind::Quiet:
            rounded(img, kRaised, Art::Round);
            if (label) style(label, textSize, kText, true);
            break;
    }
    if (label) stretch(label->gameObject(), {0, 0}, {1, 1}, {16, 4}, {16, 4});
    // Its place among these steps does not matter, since colour and scale are first read when the
    // button is pressed.
    showPresses(b);
    return b;
}

engine::Image* icon(const std::string& name, engine::Transform* parent, Art a, const Color& colour,
                    const Vector2& pos, float size) {
    engine::Image* img = ui::kit::image(name, parent, colour, {.pos = pos, .size = {size, size}});
    img->setSprite(sprite(a));
    // Keeps the square picture undistorted if the rectangle is later given another shape.
    img->setPreserveAspect(true);
    img->setRaycastTarget(false);
    return img;
}

}  // namespace game::content::look
