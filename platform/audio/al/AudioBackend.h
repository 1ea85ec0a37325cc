#pragma once
// The sound backend: plays the engine's audio sources through OpenAL Soft, with 3D positions
// for sources whose spatialBlend is above one half and the listener at the AudioListener (or,
// without one, the main camera).
//
// Contract (game thread): init() opens the default device; false (one log line) when there is
// none, and the caller runs silent with the null backend. update() runs once per frame after
// Engine::Frame: it mirrors every source's state (playing, paused, clip, volume × mute, pitch,
// loop, position) and every PlayOneShot into OpenAL, sets the listener's gain from
// AudioListener::volume() and pauses everything while AudioListener::pause() is set. Samples
// come from ClipSource; a clip whose samples are found gets its real length.

#include <memory>

namespace engine::audio {

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual bool init() = 0;
    virtual void update() = 0;
    virtual void shutdown() = 0;
    /// Sources currently sounding (0 for the null backend).
    virtual int voices() const = 0;
};

std::unique_ptr<IAudioBackend> CreateAlAudio();
std::unique_ptr<IAudioBackend> CreateNullAudio();

}  // namespace engine::audio
