#pragma once
// Where the samples of a clip come from. A clip is known by name; the sound backend asks this
// registry for its samples once:
//  1. a generator registered under the name (sounds made by code: engines, tyres, clicks, music);
//  2. otherwise a file: the clip's `path`, or "<name>.ogg" / "<name>.wav" under the sound folder
//     (Ogg Vorbis through stb_vorbis, or 16-bit PCM WAV).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Mono 16-bit samples.
struct PcmClip {
    int sampleRate = 22050;
    std::vector<int16_t> samples;
    float seconds() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
    }
};

class ClipSource {
public:
    using Generator = std::function<PcmClip()>;
    static void Register(const std::string& name, Generator generator);
    static bool Has(const std::string& name);
    static std::optional<PcmClip> Samples(const std::string& name, const std::string& path = {});
    /// Folder of the sound files (default: the build's assets/audio folder).
    static void SetSoundDir(std::string dir);
    static void Clear();
};

/// Reads an Ogg Vorbis or 16-bit PCM WAV file, mixed down to mono.
std::optional<PcmClip> ReadSoundFile(const std::string& path);

}  // namespace engine
