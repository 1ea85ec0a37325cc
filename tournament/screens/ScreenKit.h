#pragma once
// What the screens' code shares about their look: the palette colours it sets itself (the
// leaderboard rows' backgrounds) and the caption of a layout's pill button.

namespace engine {
class GameObject;
class Text;
struct Color;
}  // namespace engine

namespace Tolvyn::Tourney::UI::ScreenKit {

/// The palette's "panel" (#16233A at 92%) and "raised" (#1F3150).
engine::Color Panel();
engine::Color PanelRaised();

/// The "Label" text child of a button (null for an object without one).
engine::Text* CaptionOf(engine::GameObject* button);

}  // namespace Tolvyn::Tourney::UI::ScreenKit
