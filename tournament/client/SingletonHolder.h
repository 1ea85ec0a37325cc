#pragma once
// Base of a long-lived component of the tournament client: one shared instance per type T,
// created on first request as a new scene object named after T's full type name
// (T::FullTypeName), kept across scene loads, forgotten when the application quits. A T placed in
// a scene by hand is not taken up. Game thread only.

#include "platform/core/Engine.h"

namespace Tolvyn::Common {

template <class T>
class SingletonHolder : public engine::Component {
public:
    static T& Instance() {
        if (T* live = m_Instance.get()) return *live;
        engine::GameObject* go = engine::GameObject::Create(T::FullTypeName);
        T* t = go->AddComponent<T>();
        // Kept from the start, so a scene load before its first frame cannot drop it.
        engine::DontDestroyOnLoad(go);
        m_Instance = t;
        return *t;
    }
    /// The live instance, or null.
    static T* Existing() { return m_Instance.get(); }

    void Start() override { engine::DontDestroyOnLoad(gameObject()); }
    void OnApplicationQuit() override { m_Instance.reset(); }

protected:
    static inline engine::Ref<T> m_Instance;
};

}  // namespace Tolvyn::Common
