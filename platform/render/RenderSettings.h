#pragma once
// Scene-wide look: fog, ambient light, sky and reflections. The values belong to the active
// scene of the running engine: a newly loaded scene starts from the defaults, and its builder
// (or its components) set what it needs.

#include <memory>

#include "platform/core/Math.h"

namespace engine {

class Material;
class Texture;
class Light;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class DefaultReflectionMode { Skybox, Custom };
enum class AmbientMode { Skybox, Trilight, Flat };

struct RenderSettingsState {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};
    float ambientIntensity = 1.0f;
    std::shared_ptr<Material> skybox;
    float reflectionIntensity = 1.0f;
    DefaultReflectionMode defaultReflectionMode = DefaultReflectionMode::Skybox;
    std::shared_ptr<Texture> customReflection;
    Light* sun = nullptr;  // weak: read through RenderSettings::sun()
};

class RenderSettings {
public:
    static bool fog();
    static void setFog(bool on);
    static Color fogColor();
    static void setFogColor(const Color& c);
    static float fogDensity();
    static void setFogDensity(float d);
    static FogMode fogMode();
    static void setFogMode(FogMode m);
    static float fogStartDistance();
    static void setFogStartDistance(float d);
    static float fogEndDistance();
    static void setFogEndDistance(float d);

    static AmbientMode ambientMode();
    static void setAmbientMode(AmbientMode m);
    static Color ambientLight();
    static void setAmbientLight(const Color& c);
    static float ambientIntensity();
    static void setAmbientIntensity(float i);

    static std::shared_ptr<Material> skybox();
    static void setSkybox(std::shared_ptr<Material> m);
    static float reflectionIntensity();
    static void setReflectionIntensity(float i);
    static DefaultReflectionMode defaultReflectionMode();
    static void setDefaultReflectionMode(DefaultReflectionMode m);
    /// The reflection cube map used in Custom mode.
    static std::shared_ptr<Texture> customReflection();
    static void setCustomReflection(std::shared_ptr<Texture> t);

    /// The light used as the sun (null when none or destroyed).
    static Light* sun();
    static void setSun(Light* l);

    /// A copy of every value (the renderer reads this once per frame).
    static RenderSettingsState snapshot();
    /// Back to the defaults (as a newly loaded scene starts).
    static void Reset();
};

}  // namespace engine
