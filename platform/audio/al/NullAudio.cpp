/*
 * Implements the audio backend without sound: init succeeds, update and shutdown do nothing, and
 * the voice count stays zero.
 */
#include "platform/audio/al/AudioBackend.h"

namespace engine::audio {

namespace {
class NullAudio final : public IAudioBackend {
public:
    bool init() override { return true; }
    void update() override {}
    void shutdown() override {}
    int voices() const override { return 0; }
};
}  // namespace

std::unique_ptr<IAudioBackend> CreateNullAudio() {
    return std::make_unique<NullAudio>();
}

}  // namespace engine::audio
