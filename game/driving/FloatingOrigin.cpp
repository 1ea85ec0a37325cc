/*
 * Recentres the world on this object during a physics step. The object's horizontal offset is
 * negated once, and that one shift goes to root transforms first and to world-space particles
 * after, so distances between them stay the same. Nothing runs while the object is within the
 * threshold, including the rigid-body pass at the end.
 */
#include "game/driving/FloatingOrigin.h"

#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void FloatingOrigin::FixedUpdate() {
    const engine::Vector3 p = transform()->position();
    if (glm::length(engine::Vector2(p.x, p.z)) <= threshold) return;
    // A car at (120, 5, -40) is about 126 from the origin, so the shift is (-120, 0, 40). Heights
    // are left alone.
    const engine::Vector3 shift(-p.x, 0.0f, -p.z);
    engine::Engine* eng = engine::Engine::current();

    // 1. Every root object of the scene (objects kept across loads stay where they are).
    std::vector<engine::Transform*> roots;
    for (const auto& go : eng->objects()) {
        if (!go || go->destroyPending()) continue;
        engine::Transform* t = go->transform();
        // Children follow their parent, so shifting them as well would move them twice.
        if (t->parent() || go->sceneHandle() == -1) continue;
        roots.push_back(t);
    }
    for (engine::Transform* t : roots) t->setPosition(t->position() + shift);

    // 2. Particles simulated in world space.
    for (engine::ParticleSystem* ps : eng->FindObjectsOfType<engine::ParticleSystem>(true)) {
        const int limit = ps->main().maxParticles;
        if (ps->main().simulationSpace != engine::ParticleSystemSimulationSpace::World || limit <= 0)
            continue;
        const bool wasPlaying = ps->isPlaying();
        if (!ps->isPaused()) ps->Pause();
        if (parts.size() < static_cast<size_t>(limit))
            parts.assign(static_cast<size_t>(limit), engine::Particle{});
        const int n = ps->GetParticles(parts.data(), limit);
        for (int i = 0; i < n; ++i) parts[static_cast<size_t>(i)].position += shift;
        ps->SetParticles(parts.data(), n);
        if (wasPlaying) ps->Play();
    }

    // 3. Far bodies never sleep.
    if (physicsThreshold > 0.0f) {
        const float limit2 = physicsThreshold * physicsThreshold;
        for (engine::Rigidbody* rb : eng->FindObjectsOfType<engine::Rigidbody>(true)) {
            // Read after the shift, so the distance is taken from the recentred origin, with
            // height included.
            const engine::Vector3 bp = rb->transform()->position();
            rb->setSleepThreshold(glm::dot(bp, bp) > limit2 ? std::numeric_limits<float>::max()
                                                            : defaultSleepThreshold);
        }
    }
}

}  // namespace game
