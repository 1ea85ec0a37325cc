#pragma once
// Base of a long-lived component (the tournament client's objects, the interface animations): one
// shared instance per type T, created on first request as a new scene object named after T's full
// type name (T::FullTypeName), kept across scene loads, forgotten when the application quits. A T
// placed in a scene by hand is not taken up. Game thread only.

#include "platform/core/Engine.h"

namespace engine {

template <class T>
class SingletonHolder : public Component {
public:
    static T& Instance() {
        if (T* live = m_Instance.get()) return *live;
        GameObject* go = GameObject::Create(T::FullTypeName);
        T* t = go->AddComponent<T>();
        // Kept from the start, so a scene load before its first frame cannot drop it.
        DontDestroyOnLoad(go);
        m_Instance = t;
        return *t;
    }
    /// The live instance, or null.
    static T* Existing() { return m_Instance.get(); }

    void Start() override { DontDestroyOnLoad(gameObject()); }
    void OnApplicationQuit() override { m_Instance.reset(); }

protected:
    static inline Ref<T> m_Instance;
};

}  // namespace engine
