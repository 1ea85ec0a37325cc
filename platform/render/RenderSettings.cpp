/*
 * Stores the scene-wide look per engine and drops it when the active scene changes. Every accessor
 * goes through service(), which compares the active scene's handle with the remembered one and
 * starts from defaults on a mismatch, so the reset happens at the first access after a scene
 * change. Without a running engine, reads and writes reach one static fallback object. The sun is
 * kept apart from the plain values and joined to them only in snapshot().
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {
// The values of one engine, tied to the scene that was active when they were last touched.
struct RenderSettingsService {
    RenderSettingsState state;
    // Held as a Ref, not in state.sun, because a raw pointer there would dangle once the light is
    // destroyed.
    Ref<Light> sun;
    int sceneHandle = 0;
};

RenderSettingsService& service() {
    Engine* e = Engine::current();
    static RenderSettingsService detached;  // no engine: plain values
    if (!e) return detached;
    auto& s = e->service<RenderSettingsService>();
    const int handle = e->activeScene().handle;
    if (handle != s.sceneHandle) {
        // The fresh object also lets go of the old scene's skybox, reflection texture and sun. The
        // handle is stored afterwards because the assignment sets it back to 0.
        s = RenderSettingsService{};
        s.sceneHandle = handle;
    }
    return s;
}
RenderSettingsState& state() {
    return service().state;
}
}  // namespace

bool RenderSettings::fog() {
    return state().fog;
}
void RenderSettings::setFog(bool on) {
    state().fog = on;
}
Color RenderSettings::fogColor() {
    return state().fogColor;
}
void RenderSettings::setFogColor(const Color& c) {
    state().fogColor = c;
}
float RenderSettings::fogDensity() {
    return state().fogDensity;
}
void RenderSettings::setFogDensity(float d) {
    // A negative density would push the exponential fog factor above 1, so it is stored as 0.
    state().fogDensity = d < 0 ? 0 : d;
}
FogMode RenderSettings::fogMode() {
    return state().fogMode;
}
void RenderSettings::setFogMode(FogMode m) {
    state().fogMode = m;
}
float RenderSettings::fogStartDistance() {
    return state().fogStartDistance;
}
void RenderSettings::setFogStartDistance(float d) {
    state().fogStartDistance = d;
}
float RenderSettings::fogEndDistance() {
    return state().fogEndDistance;
}
void RenderSettings::setFogEndDistance(float d) {
    state().fogEndDistance = d;
}

AmbientMode RenderSettings::ambientMode() {
    return state().ambientMode;
}
void RenderSettings::setAmbientMode(AmbientMode m) {
    state().ambientMode = m;
}
Color RenderSettings::ambientLight() {
    return state().ambientLight;
}
void RenderSettings::setAmbientLight(const Color& c) {
    state().ambientLight = c;
}
float RenderSettings::ambientIntensity() {
    return state().ambientIntensity;
}
void RenderSettings::setAmbientIntensity(float i) {
    state().ambientIntensity = i;
}

std::shared_ptr<Material> RenderSettings::skybox() {
    return state().skybox;
}
void RenderSettings::setSkybox(std::shared_ptr<Material> m) {
    state().skybox = std::move(m);
}
float RenderSettings::reflectionIntensity() {
    return state().reflectionIntensity;
}
void RenderSettings::setReflectionIntensity(float i) {
    state().reflectionIntensity = i < 0 ? 0 : (i > 1 ? 1 : i);
}
DefaultReflectionMode RenderSettings::defaultReflectionMode() {
    return state().defaultReflectionMode;
}
void RenderSettings::setDefaultReflectionMode(DefaultReflectionMode m) {
    state().defaultReflectionMode = m;
}
std::shared_ptr<Texture> RenderSettings::customReflection() {
    return state().customReflection;
}
void RenderSettings::setCustomReflection(std::shared_ptr<Texture> t) {
    state().customReflection = std::move(t);
}

Light* RenderSettings::sun() {
    return service().sun.get();
}
void RenderSettings::setSun(Light* l) {
    service().sun = l;
}

RenderSettingsState RenderSettings::snapshot() {
    RenderSettingsState s = state();
    // The raw pointer in state() stays null, so it is filled from the Ref here; nothing clears it
    // in the copy if the light goes away later.
    s.sun = sun();
    return s;
}

void RenderSettings::Reset() {
    RenderSettingsService& s = service();
    // Kept over the reset, so the next service() call still sees the same scene.
    const int handle = s.sceneHandle;
    s = RenderSettingsService{};
    s.sceneHandle = handle;
}

}  // namespace engine
