#pragma once
// The one look of the game's own screens: the palette, the type sizes, the pictures made by
// code (rounded panels, pills, the coin and the icons, all drawn from distance functions in one
// stroke weight) and the builders that put them together: anchored rectangles, panels, buttons
// in the primary and secondary style, labels and captions.
//
// Sizes are layout units of a canvas scaled from a 1920x1080 reference, matching width and
// height half and half, so 1280x720 shows the same layout two thirds as large and 720x1280 a
// canvas of 1080x1920 units.

#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/ui/Text.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
struct Sprite;
class Transform;
}  // namespace engine

namespace game::content::look {

inline const engine::Color kBackground{0.055f, 0.090f, 0.149f, 1.0f};
inline const engine::Color kPanel{0.086f, 0.137f, 0.227f, 0.92f};
inline const engine::Color kDialog{0.086f, 0.137f, 0.227f, 0.98f};  // panels over other panels
inline const engine::Color kRaised{0.122f, 0.192f, 0.314f, 1.0f};
inline const engine::Color kAccent{1.0f, 0.706f, 0.0f, 1.0f};
inline const engine::Color kLive{0.180f, 0.769f, 0.945f, 1.0f};
inline const engine::Color kSuccess{0.231f, 0.820f, 0.435f, 1.0f};
inline const engine::Color kDanger{1.0f, 0.302f, 0.369f, 1.0f};
inline const engine::Color kText{0.961f, 0.969f, 0.980f, 1.0f};
inline const engine::Color kMuted{0.604f, 0.655f, 0.722f, 1.0f};

// Type sizes in layout units.
inline constexpr int kScreenTitle = 56;
inline constexpr int kCardTitle = 40;
inline constexpr int kValue = 48;
inline constexpr int kBody = 30;
inline constexpr int kCaption = 24;
inline constexpr int kClock = 64;
// Spacing.
inline constexpr float kEdge = 32.0f;
inline constexpr float kButtonHeight = 96.0f;

/// The pictures of the interface, each a generated texture of the renderer's texture source.
enum class Art {
    Round,
    Pill,
    PillOutline,
    Coin,
    Lock,
    Tick,
    Gear,
    Trophy,
    Pause,
    Light,
    ArrowLeft,
    ArrowRight
};
/// The texture name of a picture ("ui_round", ...).
std::string artName(Art a);
/// The sprite of a picture (the rounded ones sliced), registering the generators on first use.
std::shared_ptr<engine::Sprite> sprite(Art a);
/// Registers every generator of the interface's pictures (again after the source was cleared).
void registerArt();

/// Gives a root canvas the game's scaler: 1920x1080 reference, width and height matched half
/// and half.
void scaleCanvas(engine::GameObject* canvas);

/// Places a rectangle: its anchors and pivot at `anchor` (fractions of the parent), its pivot
/// `offset` units from there, its size `size`.
engine::RectTransform* place(engine::GameObject* go, const engine::Vector2& anchor,
                             const engine::Vector2& offset, const engine::Vector2& size);
/// Stretches a rectangle over its parent between the anchors, inset by `insetMin`/`insetMax`
/// (left/bottom and right/top, positive inwards).
engine::RectTransform* stretch(engine::GameObject* go, const engine::Vector2& anchorMin,
                               const engine::Vector2& anchorMax, const engine::Vector2& insetMin = {0, 0},
                               const engine::Vector2& insetMax = {0, 0});

/// Makes `img` a rounded panel (or a pill) in `colour`.
void rounded(engine::Image* img, const engine::Color& colour, Art shape = Art::Round);
/// A text styled for the interface: size, weight, colour, centred unless told otherwise; one
/// line that shrinks to fit its rectangle rather than being cut.
engine::Text* style(engine::Text* t, int size, const engine::Color& colour, bool bold = false,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
/// The same in the monospaced face, for clocks and timers.
engine::Text* mono(engine::Text* t, int size, const engine::Color& colour);

enum class ButtonKind { Primary, Secondary, Quiet };
/// Restyles a button made by the scene kit: a pill in the accent colour with dark text
/// (primary), an outline in the text colour (secondary), or a raised panel (quiet); its label
/// fills the button.
engine::Button* styleButton(engine::Button* b, ButtonKind kind, int textSize = kBody);
/// A held button darkens by 15% and shrinks to 0.96, and comes back when let go.
void showPresses(engine::Button* b);
/// An icon image child named `name` of `parent`, centred at `pos`.
engine::Image* icon(const std::string& name, engine::Transform* parent, Art a, const engine::Color& colour,
                    const engine::Vector2& pos, float size = 64.0f);

}  // namespace game::content::look
