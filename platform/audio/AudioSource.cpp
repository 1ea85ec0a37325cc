/*
 * Keeps the playback state of a source without making sound: the controls flip flags, Update moves
 * the clock, and the two counters grow on each start so a reader can notice a replay.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"

namespace engine {

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
}
void AudioSource::setPitch(float p) {
    pitch_ = std::clamp(p, -3.0f, 3.0f);
}

void AudioSource::Play() {
    if (!clip_) return;
    time_ = 0;
    playing_ = true;
    paused_ = false;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

// playing_ stays set while paused, so UnPause carries on from the same time_.
void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float) {
    if (!clip) return;
    lastOneShot_ = std::move(clip);
    ++oneShotCount_;
}

float AudioSource::effectiveVolume() const {
    return mute ? 0.0f : volume_ * AudioListener::volume();
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_ && !playing_) Play();
}

// Clearing playing_ lets the next OnEnable start the clip again under playOnAwake.
void AudioSource::OnDisable() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::Update() {
    if (!playing_ || paused_ || AudioListener::pause()) return;
    time_ += Time::deltaTime() * std::abs(pitch_);
    const float length = clip_ ? clip_->length : 0.0f;
    if (length > 0 && time_ >= length) {
        // A loop keeps the overshoot: length 2 and time 2.3 wrap to 0.3.
        if (loop)
            time_ = std::fmod(time_, length);
        else
            Stop();
    }
}

}  // namespace engine
