/*
 * Collects the lights that count right now by walking the current engine's component list, and
 * gives an empty list without an engine.
 */
#include "platform/render/Light.h"

#include "platform/core/Engine.h"

namespace engine {

std::vector<Light*> Light::activeLights() {
    std::vector<Light*> out;
    Engine* e = Engine::current();
    if (!e) return out;
    for (Component* c : e->components()) {
        if (!c || !c->isActiveAndEnabled() || c->destroyPending()) continue;
        if (auto* l = dynamic_cast<Light*>(c)) out.push_back(l);
    }
    return out;
}

}  // namespace engine
