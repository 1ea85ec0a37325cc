/*
 * Builds shared sprite records from a texture's name and size; the whole-texture form passes a
 * full-size rectangle to the general one.
 */
#include "platform/ui/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::string textureName, int textureWidth, int textureHeight,
                                       const Rect& rect, const Vector2& pivot, std::string name) {
    auto s = std::make_shared<Sprite>();
    // Must come before textureName is moved from: an empty name falls back to a copy of it.
    s->name = name.empty() ? textureName : std::move(name);
    s->textureName = std::move(textureName);
    s->textureWidth = textureWidth;
    s->textureHeight = textureHeight;
    s->rect = rect;
    s->pivot = pivot;
    return s;
}

std::shared_ptr<Sprite> Sprite::Whole(std::string textureName, int textureWidth, int textureHeight,
                                      const Vector2& pivot) {
    const Rect r(0, 0, static_cast<float>(textureWidth), static_cast<float>(textureHeight));
    return Create(std::move(textureName), textureWidth, textureHeight, r, pivot);
}

}  // namespace engine
