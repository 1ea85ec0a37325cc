/*
 * Synthesises the game's sounds from sines and noise and registers a maker for each under its clip
 * name. A maker fills a float buffer at whatever level comes out, shapes it with envelopes or the
 * low-pass, and hands it to one shared step that normalises it to 16-bit samples. Noise comes from
 * fixed seeds, so a sound is the same on each run.
 */
#include "game/content/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/content/GameData.h"

namespace game::content {

namespace {

constexpr int kRate = 22050;
constexpr float kTau = 6.2831853f;

// A linear congruential generator: the unsigned product wraps by design, and the weak low 8 bits
// are dropped. The remaining 24 fit a float exactly and map to [-1, 1).
struct Noise {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
};

// Scales by the loudest sample, so makers need not watch their level: with peak 2 and gain 0.8, a
// sample of -1 becomes -0.4 and is stored as -12800. The peak starts at 1e-6 to avoid dividing by
// zero on silence.
engine::PcmClip fromFloats(const std::vector<float>& v, float gain) {
    engine::PcmClip c;
    c.sampleRate = kRate;
    c.samples.resize(v.size());
    float peak = 1e-6f;
    for (float x : v) peak = std::max(peak, std::fabs(x));
    for (size_t i = 0; i < v.size(); ++i)
        c.samples[i] = static_cast<int16_t>(std::clamp(v[i] / peak * gain, -1.0f, 1.0f) * 32000.0f);
    return c;
}

/// One-pole low-pass over a buffer (in place); `a` near 1 keeps only the lows.
void lowPass(std::vector<float>& v, float a) {
    float y = 0;
    for (float& x : v) x = y = y * a + x * (1 - a);
}

engine::PcmClip skid() {
    // Band-limited noise with a wavering whistle: a sliding tyre.
    std::vector<float> v(kRate * 2);
    Noise n{7};
    float lp = 0, bp = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float x = n.next();
        lp += 0.25f * (x - lp);
        bp += 0.5f * (lp - bp);
        const float whistle = std::sin(kTau * (1150.0f + 60.0f * std::sin(kTau * 3.0f * t)) * t);
        v[i] = (lp - bp) * 0.8f + whistle * 0.35f;
    }
    // Fade the ends into each other so the loop has no seam.
    const size_t f = 800;
    // The 800 tail samples blend into the head and are then cut. At i = 0 the head is purely old
    // sample 43300, which followed 43299, now the last one, so the wrap is continuous.
    for (size_t i = 0; i < f; ++i) {
        const float k = static_cast<float>(i) / f;
        v[i] = v[i] * k + v[v.size() - f + i] * (1 - k);
    }
    v.resize(v.size() - f);
    return fromFloats(v, 0.8f);
}

// The envelope falls to exp(-5.4), under half a percent, by the end at 0.6 s, so the sound stops
// without an audible cut.
engine::PcmClip impact() {
    std::vector<float> v(kRate * 6 / 10);
    Noise n{11};
    for (size_t i = 0; i < v.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        v[i] = (n.next() * 0.7f + std::sin(kTau * 70.0f * t) * 0.8f) * std::exp(-t * 9.0f);
    }
    lowPass(v, 0.6f);
    return fromFloats(v, 0.95f);
}

engine::PcmClip click() {
    std::vector<float> v(kRate * 4 / 100);
    for (size_t i = 0; i < v.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        v[i] = std::sin(kTau * 1800.0f * t) * std::exp(-t * 160.0f) +
               std::sin(kTau * 3600.0f * t) * 0.3f * std::exp(-t * 300.0f);
    }
    return fromFloats(v, 0.7f);
}

engine::PcmClip crowd() {
    std::vector<float> v(kRate * 3);
    Noise n{23};
    for (float& x : v) x = n.next();
    lowPass(v, 0.93f);
    for (size_t i = 0; i < v.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        v[i] *= 0.7f + 0.3f * std::sin(kTau * t / 3.0f);  // one swell per loop
    }
    return fromFloats(v, 0.5f);
}

engine::PcmClip music() {
    // Eight bars of four chords at 120 bpm: a bass line, stabs and a hi-hat; loops exactly.
    const float beat = 0.5f;
    const int beats = 32;
    std::vector<float> v(static_cast<size_t>(kRate * beat * beats));
    const float roots[4] = {110.0f, 87.31f, 130.81f, 98.0f};  // A, F, C, G
    Noise n{5};
    for (size_t i = 0; i < v.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // At t = 4.3 s, b is 8 and tb is 0.3, so the root is 87.31 Hz: a chord lasts eight beats
        // and the bass and stab envelopes restart on the beat. Stabs fall on odd beats.
        const int b = static_cast<int>(t / beat);
        const float tb = t - static_cast<float>(b) * beat;
        const float root = roots[(b / 8) % 4];
        const float bass = std::sin(kTau * root * 0.5f * t) * std::exp(-tb * 3.0f);
        float chord = 0;
        if (b % 2 == 1)
            for (float ratio : {1.0f, 1.26f, 1.5f})
                chord += std::sin(kTau * root * 2 * ratio * t) * std::exp(-tb * 6.0f);
        const float hat = n.next() * std::exp(-std::fmod(t, beat / 2) * 60.0f) * 0.25f;
        v[i] = bass * 0.8f + chord * 0.25f + hat;
    }
    return fromFloats(v, 0.6f);
}

}  // namespace

// Needs a positive baseHz. Both counts are whole, so the pitch shifts slightly: 40 Hz gives 551
// samples a cycle and 22040 in all. The sines make three turns and one turn per cycle, meeting
// near zero at its ends.
engine::PcmClip engineLoop(float baseHz, uint32_t seed) {
    // Firing pulses through a resonant low-pass, with a little roughness per cycle.
    const int cycles = std::max(1, static_cast<int>(std::round(baseHz)));  // one second of firing
    const int perCycle = static_cast<int>(std::round(kRate / baseHz));
    std::vector<float> v(static_cast<size_t>(cycles * perCycle));
    Noise n{seed};
    for (int c = 0; c < cycles; ++c) {
        const float rough = 1.0f + 0.15f * n.next();
        for (int k = 0; k < perCycle; ++k) {
            const float ph = static_cast<float>(k) / static_cast<float>(perCycle);
            const float pulse = std::exp(-ph * 7.0f) * rough;
            v[static_cast<size_t>(c * perCycle + k)] =
                pulse * std::sin(kTau * ph * 3.0f) + 0.35f * std::sin(kTau * ph);
        }
    }
    lowPass(v, 0.55f);
    return fromFloats(v, 0.9f);
}

void RegisterSoundBank() {
    for (const CarRecord& c : cars()) {
        // Bigger cars rumble lower; each car has its own roughness.
        const float base = 38.0f + (4.6f - c.length) * 22.0f + static_cast<float>(c.id % 5) * 2.5f;
        const auto seed = static_cast<uint32_t>(c.id * 977 + 13);
        // The values are captured by copy, so the maker does not depend on the loop's record. The
        // name uses id plus one: id 2 becomes engine_3, and with length 4.1 its base is 38 + 11 +
        // 5 = 54 Hz.
        engine::ClipSource::Register("engine_" + std::to_string(c.id + 1),
                                     [base, seed] { return engineLoop(base, seed); });
    }
    engine::ClipSource::Register("skid", skid);
    engine::ClipSource::Register("impact", impact);
    engine::ClipSource::Register("click", click);
    engine::ClipSource::Register("crowd", crowd);
    engine::ClipSource::Register("race_music", music);
}

}  // namespace game::content
