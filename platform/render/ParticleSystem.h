#pragma once
// A simple particle system simulated on the game thread in Update while it plays: particles are
// emitted at `emission().rateOverTime` per second of game time (plus bursts from Emit) at the
// transform's position, moving along its forward axis at `startSpeed`; they fall with
// the world's gravity (WorldGravity) × `gravityModifier`, move by their velocity and die when their lifetime
// runs out. Positions are in world space when `simulationSpace` is World, otherwise in the transform's local
// space. At most `maxParticles` live at once. The window renderer draws them.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct Particle {
    Vector3 position{0};
    Vector3 velocity{0};
    Color startColor = Color::white();
    float startSize = 1.0f;
    float startLifetime = 5.0f;
    float remainingLifetime = 5.0f;
    float rotation = 0.0f;  // degrees
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        bool playOnAwake = true;
        float startLifetime = 5.0f;
        float startSpeed = 5.0f;
        float startSize = 1.0f;
        Color startColor = Color::white();
        float gravityModifier = 0.0f;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1.0f;
        int maxParticles = 1000;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;  // particles per second
    };

    MainModule& main() { return main_; }
    const MainModule& main() const { return main_; }
    EmissionModule& emission() { return emission_; }
    const EmissionModule& emission() const { return emission_; }

    /// Starts or resumes emission and simulation.
    void Play();
    /// Freezes the particles where they are (no emission, no motion) until Play.
    void Pause();
    /// Stops emitting; with StopEmittingAndClear the particles are removed as well.
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    /// Removes every particle (the playing state stays).
    void Clear();
    /// Emits `count` particles at once (also when not playing), within the limit.
    void Emit(int count);
    /// Advances the system by `t` seconds as if it had been playing.
    void Simulate(float t);

    /// Playing: started and neither paused nor stopped (a stopped system still counts as
    /// playing until its last particle has died).
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return emitting_; }
    /// Seconds since the system started playing (within the current loop).
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    /// Copies up to out.size() live particles into `out` and returns how many were copied.
    int GetParticles(std::vector<Particle>& out) const;
    int GetParticles(Particle* out, int size) const;
    /// Replaces the live particles by the first `size` of `in` (within the limit); particles
    /// whose remaining lifetime is not positive are dropped.
    void SetParticles(const std::vector<Particle>& in, int size);
    void SetParticles(const Particle* in, int size);

    void Awake() override;
    void Update() override;

private:
    void advance(float dt);
    void emitOne();
    MainModule main_;
    EmissionModule emission_;
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
};

}  // namespace engine
