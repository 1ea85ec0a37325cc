#pragma once
// Built-in resources of the profile screen, the dialogue and the not-enough-money pop-up, in the
// screens' shared palette and type sizes, portrait and landscape.
//
// Stable object names (what scenarios click and read):
//   UpdatePlayer/Box/{Title, Avatar/{Picture, Loading}, Name/{Text, Placeholder}, Update, Close}
//   UpdatePlayer/Box/Tabs/{Robots, Humans}            (each with a "Selected" underline)
//   UpdatePlayer/Box/Avatars/Content/Avatar0..N/{Picture, Frame}
//   UpdatePlayer/Loading
//   Dialogue/Box/{Header, Body, ButtonOne, ButtonTwo, Centre, Close}     (button captions: Label)
//   NoMoney/Box/{Coin, Header, Body, Buy, Close}

#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

class DialoguePanel;
class NoMoneyPopUp;

/// Resource of one avatar item of the profile screen.
inline constexpr const char* kAvatarItemResource = "UpdatePlayer/AvatarItem";

/// The profile screen ("UpdatePlayer" in portrait, "UpdatePlayer_Landscape" in landscape).
engine::GameObject* BuildUpdatePlayer(engine::Transform* parent, bool landscape);
/// One avatar item: a picture with a selection frame, a button.
engine::GameObject* BuildAvatarItem(engine::Transform* parent);
/// The generic dialogue, hidden, stretched over `parent` with a dimmed backdrop.
DialoguePanel* BuildDialoguePanel(engine::Transform* parent, bool landscape);
/// The not-enough-money pop-up, hidden, stretched over `parent` with a dimmed backdrop.
NoMoneyPopUp* BuildNoMoneyPopUp(engine::Transform* parent, bool landscape);

/// The avatar pictures of the built-in groups: "avatars/robot_1".."avatars/robot_8" and
/// "avatars/human_1".."avatars/human_8"; each one drawn here unless a sprite is registered already.
void RegisterAvatarPictures();
/// Registers the profile screen, its avatar item and the avatar pictures, where none is
/// registered yet.
void RegisterProfileScreens();

}  // namespace Tolvyn::Tourney::UI
