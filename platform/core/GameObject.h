#pragma once
// A named node of a scene: tag, layer, active flag, a Transform and owned components.
// Game objects are created with GameObject::Create (in the active scene, or under a parent)
// and owned by the engine; they are removed with Destroy() at the end of the frame.

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class Component;
class Transform;
class GameObject;

namespace detail {
template <class T>
consteval unsigned char frameCallbacksOf();  // Component.h
const std::vector<Transform*>& childrenOf(const GameObject& go);
GameObject* objectOf(const Transform* t);
const Transform* parentOf(const Transform* t);
}  // namespace detail

class GameObject final : public Object {
public:
    /// Creates an object in the active scene, or as the last child of `parent`.
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates the object; deactivation calls OnDisable on its active components
    /// (and those of its children) and stops the routines they started.
    void SetActive(bool active);

    /// Build-index handle of the scene this object belongs to (-1: kept across scene loads).
    int sceneHandle() const;
    bool destroyPending() const { return destroyPending_; }

    /// Adds a component; `args` go to its constructor. Outside a build scope it is awakened
    /// (and enabled) at once; inside one, when the scope ends.
    /// T's execution order and the frame callbacks it overrides are taken from its class here.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c), T::kExecutionOrder, detail::frameCallbacksOf<T>());
        return raw;
    }

    /// The first component that is a T, in the order they were added (null if none). Answers
    /// are remembered per type until the object's components change.
    template <class T>
    T* GetComponent() const {
        const std::type_info* key = &typeid(T);
        for (const LookupEntry& e : lookup_)
            if (e.type == key) return static_cast<T*>(e.found);
        T* found = nullptr;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isDestroyed(c.get())) {
                found = t;
                break;
            }
        remember(key, found);
        return found;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isDestroyed(c.get())) out.push_back(t);
        return out;
    }
    /// Self first, then children depth-first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// Self first, then the ancestors.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// First active object with this name in any loaded scene (null if none).
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    GameObject(std::string name, int sceneHandle);
    void attach(std::unique_ptr<Component> c, int executionOrder, unsigned char frameCallbacks);
    static bool isDestroyed(const Component* c);
    void forgetLookups() const {
        for (LookupEntry& e : lookup_) e.type = nullptr;
    }
    void remember(const std::type_info* type, void* found) const {
        lookup_[lookupNext_] = LookupEntry{type, found};
        lookupNext_ = static_cast<unsigned char>((lookupNext_ + 1) % kLookups);
    }

    struct LookupEntry {
        const std::type_info* type = nullptr;
        void* found = nullptr;  // a T* (null: no such component)
    };
    static constexpr int kLookups = 4;
    mutable LookupEntry lookup_[kLookups];
    mutable unsigned char lookupNext_ = 0;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    int sceneHandle_ = 0;
    size_t objectIndex_ = 0;  // slot in the engine's list of objects
    size_t rootIndex_ = 0;    // slot in the engine's list of roots (while this is a root)
    bool isRoot_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : detail::childrenOf(*this))
        if (T* t = detail::objectOf(child)->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : detail::childrenOf(*this)) {
        auto sub = detail::objectOf(child)->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = detail::parentOf(t))
        if (T* c = detail::objectOf(t)->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
