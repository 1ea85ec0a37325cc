/*
 * Passes registration and lookup by path on to the current engine, which must exist when these
 * calls are made, and builds prefabs into object trees.
 */
#include "platform/core/Resources.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

void Resources::RegisterPrefab(const std::string& path, std::function<GameObject*(Transform*)> build) {
    Engine::current()->registerPrefab(path, std::move(build));
}
const Prefab* Resources::Load(const std::string& path) {
    return Engine::current()->findPrefab(path);
}
void Resources::registerAny(const std::string& path, std::type_index type, std::shared_ptr<void> asset) {
    Engine::current()->registerAsset(path, type, std::move(asset));
}
// Load<T> casts the result straight back to T, so type must be the one the asset was registered
// with.
std::shared_ptr<void> Resources::findAny(const std::string& path, std::type_index type) {
    return Engine::current()->findAsset(path, type);
}

GameObject* Instantiate(const Prefab* prefab, Transform* parent) {
    if (!prefab || !prefab->build) {
        Log::Error("Instantiate: no prefab");
        return nullptr;
    }
    BuildScope scope;
    return prefab->build(parent);
}

GameObject* Instantiate(const Prefab* prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!prefab || !prefab->build) {
        Log::Error("Instantiate: no prefab");
        return nullptr;
    }
    BuildScope scope;
    GameObject* go = prefab->build(parent);
    // Placed while the scope is still open, so the root has its position and rotation before the
    // scope closes. A null from the builder is passed on.
    if (go) go->transform()->SetPositionAndRotation(position, rotation);
    return go;
}

}  // namespace engine
