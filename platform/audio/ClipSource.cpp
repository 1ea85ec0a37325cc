/*
 * Turns a clip name into mono 16-bit samples. Samples() asks the generator stored under the name
 * first and otherwise tries a list of candidate files, each read by ReadSoundFile, which picks the
 * decoder from the file's first bytes. The generators and the sound folder live in one
 * process-wide state that has no lock. Failure is reported as an empty optional, never as an empty
 * clip from a generator.
 */
#include "platform/audio/ClipSource.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace engine {

namespace {
struct ClipState {
    std::unordered_map<std::string, ClipSource::Generator> generators;
#ifdef RALLY_ASSETS_DIR_DEFAULT
    std::string soundDir = std::string(RALLY_ASSETS_DIR_DEFAULT) + "/audio";
#else
    std::string soundDir = "assets/audio";
#endif
};
ClipState& st() {
    static ClipState s;
    return s;
}

// Built byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of p.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Walks the RIFF chunks from offset 12, remembering the format until the data chunk arrives. A
// data chunk that comes before any "fmt " chunk finds format 0 and is refused.
std::optional<PcmClip> readWav(const std::vector<unsigned char>& d) {
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    int channels = 0, rate = 0, bits = 0, format = 0;
    for (size_t pos = 12; pos + 8 <= d.size();) {
        uint32_t len = le32(&d[pos + 4]);
        const size_t body = pos + 8;
        // A writer still recording leaves the data size open: take what is there.
        if (std::memcmp(&d[pos], "data", 4) == 0 && (len == 0 || body + len > d.size()))
            len = static_cast<uint32_t>(d.size() - body);
        // Only chunks other than "data" can still overrun here, since an overlong data length was
        // cut above.
        if (body + len > d.size()) break;
        if (std::memcmp(&d[pos], "fmt ", 4) == 0 && len >= 16) {
            format = le16(&d[body]);
            // The sub-format's first two bytes sit at offset 24, hence the minimum length of 26.
            if (format == 0xFFFE && len >= 26) format = le16(&d[body + 24]);  // extensible: the sub-format
            channels = le16(&d[body + 2]);
            rate = static_cast<int>(le32(&d[body + 4]));
            bits = le16(&d[body + 14]);
        } else if (std::memcmp(&d[pos], "data", 4) == 0) {
            const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
            if (channels <= 0 || rate <= 0 || (!pcm16 && !float32)) return std::nullopt;
            PcmClip c;
            c.sampleRate = rate;
            const size_t bytes = static_cast<size_t>(bits / 8);
            // Integer division drops a partial last frame: 10 bytes of 16-bit stereo give 10 / 4 =
            // 2 frames, so the loop never reads past the chunk.
            const size_t frames = len / (bytes * static_cast<size_t>(channels));
            c.samples.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int ch = 0; ch < channels; ++ch) {
                    const unsigned char* p =
                        &d[body + (f * static_cast<size_t>(channels) + static_cast<size_t>(ch)) * bytes];
                    if (pcm16) {
                        sum += static_cast<float>(static_cast<int16_t>(le16(p)));
                    } else {
                        const uint32_t u = le32(p);
                        float x = 0;
                        std::memcpy(&x, &u, 4);
                        sum += x * 32767.0f;
                    }
                }
                // Float samples may exceed full scale; clamping comes before the cast because
                // converting an out-of-range float to int16_t is undefined.
                c.samples[f] = static_cast<int16_t>(
                    std::max(-32768.0f, std::min(32767.0f, sum / static_cast<float>(channels))));
            }
            return c;
        }
        // RIFF chunks are padded to an even size: a length of 5 moves on by 6 bytes.
        pos = body + len + (len & 1);
    }
    return std::nullopt;
}
}  // namespace

void ClipSource::Register(const std::string& name, Generator generator) {
    st().generators[name] = std::move(generator);
}

bool ClipSource::Has(const std::string& name) {
    return st().generators.count(name) != 0;
}

// A callable generator has the last word: if it yields no samples or no rate, the files are not
// tried. An entry holding an empty function is passed over and the files are searched.
std::optional<PcmClip> ClipSource::Samples(const std::string& name, const std::string& path) {
    if (auto it = st().generators.find(name); it != st().generators.end() && it->second) {
        PcmClip c = it->second();
        if (c.sampleRate > 0 && !c.samples.empty()) return c;
        return std::nullopt;
    }
    const std::filesystem::path dir(st().soundDir);
    for (const std::filesystem::path& p :
         {std::filesystem::path(path), dir / path, dir / (name + ".ogg"), dir / (name + ".wav")}) {
        // An empty path makes the first candidate empty; the second then names the folder itself,
        // which the regular-file test rejects.
        if (p.empty() || name.empty()) continue;
        // The error_code overload keeps an unreadable location from throwing, so the search moves
        // on to the next candidate.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec))
            if (auto c = ReadSoundFile(p.string())) return c;
    }
    return std::nullopt;
}

void ClipSource::SetSoundDir(std::string dir) {
    st().soundDir = std::move(dir);
}

void ClipSource::Clear() {
    st().generators.clear();
}

std::optional<PcmClip> ReadSoundFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0) {
        int channels = 0, rate = 0;
        short* out = nullptr;
        // The frame count is per channel while the samples are interleaved: in stereo, frame 3 is
        // out[6] and out[7].
        const int frames =
            stb_vorbis_decode_memory(data.data(), static_cast<int>(data.size()), &channels, &rate, &out);
        if (frames <= 0 || !out || channels <= 0) {
            // The decoder allocates the output with malloc, so both exits release it with free,
            // which accepts null.
            std::free(out);
            return std::nullopt;
        }
        PcmClip c;
        c.sampleRate = rate;
        c.samples.resize(static_cast<size_t>(frames));
        for (int f = 0; f < frames; ++f) {
            int sum = 0;
            for (int ch = 0; ch < channels; ++ch) sum += out[f * channels + ch];
            c.samples[static_cast<size_t>(f)] = static_cast<int16_t>(sum / channels);
        }
        std::free(out);
        return c;
    }
    return readWav(data);
}

}  // namespace engine
