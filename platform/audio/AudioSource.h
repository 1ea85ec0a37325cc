#pragma once
// Plays a clip. Playback time advances in Update by the frame's game time × pitch (it stands
// still while the listener is paused or the source is paused); a clip that is not looped stops
// at its end. With playOnAwake the clip starts when the source is enabled. The sound itself is
// produced by the audio backend of the window build; the state is the same headless.

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void setClip(std::shared_ptr<AudioClip> c) { clip_ = std::move(c); }
    /// Name of the clip ("" when none).
    std::string clipName() const { return clip_ ? clip_->name : std::string(); }

    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void setPitch(float p);  // clamped to -3..3
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    /// 0: plain stereo, 1: fully positioned in the world.
    float spatialBlend = 0.0f;

    /// Starts the clip from its beginning (does nothing without a clip).
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    /// Plays `clip` once on top of whatever plays (recorded in lastOneShot / oneShotCount).
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    /// Playback position in seconds.
    float time() const { return time_; }
    void setTime(float t) { time_ = t < 0 ? 0 : t; }
    /// Loudness heard: volume × the listener's volume, 0 when muted.
    float effectiveVolume() const;

    const std::shared_ptr<AudioClip>& lastOneShot() const { return lastOneShot_; }
    int oneShotCount() const { return oneShotCount_; }
    /// How many times Play started the clip.
    int playCount() const { return playCount_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<AudioClip> lastOneShot_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float time_ = 0.0f;
    bool playing_ = false;
    bool paused_ = false;
    int oneShotCount_ = 0;
    int playCount_ = 0;
};

}  // namespace engine
