/*
 * Forwards each scene request to the engine that Engine::current() returns at the moment of the
 * call, and holds no scene state itself. An engine must therefore be current before any of these
 * functions runs.
 */
#include "platform/core/Scene.h"

#include "platform/core/Engine.h"

namespace engine {

void SceneManager::RegisterScene(const std::string& name, int buildIndex, SceneBuilder builder) {
    Engine::current()->registerScene(name, buildIndex, std::move(builder));
}
bool SceneManager::HasScene(const std::string& name) {
    return Engine::current()->hasScene(name);
}
int SceneManager::sceneCountInBuildSettings() {
    return Engine::current()->sceneCount();
}
void SceneManager::LoadScene(const std::string& name) {
    Engine::current()->loadScene(name);
}
void SceneManager::LoadScene(int buildIndex) {
    Engine::current()->loadScene(buildIndex);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    return Engine::current()->loadSceneAsync(name);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return Engine::current()->loadSceneAsync(buildIndex);
}
Scene SceneManager::GetActiveScene() {
    return Engine::current()->activeScene();
}
// The event itself is returned, not a copy, so handlers added through the reference stay
// registered after the call.
Event<const Scene&>& SceneManager::sceneLoaded() {
    return Engine::current()->sceneLoaded();
}

}  // namespace engine
