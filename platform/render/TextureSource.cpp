/*
 * Finds the pixels of a named picture and converts image files to and from RGBA. Pixels() asks a
 * registered generator first and tries files only when there is none, while ReadImage and
 * DecodeImage hand stb's buffer to one shared helper that copies and frees it. Generators and the
 * asset folder live in one function-local static without a lock, so calls from several threads
 * need ordering outside.
 */
#include "platform/render/TextureSource.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <filesystem>
#include <unordered_map>

namespace engine {

namespace {
struct SourceState {
    std::unordered_map<std::string, TextureSource::Generator> generators;
#ifdef RALLY_ASSETS_DIR_DEFAULT
    std::string assetDir = RALLY_ASSETS_DIR_DEFAULT;
#else
    std::string assetDir = "assets";
#endif
};
SourceState& st() {
    static SourceState s;
    return s;
}
}  // namespace

void TextureSource::Register(const std::string& name, Generator generator) {
    st().generators[name] = std::move(generator);
}

bool TextureSource::Has(const std::string& name) {
    return st().generators.count(name) != 0;
}

std::optional<PixelImage> TextureSource::Pixels(const std::string& name, const std::string& path) {
    // An empty generator counts as none here and falls through to the files, although Has() still
    // reports it.
    if (auto it = st().generators.find(name); it != st().generators.end() && it->second) {
        PixelImage img = it->second();
        // A picture whose byte count does not match its size is refused, since an upload reads
        // width x height x 4 bytes; no file is tried instead.
        if (img.width > 0 && img.height > 0 &&
            img.rgba.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4)
            return img;
        return std::nullopt;
    }
    const std::filesystem::path dir(st().assetDir);
    for (const std::filesystem::path& p : {std::filesystem::path(path), dir / path, dir / (name + ".png")}) {
        if (p.empty()) continue;
        // The error code overload keeps a missing folder or denied access from throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec))
            if (auto img = ReadImage(p.string())) return img;
    }
    return std::nullopt;
}

void TextureSource::SetAssetDir(std::string dir) {
    st().assetDir = std::move(dir);
}

void TextureSource::Clear() {
    st().generators.clear();
}

bool WritePng(const std::string& path, const PixelImage& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) !=
           0;
}

namespace {
/// Takes over stb's RGBA pixels (null: nothing).
std::optional<PixelImage> takePixels(unsigned char* data, int w, int h) {
    if (!data) return std::nullopt;
    PixelImage img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return img;
}
}  // namespace

std::optional<PixelImage> ReadImage(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks stb for four channels whatever the file holds; takePixels() relies on that
    // for its byte count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    return takePixels(data, w, h);
}

std::optional<PixelImage> DecodeImage(const std::string& bytes, int maxSide) {
    // stb takes the length as an int, so longer input must be refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, &n) || w <= 0 || h <= 0 || w > maxSide || h > maxSide)
        return std::nullopt;
    return takePixels(stbi_load_from_memory(data, size, &w, &h, &n, 4), w, h);
}

}  // namespace engine
