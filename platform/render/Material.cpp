/*
 * Looks properties up by name in three separate maps, one each for colours, floats and textures;
 * reading never adds an entry, while writing creates or overwrites one.
 */
#include "platform/render/Material.h"

namespace engine {

Color Material::GetColor(const std::string& property) const {
    auto it = colors_.find(property);
    if (it != colors_.end()) return it->second;
    return property == "_Color" ? Color::white() : Color::black();
}

void Material::SetColor(const std::string& property, const Color& c) {
    colors_[property] = c;
}

float Material::GetFloat(const std::string& property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(const std::string& property, float v) {
    floats_[property] = v;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> t) {
    textures_[property] = std::move(t);
}

// Tests for the stored key, not its value, so a slot cleared with a null texture still answers
// true although GetTexture() returns null.
bool Material::HasProperty(const std::string& property) const {
    return colors_.count(property) || floats_.count(property) || textures_.count(property);
}

}  // namespace engine
