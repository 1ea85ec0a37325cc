#pragma once
// Where the pixels of a texture come from. A texture (or a sprite's texture) is known by name;
// the renderer asks this registry for its pixels once and keeps them on the GPU:
//  1. a generator registered under the name (art made by code: icons, dirt, sky, kerbs);
//  2. otherwise a PNG file: the texture's `path`, or "<name>.png", under the asset folder.
// No GL here: generators are plain functions returning RGBA pixels.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// RGBA, 8 bits per channel, row 0 at the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint8_t* at(int x, int y) {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
    const uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
};

class TextureSource {
public:
    using Generator = std::function<PixelImage()>;
    /// Registers (or replaces) the generator of a texture name.
    static void Register(const std::string& name, Generator generator);
    static bool Has(const std::string& name);
    /// The pixels of a texture, or nothing when neither a generator nor a readable file exists.
    static std::optional<PixelImage> Pixels(const std::string& name, const std::string& path = {});
    /// Folder of the texture files (default: the build's assets folder).
    static void SetAssetDir(std::string dir);
    /// Forgets every generator.
    static void Clear();
};

/// Writes RGBA pixels (row 0 at the top) as a PNG file; false when the file cannot be written.
bool WritePng(const std::string& path, const PixelImage& image);
/// Reads a PNG (or any format stb_image reads) as RGBA.
std::optional<PixelImage> ReadImage(const std::string& path);
/// Decodes picture bytes (PNG, JPEG, GIF, BMP, ...) as RGBA; nothing when they do not decode or
/// a side is longer than `maxSide` pixels (checked before the pixels are unpacked).
std::optional<PixelImage> DecodeImage(const std::string& bytes, int maxSide = 4096);

}  // namespace engine
