#include "game/content/GameContent.h"

#include <vector>

#include "game/content/CarModels.h"
#include "game/content/GarageScene.h"
#include "game/content/MapScene.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace {

std::string& pendingFailure() {
    static std::string why;
    return why;
}

/// Destroys the objects a failed builder made (they were created after `firstNew`), before
/// any of them wakes.
void discardBuiltObjects(engine::Engine& eng, size_t firstNew) {
    std::vector<engine::GameObject*> roots;
    const auto& all = eng.objects();
    for (size_t i = firstNew; i < all.size(); ++i)
        if (!all[i]->transform()->parent()) roots.push_back(all[i].get());
    for (engine::GameObject* root : roots) eng.DestroyImmediate(root);
}

}  // namespace

std::function<void()> GuardedSceneBuilder(std::string name, std::function<void()> build) {
    return [name = std::move(name), build = std::move(build)] {
        engine::Engine& eng = *engine::Engine::current();
        const size_t firstNew = eng.objects().size();
        std::string why;
        try {
            build();
            return;
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
            why = "unknown error";
        }
        discardBuiltObjects(eng, firstNew);
        if (name == "garage") {
            engine::Log::Error("the garage could not be built: " + why);
            return;
        }
        engine::Log::Error("the scene " + name + " could not be built: " + why + "; back to the garage");
        pendingFailure() = name + " could not be loaded: " + why;
        eng.loadScene("garage");
    };
}

std::string TakeSceneFailure() {
    std::string why;
    why.swap(pendingFailure());
    return why;
}

void RegisterGameContent(engine::Engine& eng) {
    game::content::RegisterCarResources(eng);
    eng.registerScene(kStartSceneName, 0,
                      GuardedSceneBuilder(kStartSceneName, [] { game::content::buildStartupScene(); }));
    eng.registerScene("garage", 1, GuardedSceneBuilder("garage", [] { game::content::buildGarageScene(); }));
    for (const auto& m : game::content::mapScenes())
        eng.registerScene(m.name, m.buildIndex,
                          GuardedSceneBuilder(m.name, [] { game::content::buildMapScene(); }));
}

const char* GameSceneName(int buildIndex) {
    if (buildIndex == 0) return kStartSceneName;
    if (buildIndex == 1) return "garage";
    for (const auto& m : game::content::mapScenes())
        if (m.buildIndex == buildIndex) return m.name.c_str();
    return nullptr;
}
