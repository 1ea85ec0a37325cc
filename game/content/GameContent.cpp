#include "game/content/GameContent.h"

#include "game/content/CarModels.h"
#include "game/content/GarageScene.h"
#include "game/content/MapScene.h"
#include "game/content/SoundBank.h"
#include "platform/core/Engine.h"

void RegisterGameContent(engine::Engine& eng) {
    game::content::RegisterCarResources(eng);
    game::content::RegisterSoundBank();
    eng.registerScene(kStartSceneName, 0, [] { game::content::buildStartupScene(); });
    eng.registerScene("garage", 1, [] { game::content::buildGarageScene(); });
    for (const auto& m : game::content::mapScenes()) {
        const int season = m.season;
        const bool drift = m.drift;
        eng.registerScene(m.name, m.buildIndex,
                          [season, drift] { game::content::buildMapScene(season, drift); });
    }
}

const char* GameSceneName(int buildIndex) {
    if (buildIndex == 0) return kStartSceneName;
    if (buildIndex == 1) return "garage";
    for (const auto& m : game::content::mapScenes())
        if (m.buildIndex == buildIndex) return m.name.c_str();
    return nullptr;
}
