/*
 * Copies one record of the weather table into the sun light and the global render settings. A bad
 * index changes nothing, and `currentWeather` is set only after a record has been applied.
 */
#include "game/driving/weatherManager.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"

namespace game {

void weatherManager::weatherSelect(int index) {
    if (index < 0 || index >= static_cast<int>(weatherMode.size())) return;
    const weather& w = weatherMode[static_cast<size_t>(index)];
    if (engine::Light* sun = w.sun.get()) {
        sun->intensity = w.sunIntensty;
        sun->color = w.sunColor;
        sun->transform()->setEulerAngles(w.sunRot);
    }
    engine::RenderSettings::setAmbientLight(w.ambientColor);
    engine::RenderSettings::setFogColor(w.fogColor);
    engine::RenderSettings::setFogDensity(w.fogDensity);
    engine::RenderSettings::setSkybox(w.sky);
    engine::RenderSettings::setCustomReflection(w.cubemap);
    // Without a cubemap the reflection mode keeps its earlier value.
    if (w.cubemap) engine::RenderSettings::setDefaultReflectionMode(engine::DefaultReflectionMode::Custom);
    // This can only switch fog off; at setting 2 the fog flag stays as it was, while colour and
    // density are written at any setting.
    if (Stored::GetInt(PrefKeys::kQualtySettings) != 2) engine::RenderSettings::setFog(false);
    currentWeather = index;
}

}  // namespace game
