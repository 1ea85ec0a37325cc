#pragma once
// Avatar pictures of the tournament screens: the player's picture downloaded from the avatar
// address of the profile when it is an http(s) address, and the default avatar whenever that is
// not possible (no address, another kind of address, an error reply, a time-out, a reply too
// large, bytes that are no picture).

#include <memory>
#include <string>

#include "platform/net/Task.h"

namespace engine {
struct PixelImage;
struct Sprite;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

/// Texture name of the built-in default avatar.
inline constexpr const char* kDefaultAvatarTexture = "ui/avatar-default";
/// Resource path under which a theme may register its own default avatar sprite.
inline constexpr const char* kDefaultAvatarResource = "avatars/default";
/// Texture of the theme's default avatar picture (assets/ui/pictures/avatars/default.png).
inline constexpr const char* kThemeDefaultAvatarTexture = "ui/pictures/avatars/default";

/// Whether `address` is an http:// or https:// address (scheme in any letter case).
bool IsPictureAddress(const std::string& address);

/// The default avatar: a sprite registered as kDefaultAvatarResource, else the theme's picture,
/// else one drawn here.
std::shared_ptr<engine::Sprite> DefaultAvatarSprite();

/// A sprite over the whole of `pixels`, pivot at its lower left corner, under a new texture name.
std::shared_ptr<engine::Sprite> SpriteFromPixels(const engine::PixelImage& pixels);

/// The picture at `address`, or the default avatar on any failure (logged). Never fails.
engine::Task<std::shared_ptr<engine::Sprite>> LoadAvatarPicture(std::string address,
                                                                double timeoutSeconds = 15);

/// The player's own picture (CommonUserData.MyAvatarURL): downloaded when it is an address, the
/// default avatar otherwise; a downloaded picture's bytes are kept in CommonUserData.avatarSprite.
engine::Task<std::shared_ptr<engine::Sprite>> LoadPlayerAvatar(double timeoutSeconds = 15);

}  // namespace Tolvyn::Tourney::UI
