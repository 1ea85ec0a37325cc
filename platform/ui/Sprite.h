#pragma once
// A picture: a rectangle of a texture (pixels, origin at the texture's lower left), with a
// pivot in fractions of that rectangle. Sprites are shared assets (std::shared_ptr), registered
// with Resources::RegisterAsset<Sprite> or made at run time from a downloaded texture.

#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace engine {

struct Sprite {
    std::string name;
    std::string textureName;
    int textureWidth = 0;
    int textureHeight = 0;
    Rect rect;                  // the part of the texture shown, in texture pixels
    Vector2 pivot{0.5f, 0.5f};  // fractions of rect
    float pixelsPerUnit = 100;
    /// Borders of a sliced sprite in texture pixels: left, bottom, right, top (0: none).
    Vector4 border{0, 0, 0, 0};

    /// A sprite over `rect` of a texture of the given size.
    static std::shared_ptr<Sprite> Create(std::string textureName, int textureWidth, int textureHeight,
                                          const Rect& rect, const Vector2& pivot = {0.5f, 0.5f},
                                          std::string name = {});
    /// A sprite over the whole texture.
    static std::shared_ptr<Sprite> Whole(std::string textureName, int textureWidth, int textureHeight,
                                         const Vector2& pivot = {0.5f, 0.5f});

    /// Width / height of the shown rectangle (0 for an empty one).
    float aspect() const { return rect.height > 0 ? rect.width / rect.height : 0.0f; }
};

}  // namespace engine
