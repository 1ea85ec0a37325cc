/*
 * Moves and ages particles in steps of game time and emits new ones at a steady rate. Play, Pause
 * and Stop only change flags and counters, apart from Stop's optional clearing; Update then passes
 * scaled time to advance(), which does the work, and Simulate calls it directly. Steady emission
 * and bursts both go through emitOne(), which enforces the particle limit.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldGravity.h"

namespace engine {

void ParticleSystem::Awake() {
    if (main_.playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (playing_ && !paused_) advance(Time::deltaTime() * main_.simulationSpeed);
}

void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        playing_ = true;
        return;
    }
    // A stopped system whose last particles still fly has playing_ set but not emitting_, so Play
    // restarts its clock and keeps those particles.
    if (playing_ && emitting_) return;
    time_ = 0;
    emitAccumulator_ = 0;
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Pause() {
    if (!playing_ && !paused_ && particles_.empty()) return;
    paused_ = true;
    playing_ = false;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    emitting_ = false;
    paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
    // Still playing while particles remain, so that Update goes on ageing them; advance() clears
    // the flag after the last one.
    playing_ = !particles_.empty();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) emitOne();
}

void ParticleSystem::Simulate(float t) {
    if (t > 0) advance(t);
}

void ParticleSystem::emitOne() {
    if (static_cast<int>(particles_.size()) >= main_.maxParticles) return;
    Particle p;
    if (main_.simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = transform()->position();
        p.velocity = transform()->forward() * main_.startSpeed;
    } else {
        p.position = Vector3(0);
        p.velocity = Vector3(0, 0, 1) * main_.startSpeed;
    }
    p.startColor = main_.startColor;
    p.startSize = main_.startSize;
    p.startLifetime = main_.startLifetime;
    p.remainingLifetime = main_.startLifetime;
    if (p.remainingLifetime > 0) particles_.push_back(p);
}

void ParticleSystem::advance(float dt) {
    // Written as a negation so that NaN is turned away too, not just zero and negative steps.
    if (!(dt > 0)) return;
    Vector3 g = WorldGravity::get();
    if (main_.simulationSpace == ParticleSystemSimulationSpace::Local)
        g = transform()->InverseTransformDirection(g);
    const Vector3 pull = g * main_.gravityModifier * dt;
    for (Particle& p : particles_) {
        p.velocity += pull;
        p.position += p.velocity * dt;
        p.remainingLifetime -= dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
    if (emitting_ && emission_.enabled && emission_.rateOverTime > 0) {
        emitAccumulator_ += emission_.rateOverTime * dt;
        // The accumulator carries fractions between steps: 10 per second at 0.016 s adds 0.16, so
        // a particle appears on the seventh step.
        while (emitAccumulator_ >= 1.0f) {
            emitOne();
            emitAccumulator_ -= 1.0f;
        }
    }
    time_ += dt;
    if (main_.duration > 0 && time_ >= main_.duration) {
        // A looping system keeps the overshoot, so 5.02 s of a 5 s cycle continues at 0.02 s;
        // otherwise emission ends and the existing particles live on.
        if (main_.loop)
            time_ = std::fmod(time_, main_.duration);
        else
            emitting_ = false;
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    return GetParticles(out.data(), static_cast<int>(out.size()));
}

int ParticleSystem::GetParticles(Particle* out, int size) const {
    if (!out || size <= 0) return 0;
    const int n = std::min(size, particleCount());
    std::copy_n(particles_.begin(), n, out);
    return n;
}

void ParticleSystem::SetParticles(const std::vector<Particle>& in, int size) {
    SetParticles(in.data(), std::min(size, static_cast<int>(in.size())));
}

void ParticleSystem::SetParticles(const Particle* in, int size) {
    particles_.clear();
    if (!in) return;
    const int n = std::min(size, main_.maxParticles);
    for (int i = 0; i < n; ++i)
        if (in[i].remainingLifetime > 0) particles_.push_back(in[i]);
}

}  // namespace engine
