/*
 * Sets the car's sounds from its controller once per frame, after Awake has made the squeal and
 * impact sources that were not assigned beforehand. The engine loop is not made here but searched
 * for among the car's children and cached. Collisions take a separate path and play one-shots
 * straight from the physics callback.
 */
#include "game/content/CarAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collision.h"
#include "platform/vehicle/ICarController.h"

namespace game::content {

namespace {
// Leaves `loop` unset: Awake turns it on for the squeal only, since impacts are played as
// one-shots.
engine::AudioSource* loopSource(engine::GameObject* parent, const std::string& name,
                                const std::string& clip) {
    engine::GameObject* go = engine::GameObject::Create(name, parent->transform());
    auto* s = go->AddComponent<engine::AudioSource>();
    s->setClip(std::make_shared<engine::AudioClip>(clip));
    s->playOnAwake = false;
    s->spatialBlend = 1.0f;
    return s;
}
}  // namespace

void CarAudio::Awake() {
    if (!squeal.get()) {
        engine::AudioSource* s = loopSource(gameObject(), "TyreSqueal", "skid");
        s->loop = true;
        s->setVolume(0);
        squeal = s;
    }
    if (!impacts.get()) impacts = loopSource(gameObject(), "Impacts", "impact");
}

namespace {
bool isEngineLoop(const engine::AudioSource& s) {
    // rfind from position 0 can match only at the start, so this is a prefix test.
    return s.isActiveAndEnabled() && s.clipName().rfind("engine_", 0) == 0;
}
}  // namespace

engine::AudioSource* CarAudio::engineSource() const {
    // The car's model holder keeps one engine sound active at a time; the one found last stays
    // in use until it is switched off, so the search of the car's tree runs only then.
    if (engine::AudioSource* cached = engine_.get(); cached && isEngineLoop(*cached)) return cached;
    // Forgotten before the time check, so a switched-off sound is not handed out while the next
    // search is held back.
    engine_ = nullptr;
    // Without one, look again a few times a second rather than every frame.
    const double now = engine::Time::realtimeSinceStartup();
    if (now < nextSearch_) return nullptr;
    nextSearch_ = now + 0.2;
    for (engine::AudioSource* s : gameObject()->GetComponentsInChildren<engine::AudioSource>())
        if (isEngineLoop(*s)) {
            engine_ = s;
            return s;
        }
    return nullptr;
}

void CarAudio::LateUpdate() {
    const auto* car = GetComponent<engine::vehicle::ICarController>();
    if (!car) return;
    // 0 at the lowest revs, 1 at the highest; with the default pitches, halfway gives 0.65 + 1.65
    // * 0.5 = 1.475 below.
    const float revs = engine::math::InverseLerp(car->minEngineRPM, car->maxEngineRPM, car->engineRPM());
    if (engine::AudioSource* e = engineSource()) {
        e->loop = true;
        e->spatialBlend = 1.0f;
        e->setPitch(idlePitch + (limiterPitch - idlePitch) * revs);
        e->setVolume(0.35f + 0.55f * std::clamp(car->gasInput, 0.0f, 1.0f));
        // A paused source is left alone; playing it here would undo the pause on the next frame.
        if (!e->isPlaying() && !e->isPaused()) e->Play();
    }
    if (engine::AudioSource* s = squeal.get()) {
        // Sliding sideways squeals; a locked handbrake at speed squeals less.
        float target = 0;
        if (car->speed() > 15.0f) {
            if (car->driftingNow())
                target = 0.85f;
            else if (car->handbrakeInput > 0.5f)
                target = 0.5f;
        }
        // Each frame closes 15% of the gap, so the squeal fades instead of clicking: from 0
        // towards 0.85 the first step gives 0.1275.
        s->setVolume(s->volume() + (target - s->volume()) * 0.15f);
        s->setPitch(0.9f + std::min(car->speed(), 200.0f) / 500.0f);
        if (s->volume() > 0.02f && !s->isPlaying()) s->Play();
        // The fade only approaches zero, so the source is stopped once it is barely audible.
        if (s->volume() <= 0.02f && s->isPlaying()) s->Stop();
    }
    engine::GameObject* m = music.get();
    if (m != musicOf_.get()) {  // listed once per music object rather than searched every frame
        musicOf_ = m;
        musicSources_.clear();
        if (m)
            for (engine::AudioSource* s : m->GetComponents<engine::AudioSource>()) musicSources_.push_back(s);
    }
    if (m && m->activeInHierarchy())
        for (const auto& ref : musicSources_)
            if (engine::AudioSource* s = ref.get(); s && !s->isPlaying() && !s->isPaused()) {
                s->loop = true;
                s->setVolume(0.35f);
                s->Play();
            }
}

void CarAudio::OnCollisionEnter(const engine::Collision& c) {
    engine::AudioSource* s = impacts.get();
    if (!s || !s->clip()) return;
    const float hit = glm::length(c.relativeVelocity);
    if (hit < 1.5f) return;
    // Contacts below 1.5 are dropped above; up to 3 they play at the floor of 0.2, 6 gives 0.4,
    // and 15 or more is full volume.
    s->PlayOneShot(s->clip(), std::clamp(hit / 15.0f, 0.2f, 1.0f));
}

}  // namespace game::content
