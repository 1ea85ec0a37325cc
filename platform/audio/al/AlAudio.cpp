/*
 * Mirrors the engine's AudioSource components into OpenAL once per frame by polling; the
 * components know nothing of this code. Each source gets a Voice whose remembered clip and
 * counters are compared with the live ones to detect restarts and new one-shots. One-shots play on
 * extra OpenAL sources that are deleted when they finish. Decoded samples are shared through a
 * buffer cache, filled on first use and thinned out periodically. The AL calls need the context
 * that init() makes current, so nothing may touch OpenAL after shutdown().
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSource.h"
#include "platform/audio/al/AudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace engine::audio {

namespace {

// The OpenAL source belonging to one AudioSource, with the clip and counters as last seen. A
// difference from the live values is what triggers playback.
struct Voice {
    Ref<AudioSource> owner;
    ALuint source = 0;
    const AudioClip* clip = nullptr;
    // The component counts up from 0, so -1 differs from every real count and the first play is
    // taken as a restart.
    int playCount = -1;
    int oneShots = 0;
    bool seen = false;
};

// A cached clip. `missing` records a failed lookup, so the generator and files are not tried again
// every frame; such entries stay until shutdown.
struct Buffer {
    ALuint id = 0;
    float seconds = 0;
    bool missing = false;
};

class AlAudio final : public IAudioBackend {
public:
    ~AlAudio() override { shutdown(); }

    bool init() override {
        device_ = alcOpenDevice(nullptr);
        if (!device_) {
            Log::Info("no sound device: running silent");
            return false;
        }
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            Log::Info("no sound context: running silent");
            // Closes the device opened above; shutdown() copes with a null context.
            shutdown();
            return false;
        }
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        return true;
    }

    int voices() const override { return playingNow_; }

    // Order matters: OpenAL refuses to delete a buffer still attached to a source, so sources go
    // first, and both need the context to be current. The null device makes a second call, such as
    // the destructor's, do nothing.
    void shutdown() override {
        if (!device_) return;
        for (auto& [k, v] : voices_)
            if (v.source) alDeleteSources(1, &v.source);
        voices_.clear();
        for (ALuint s : oneShots_) alDeleteSources(1, &s);
        oneShots_.clear();
        for (auto& [k, b] : buffers_)
            if (b.id) alDeleteBuffers(1, &b.id);
        buffers_.clear();
        alcMakeContextCurrent(nullptr);
        if (context_) alcDestroyContext(context_);
        alcCloseDevice(device_);
        context_ = nullptr;
        device_ = nullptr;
    }

    void update() override {
        Engine* e = Engine::current();
        if (!device_ || !e) return;
        const bool paused = AudioListener::pause();
        alListenerf(AL_GAIN, AudioListener::volume());
        placeListener();

        // Mark and sweep: mirror() sets `seen` again for each source found, and the voices left
        // unmarked are deleted below.
        for (auto& [k, v] : voices_) v.seen = false;
        for (AudioSource* src : e->FindObjectsOfType<AudioSource>()) mirror(*src, paused);
        // Sources that are gone or inactive fall silent.
        for (auto it = voices_.begin(); it != voices_.end();) {
            if (!it->second.seen || !it->second.owner.get()) {
                alSourceStop(it->second.source);
                alDeleteSources(1, &it->second.source);
                it = voices_.erase(it);
            } else {
                ++it;
            }
        }
        // Finished one-shots give their sources back.
        playingNow_ = 0;
        for (auto it = oneShots_.begin(); it != oneShots_.end();) {
            ALint state = 0;
            alGetSourcei(*it, AL_SOURCE_STATE, &state);
            // Only finished sources are deleted. One paused with the game reports AL_PAUSED and
            // therefore survives until it can resume.
            if (state == AL_STOPPED || state == AL_INITIAL) {
                alDeleteSources(1, &*it);
                it = oneShots_.erase(it);
            } else {
                if (paused && state == AL_PLAYING) alSourcePause(*it);
                if (!paused && state == AL_PAUSED) alSourcePlay(*it);
                ++playingNow_;
                ++it;
            }
        }
        for (auto& [k, v] : voices_) {
            ALint state = 0;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) ++playingNow_;
        }
        // At 60 frames per second this is every 10 seconds.
        if (++frame_ % 600 == 0) dropUnusedBuffers();
    }

private:
    // Prefers an enabled listener, then the main camera, then the first camera in the list. With
    // none of them the previous placement stays in force.
    void placeListener() {
        const Transform* t = nullptr;
        if (auto* l = FindObjectOfType<AudioListener>(); l && l->isActiveAndEnabled()) t = l->transform();
        if (!t)
            if (Camera* c = Camera::main()) t = c->transform();
        if (!t) {
            const auto cams = Camera::allCameras();
            if (!cams.empty()) t = cams.front()->transform();
        }
        if (!t) return;
        const Vector3 p = t->position(), f = t->forward(), u = t->up();
        // The world is left-handed (+Z forward); OpenAL is right-handed: mirror Z.
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        // OpenAL expects the forward vector followed by the up vector.
        const float orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListenerfv(AL_ORIENTATION, orient);
    }

    // Returns the cached buffer, loading it on first use, or null when the clip has no samples.
    // The pointer stays valid while other clips are added, because unordered_map does not move its
    // elements.
    Buffer* buffer(const AudioClip& clip) {
        // The separator keeps name "ab" with path "c" apart from name "a" with path "bc".
        Buffer& b = buffers_[clip.name + '\x1f' + clip.path];
        if (b.id || b.missing) return b.missing ? nullptr : &b;
        auto pcm = ClipSource::Samples(clip.name, clip.path);
        if (!pcm) {
            b.missing = true;
            return nullptr;
        }
        alGenBuffers(1, &b.id);
        alBufferData(b.id, AL_FORMAT_MONO16, pcm->samples.data(),
                     static_cast<ALsizei>(pcm->samples.size() * sizeof(int16_t)), pcm->sampleRate);
        b.seconds = pcm->seconds();
        return &b;
    }

    void setSpatial(ALuint s, const AudioSource& src) {
        // The blend acts as a switch here. Under the clamped inverse model with the default
        // rolloff, gain is full up to 4 units, 4 / 8 = 0.5 at 8 units, and stops falling at 300.
        if (src.spatialBlend > 0.5f) {
            const Vector3 p = src.transform()->position();
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(s, AL_POSITION, p.x, p.y, -p.z);
            alSourcef(s, AL_REFERENCE_DISTANCE, 4.0f);
            alSourcef(s, AL_MAX_DISTANCE, 300.0f);
        } else {
            // A relative position of zero puts the sound on the listener, so distance and
            // direction have no effect.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
        }
    }

    // Brings one source's voice in line with the component: first its settings, then new
    // one-shots, then the main clip.
    void mirror(AudioSource& src, bool paused) {
        const bool active = src.isActiveAndEnabled();
        Voice& v = voices_[&src];
        if (v.owner.get() != &src) {
            // A new source (or a new one at the address of a destroyed one).
            if (v.source) alDeleteSources(1, &v.source);
            v = Voice{};
            v.owner = &src;
            alGenSources(1, &v.source);
            // One-shots counted before the voice existed are treated as already heard.
            v.oneShots = src.oneShotCount();
        }
        v.seen = true;
        // The listener's volume is left out because AL_GAIN on the listener already applies it;
        // effectiveVolume() would count it twice.
        const float gain = src.mute ? 0.0f : src.volume();
        alSourcef(v.source, AL_GAIN, gain);
        // OpenAL needs a positive pitch, so -1 plays forwards at 1 and 0 becomes 0.05.
        alSourcef(v.source, AL_PITCH, std::clamp(std::abs(src.pitch()), 0.05f, 3.0f));
        alSourcei(v.source, AL_LOOPING, src.loop ? AL_TRUE : AL_FALSE);
        setSpatial(v.source, src);

        // New one-shots play on their own sources.
        if (active && src.oneShotCount() != v.oneShots && src.lastOneShot()) {
            if (Buffer* b = buffer(*src.lastOneShot())) {
                ALuint s = 0;
                alGenSources(1, &s);
                alSourcei(s, AL_BUFFER, static_cast<ALint>(b->id));
                alSourcef(s, AL_GAIN, gain);
                setSpatial(s, src);
                alSourcePlay(s);
                oneShots_.push_back(s);
            }
        }
        // Updated even for an inactive source, so one-shots requested meanwhile do not sound late
        // when it is enabled.
        v.oneShots = src.oneShotCount();

        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        const AudioClip* clip = src.clip().get();
        const bool wants = active && src.isPlaying() && clip;
        // A paused component keeps its OpenAL position for resuming, whereas a stopped or disabled
        // one is stopped outright.
        if (!wants) {
            if (src.isPaused() && state == AL_PLAYING)
                alSourcePause(v.source);
            else if (!src.isPaused() && (state == AL_PLAYING || state == AL_PAUSED))
                alSourceStop(v.source);
            return;
        }
        Buffer* b = buffer(*clip);
        if (!b) return;
        // The engine's playback clock follows the clip's real length.
        if (b->seconds > 0 && src.clip()->length != b->seconds) src.clip()->length = b->seconds;
        // The play count catches Play() being called again on the same clip, which the clip
        // pointer alone would not show.
        const bool restart = v.clip != clip || v.playCount != src.playCount();
        if (restart) {
            // The buffer of a playing or paused source cannot be replaced, so the source is
            // stopped first.
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, static_cast<ALint>(b->id));
            // An offset beyond the end is an OpenAL error; a 2 second clip therefore starts at
            // 1.99 at the latest.
            alSourcef(v.source, AL_SEC_OFFSET, std::min(src.time(), std::max(0.0f, b->seconds - 0.01f)));
            v.clip = clip;
            v.playCount = src.playCount();
            // The state was read before the stop above and would be stale.
            state = AL_INITIAL;
        }
        if (paused) {
            if (state == AL_PLAYING) alSourcePause(v.source);
        } else if (state != AL_PLAYING && (restart || state == AL_PAUSED || src.loop)) {
            alSourcePlay(v.source);
        }
    }

    // Buffers bound to stopped voices count as used too, since OpenAL will not delete an attached
    // buffer. A dropped clip is simply loaded again by buffer() when next needed.
    void dropUnusedBuffers() {
        // Buffers bound to no source and not played for a while can go (scene changes).
        std::vector<ALuint> inUse;
        for (auto& [k, v] : voices_) {
            ALint id = 0;
            alGetSourcei(v.source, AL_BUFFER, &id);
            inUse.push_back(static_cast<ALuint>(id));
        }
        for (ALuint s : oneShots_) {
            ALint id = 0;
            alGetSourcei(s, AL_BUFFER, &id);
            inUse.push_back(static_cast<ALuint>(id));
        }
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.id && std::find(inUse.begin(), inUse.end(), it->second.id) == inUse.end()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    // Keyed by address, which can be reused after a source is destroyed; Voice::owner tells the
    // two apart.
    std::unordered_map<const AudioSource*, Voice> voices_;
    std::vector<ALuint> oneShots_;
    std::unordered_map<std::string, Buffer> buffers_;
    long frame_ = 0;
    int playingNow_ = 0;
};

}  // namespace

// The backend comes back without a device: init() must succeed before update() does anything.
std::unique_ptr<IAudioBackend> CreateAlAudio() {
    return std::make_unique<AlAudio>();
}

}  // namespace engine::audio
