#pragma once
// Finds the component that handles a pointer event for a hit object: the nearest active and
// enabled component implementing the handler interface I, on the object or its ancestors.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace engine {

template <class I>
Component* FindPointerHandler(const GameObject* go) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (dynamic_cast<I*>(c.get())) return c.get();
        }
    }
    return nullptr;
}

}  // namespace engine
