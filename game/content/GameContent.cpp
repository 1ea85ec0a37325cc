/*
 * Registers the scenes and resources, and wraps each scene's builder so that an exception cannot
 * leave a half-built scene behind. The wrapper notes which objects exist, runs the builder and, on
 * a throw, removes the new ones. It then stores the reason and loads the garage, where
 * TakeSceneFailure can fetch it.
 */
#include "game/content/GameContent.h"

#include <unordered_set>
#include <vector>

#include "game/content/CarModels.h"
#include "game/content/GarageScene.h"
#include "game/content/MapScene.h"
#include "game/content/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace {

std::string& pendingFailure() {
    static std::string why;
    return why;
}

std::unordered_set<const engine::GameObject*> existingObjects(const engine::Engine& eng) {
    std::unordered_set<const engine::GameObject*> before;
    before.reserve(eng.objects().size());
    for (const auto& go : eng.objects()) before.insert(go.get());
    return before;
}

/// Destroys the objects a failed builder made, before any of them wakes: every new object that is
/// a root or hangs under an object that was there before (a kept root). The engine's object list
/// is unordered (removal moves the last object into the hole), so what is new is told by
/// identity, not by position.
void discardBuiltObjects(engine::Engine& eng, const std::unordered_set<const engine::GameObject*>& before) {
    // The tops are gathered first because destroying objects changes the list being walked. If a
    // builder made root A with child B, and C under a kept root, the tops are A and C; B goes with
    // A and must not be destroyed a second time.
    std::vector<engine::GameObject*> tops;
    for (const auto& go : eng.objects()) {
        if (before.count(go.get())) continue;
        const engine::Transform* parent = go->transform()->parent();
        if (!parent || before.count(parent->gameObject())) tops.push_back(go.get());
    }
    for (engine::GameObject* top : tops) eng.DestroyImmediate(top);
}

}  // namespace

std::function<void()> GuardedSceneBuilder(std::string name, std::function<void()> build) {
    return [name = std::move(name), build = std::move(build)] {
        // The engine is looked up when the scene is built, not when the builder is registered.
        engine::Engine& eng = *engine::Engine::current();
        const auto before = existingObjects(eng);
        std::string why;
        try {
            build();
            return;
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
            why = "unknown error";
        }
        discardBuiltObjects(eng, before);
        // A failed garage must not load the garage again, or a lasting error would repeat without
        // end.
        if (name == "garage") {
            engine::Log::Error("the garage could not be built: " + why);
            return;
        }
        engine::Log::Error("the scene " + name + " could not be built: " + why + "; back to the garage");
        // The reason is stored before the garage is asked for, so it is there whenever the
        // garage's builder runs.
        pendingFailure() = name + " could not be loaded: " + why;
        eng.loadScene("garage");
    };
}

std::string TakeSceneFailure() {
    std::string why;
    // The swap hands over the text and leaves the stored one empty, so a reason is given out once.
    why.swap(pendingFailure());
    return why;
}

void RegisterGameContent(engine::Engine& eng) {
    game::content::RegisterCarResources(eng);
    game::content::RegisterSoundBank();
    eng.registerScene(kStartSceneName, 0,
                      GuardedSceneBuilder(kStartSceneName, [] { game::content::buildStartupScene(); }));
    eng.registerScene("garage", 1, GuardedSceneBuilder("garage", [] { game::content::buildGarageScene(); }));
    for (const auto& m : game::content::mapScenes())
        eng.registerScene(m.name, m.buildIndex,
                          GuardedSceneBuilder(m.name, [] { game::content::buildMapScene(); }));
}

// The indices 0 and 1 here must match those used in RegisterGameContent.
const char* GameSceneName(int buildIndex) {
    if (buildIndex == 0) return kStartSceneName;
    if (buildIndex == 1) return "garage";
    for (const auto& m : game::content::mapScenes())
        if (m.buildIndex == buildIndex) return m.name.c_str();
    return nullptr;
}
