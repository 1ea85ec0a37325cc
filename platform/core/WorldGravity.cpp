/*
 * Stores gravity as a service of the current engine, so the value belongs to that engine. Without
 * an engine set() does nothing and reads give defaults.
 */
#include "platform/core/WorldGravity.h"

#include "platform/core/Engine.h"

namespace engine {

namespace {
struct GravitySetting {
    Vector3 value = WorldGravity::standard();
    uint64_t version = 0;
};
}  // namespace

Vector3 WorldGravity::get() {
    Engine* e = Engine::current();
    if (!e) return standard();
    const GravitySetting* g = e->findService<GravitySetting>();
    return g ? g->value : standard();
}

void WorldGravity::set(const Vector3& g) {
    Engine* e = Engine::current();
    if (!e) return;
    GravitySetting& s = e->service<GravitySetting>();
    s.value = g;
    // Counts repeated equal values too; version 0 means nothing was set.
    ++s.version;
}

uint64_t WorldGravity::version() {
    Engine* e = Engine::current();
    const GravitySetting* g = e ? e->findService<GravitySetting>() : nullptr;
    return g ? g->version : 0;
}

}  // namespace engine
