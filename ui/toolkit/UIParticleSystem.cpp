/*
 * Runs a particle effect out of interface images that are pooled and reused. Awake picks the
 * picture, fills the pool and may start play; from then on one emission coroutine turns elapsed
 * time into launches, and each launch runs its own flight coroutine. The two sides share the pool,
 * where an object's active flag marks it as in flight. Settings are read afresh during flight, so
 * changing them also affects particles already launched.
 */
#include "ui/toolkit/UIParticleSystem.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace Tolvyn::UI {

using engine::Image;
using engine::Time;
using engine::Vector3;

namespace {
std::shared_ptr<engine::Sprite>& sharedParticle() {
    static std::shared_ptr<engine::Sprite> picture;
    return picture;
}
}  // namespace

void UIParticleSystem::SetSharedParticle(std::shared_ptr<engine::Sprite> picture) {
    sharedParticle() = std::move(picture);
}
const std::shared_ptr<engine::Sprite>& UIParticleSystem::SharedParticle() {
    return sharedParticle();
}

void UIParticleSystem::Awake() {
    // Must come before buildPool, which hands Particle to every image as it creates them.
    if (SharedParticle()) Particle = SharedParticle();
    if (ParticlePool.empty()) buildPool();
    if (PlayOnAwake) Play();
}

void UIParticleSystem::OnEnable() {
    // Changes made to these three at run time last only until the next enabling.
    Speed = inspectorSpeed;
    Gravity = inspectorGravity;
    Lifetime = InspectorLifeTime;
}

void UIParticleSystem::OnDisable() {
    // The emission and every flight end; the particles are hidden, ready for the next Play.
    Stop();
    // Stop only lowers a flag, so flights must be ended here; a flight cut short never reaches its
    // own hiding step, hence the loop below.
    StopAllCoroutines();
    for (auto& p : ParticlePool)
        if (Image* img = p.get()) img->gameObject()->SetActive(false);
}

void UIParticleSystem::buildPool() {
    // With the defaults, 5 x 10 x 1.1 + 1 gives 56 images for about 50 in flight at once.
    const int count = static_cast<int>(Lifetime * EmissionsPerSecond * 1.1f + 1);
    engine::RectTransform* parent = engine::UI::RectOf(gameObject());
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = engine::UI::CreateObject("Particle", parent);
        go->transform()->setLocalRotation(engine::Quaternion(1, 0, 0, 0));
        go->transform()->setLocalPosition({0, 0, 0});
        Image* img = go->AddComponent<Image>();
        img->setSprite(Particle);
        // Decoration: particles never take a tap meant for what lies under them.
        img->setRaycastTarget(false);
        go->SetActive(false);
        ParticlePool.emplace_back(img);
    }
}

void UIParticleSystem::Play() {
    IsPlaying = true;
    // One emission at a time: playing again starts over.
    StopCoroutine(emission_);
    Playtime = 0;
    emissionTimer_ = 0;
    emission_ = StartCoroutine(emit());
}

void UIParticleSystem::Stop() {
    // Particles already in flight finish their lifetime.
    IsPlaying = false;
}

engine::Routine UIParticleSystem::emit() {
    while (IsPlaying && (Playtime < Duration || Looping)) {
        co_await engine::EndOfFrame{};
        // Stop may have been called during the wait.
        if (!IsPlaying) break;
        const float dt = Time::deltaTime();
        Playtime += dt;
        emissionTimer_ += dt;
        const int size = static_cast<int>(ParticlePool.size());
        if (EmissionsPerSecond <= 0 || size == 0) continue;
        const float interval = 1.0f / EmissionsPerSecond;
        // A long frame launches several: at an interval of 0.1, a timer of 0.35 gives three
        // launches and carries 0.05 over.
        while (emissionTimer_ > interval) {
            emissionTimer_ -= interval;
            ParticlePoolPointer = (ParticlePoolPointer + 1) % size;
            Image* p = ParticlePool[static_cast<size_t>(size - 1 - ParticlePoolPointer)].get();
            // A busy entry is skipped and its launch is lost, since the timer has already been
            // charged.
            if (p && !p->gameObject()->activeSelf()) StartCoroutine(fly(p));
        }
    }
    IsPlaying = false;
}

engine::Routine UIParticleSystem::fly(engine::Ref<Image> particle) {
    engine::GameObject* go = particle->gameObject();
    go->SetActive(true);
    engine::Transform* t = go->transform();
    t->setLocalPosition({0, 0, 0});
    const float angle = engine::Random::Range(-EmissionAngle / 2, EmissionAngle / 2);
    const Vector3 turned = engine::math::Euler({0, 0, angle}) * Vector3(EmissionDirection, 0);
    // A zero EmissionDirection would divide by zero; such a particle moves by gravity and force
    // alone.
    const float length = glm::length(turned);
    const Vector3 direction = length > 0.00001f ? turned / length : Vector3(0, 0, 0);
    float age = 0;
    while (age < Lifetime) {
        // The image may be destroyed between frames, so the reference is tested before each use.
        if (!particle) co_return;
        const float dt = Time::deltaTime();
        age += dt;
        // The last step can pass 1: age 5.01 of 5 gives 1.002.
        const float k = Lifetime > 0 ? age / Lifetime : 1.0f;
        Vector3 velocity =
            Vector3(0, 1, 0) * Gravity * age + direction * SpeedOverLifetime.Evaluate(k) * Speed;
        if (AddForceTowards && age >= timeToApply) velocity += forceDirection * Force;
        t->setLocalPosition(t->localPosition() + velocity * dt);
        const float s = SizeOverLifetime.Evaluate(k) * Size;
        t->setLocalScale({s, s, s});
        t->setLocalRotation(engine::math::Euler({0, 0, Rotation * age}));
        particle->setColor(ColorOverLifetime.Evaluate(k));
        co_await engine::NextFrame{};
    }
    if (particle) go->SetActive(false);
}

}  // namespace Tolvyn::UI
