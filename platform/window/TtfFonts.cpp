/*
 * Measures text and renders it to alpha bitmaps with SDL_ttf, using the DejaVu fonts. Each request
 * goes through font, which picks a file from family and style, searches the directories and keeps
 * the opened font for later calls. CreateTtfFontBackend must start SDL_ttf before the backend
 * exists, and the backend's destructor stops it again.
 */
#include "platform/window/TtfFonts.h"

#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <tuple>

#include "platform/core/Log.h"

namespace engine::window {

namespace {

// Only the word "Mono" in the family matters; other names fall to the sans face. A family "Mono"
// in bold gives DejaVuSansMono-Bold.ttf.
std::string fileName(const std::string& family, FontStyle style) {
    const bool mono = family.find("Mono") != std::string::npos;
    const bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    const bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
    std::string base = mono ? "DejaVuSansMono" : "DejaVuSans";
    if (bold && italic) return base + "-BoldOblique.ttf";
    if (bold) return base + "-Bold.ttf";
    if (italic) return base + "-Oblique.ttf";
    return base + ".ttf";
}

class TtfFonts final : public IFontBackend {
public:
    explicit TtfFonts(std::vector<std::string> dirs) : dirs_(std::move(dirs)) {}
    // Fonts must be closed before TTF_Quit. Null entries are remembered failures.
    ~TtfFonts() override {
        for (auto& [k, f] : open_)
            if (f) TTF_CloseFont(f);
        TTF_Quit();
    }

    // The plain sans file is the last resort of font, so its presence decides whether the backend
    // is usable.
    bool anyFont() { return !find(fileName("DejaVuSans", FontStyle::Normal)).empty(); }

    float lineHeight(const FontKey& key) override {
        TTF_Font* f = font(key);
        // Without a font the height is estimated: 20 pixels give 23.
        return f ? static_cast<float>(TTF_FontLineSkip(f)) : static_cast<float>(key.pixelSize) * 1.15f;
    }
    float ascent(const FontKey& key) override {
        TTF_Font* f = font(key);
        return f ? static_cast<float>(TTF_FontAscent(f)) : static_cast<float>(key.pixelSize) * 0.9f;
    }
    float textWidth(const FontKey& key, std::string_view utf8) override {
        TTF_Font* f = font(key);
        if (!f || utf8.empty()) return 0;
        int w = 0, h = 0;
        // A string_view need not end in a zero, which SDL_ttf expects, hence the copy.
        const std::string s(utf8);
        if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
        return static_cast<float>(w);
    }
    bool rasterize(const FontKey& key, std::string_view utf8, GlyphBitmap& out) override {
        TTF_Font* f = font(key);
        if (!f) return false;
        out = GlyphBitmap{};
        if (utf8.empty()) return true;
        const std::string s(utf8);
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surf) return false;
        // On little-endian machines this format stores the bytes as R, G, B, A, so alpha is byte 3
        // of each pixel.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(surf);
        if (!rgba) return false;
        out.width = rgba->w;
        out.height = rgba->h;
        out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
        SDL_LockSurface(rgba);
        for (int y = 0; y < out.height; ++y) {
            // Rows are stepped by pitch, since it can exceed width * 4.
            const auto* row =
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
            for (int x = 0; x < out.width; ++x)
                out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
                    row[x * 4 + 3];
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        return true;
    }

private:
    std::string find(const std::string& file) const {
        // The given directories win over RALLY_FONT_DIR, and both win over the system path.
        std::vector<std::string> dirs = dirs_;
        if (const char* env = std::getenv("RALLY_FONT_DIR"); env && *env) dirs.emplace_back(env);
        dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
        for (const std::string& d : dirs) {
            std::error_code ec;
            const auto p = std::filesystem::path(d) / file;
            // With an error code, an unreadable path counts as not found instead of throwing.
            if (std::filesystem::is_regular_file(p, ec)) return p.string();
        }
        return {};
    }

    TTF_Font* font(const FontKey& key) {
        const auto k = std::make_tuple(key.family, static_cast<int>(key.style), key.pixelSize);
        if (auto it = open_.find(k); it != open_.end()) return it->second;
        std::string path = find(fileName(key.family, key.style));
        // The fallback gives up style as well as family.
        if (path.empty()) path = find(fileName("DejaVuSans", FontStyle::Normal));
        TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), std::max(1, key.pixelSize));
        if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        // Failures are stored as null too, so a missing font is not searched for again on each
        // call.
        open_[k] = f;
        return f;
    }

    std::vector<std::string> dirs_;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> open_;
};

}  // namespace

std::shared_ptr<IFontBackend> CreateTtfFontBackend(std::vector<std::string> searchDirs) {
    if (TTF_Init() != 0) {
        Log::Warning(std::string("fonts unavailable: ") + TTF_GetError());
        return nullptr;
    }
    auto fonts = std::make_shared<TtfFonts>(std::move(searchDirs));
    if (!fonts->anyFont()) {
        Log::Warning(
            "fonts unavailable: no DejaVuSans.ttf found (install fonts-dejavu-core or set RALLY_FONT_DIR)");
        // Releasing the backend here runs its destructor, which balances TTF_Init.
        return nullptr;
    }
    return fonts;
}

}  // namespace engine::window
