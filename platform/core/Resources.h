#pragma once
// Resources found by path: prefabs (builder functions that create an object tree) and shared
// assets of any type (sprites, textures, clips). The registry belongs to the running engine.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/core/Math.h"

namespace engine {

class GameObject;
class Transform;

/// A registered object tree. `build(parent)` creates the root under `parent` (null: the
/// active scene) and returns it.
struct Prefab {
    std::string path;
    std::function<GameObject*(Transform* parent)> build;
};

class Resources {
public:
    static void RegisterPrefab(const std::string& path, std::function<GameObject*(Transform* parent)> build);
    /// The prefab registered under `path`, or null.
    static const Prefab* Load(const std::string& path);

    template <class T>
    static void RegisterAsset(const std::string& path, std::shared_ptr<T> asset) {
        registerAny(path, std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(asset)));
    }
    /// The asset of type T registered under `path`, or null.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(findAny(path, std::type_index(typeid(T))));
    }

private:
    static void registerAny(const std::string& path, std::type_index type, std::shared_ptr<void> asset);
    static std::shared_ptr<void> findAny(const std::string& path, std::type_index type);
};

/// Builds a prefab inside a build scope (Awake runs once the whole tree exists), under `parent`.
GameObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab* prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

}  // namespace engine
