#pragma once
// Surface description of a renderer: a shader name, named colours, floats and textures, and
// shader keywords. Materials are shared assets (std::shared_ptr); MeshRenderer::materials()
// gives a renderer its own copies on first use.
//
// Usual property names: "_Color" (main colour, also `color()`), "_MainTex" (main texture),
// "_EmissionColor", "_EmissionMap", "_MetallicGlossMap", "_OcclusionMap"; keyword "_EMISSION"
// switches emission on.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace engine {

class Material {
public:
    Material() = default;
    explicit Material(std::string name, std::string shader = "Standard")
        : name(std::move(name)), shader(std::move(shader)) {}

    std::string name;
    std::string shader = "Standard";
    int renderQueue = 2000;

    Color color() const { return GetColor("_Color"); }
    void setColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    /// Colour of a property (white for the main colour and black for others when unset).
    Color GetColor(const std::string& property) const;
    void SetColor(const std::string& property, const Color& c);
    float GetFloat(const std::string& property) const;  // 0 when unset
    void SetFloat(const std::string& property, float v);
    /// Null when unset or cleared.
    std::shared_ptr<Texture> GetTexture(const std::string& property) const;
    /// A null texture clears the slot.
    void SetTexture(const std::string& property, std::shared_ptr<Texture> t);
    /// Whether the property was ever given a value.
    bool HasProperty(const std::string& property) const;

    void EnableKeyword(const std::string& k) { keywords_.insert(k); }
    void DisableKeyword(const std::string& k) { keywords_.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }
    std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

    /// The emission colour ("_EmissionColor") and whether emission is on ("_EMISSION").
    Color emissionColor() const { return GetColor("_EmissionColor"); }
    void setEmissionColor(const Color& c) { SetColor("_EmissionColor", c); }
    bool emissionEnabled() const { return IsKeywordEnabled("_EMISSION"); }

    /// Copies everything (name included) from another material.
    void CopyPropertiesFrom(const Material& other) { *this = other; }

private:
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::set<std::string> keywords_;
};

}  // namespace engine
