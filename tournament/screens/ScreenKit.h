#pragma once
// Builders of the built-in screen resources: interface objects with the shared palette and
// type sizes. Positions are in reference units from the parent's centre unless anchored otherwise.

#include <string>

#include "platform/core/Math.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
struct Color;
}  // namespace engine

namespace Tolvyn::Tourney::UI::ScreenKit {

engine::Color Background();
engine::Color Panel();
engine::Color PanelRaised();
engine::Color Accent();
engine::Color Live();
engine::Color TextColour();
engine::Color Muted();

/// An object with a layout rectangle of `size` at `pos` under `parent`.
engine::GameObject* Box(const std::string& name, engine::GameObject* parent, const engine::Vector2& pos,
                        const engine::Vector2& size);
/// An object stretched over its parent.
engine::GameObject* Fill(const std::string& name, engine::GameObject* parent);
engine::Image* Picture(const std::string& name, engine::GameObject* parent, const engine::Color& colour,
                       const engine::Vector2& pos, const engine::Vector2& size);
engine::Text* Label(const std::string& name, engine::GameObject* parent, const std::string& value,
                    const engine::Vector2& pos, const engine::Vector2& size, int fontSize, bool bold = false);
/// A pill button with a "Label" text child; primary in the accent colour, else an outline.
engine::Button* PillButton(const std::string& name, engine::GameObject* parent, const std::string& caption,
                           const engine::Vector2& pos, const engine::Vector2& size, bool primary = true);
/// The text of a button made by PillButton (null for any other object).
engine::Text* CaptionOf(engine::GameObject* button);

}  // namespace Tolvyn::Tourney::UI::ScreenKit
