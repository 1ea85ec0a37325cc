/*
 * Keeps the global volume and pause flag as a service of the current engine; the static accessors
 * all go through state(), which falls back to one process-wide set of values when no engine
 * exists.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

namespace {
struct ListenerState {
    float volume = 1.0f;
    bool paused = false;
};
ListenerState& state() {
    static ListenerState detached;  // no engine: plain values
    Engine* e = Engine::current();
    return e ? e->service<ListenerState>() : detached;
}
}  // namespace

float AudioListener::volume() {
    return state().volume;
}
void AudioListener::setVolume(float v) {
    state().volume = std::clamp(v, 0.0f, 1.0f);
}
bool AudioListener::pause() {
    return state().paused;
}
void AudioListener::setPause(bool on) {
    state().paused = on;
}

}  // namespace engine
