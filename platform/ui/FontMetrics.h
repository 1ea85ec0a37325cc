#pragma once
// Font measurement (and, in a window build, rasterisation) behind a small interface, so text
// alignment, wrapping and best fit use the same numbers the renderer draws with.
//
// `FontMetrics::current()` is the installed backend (the window build installs the SDL2_ttf
// one) or the built-in null backend, which measures every code point as 0.55 em wide and a
// line as 1.15 em high: close to a proportional sans serif, and the same on every machine,
// so headless runs and tests lay text out deterministically.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Text.h"

namespace engine {

/// One face at one pixel size: family name ("DejaVuSans", "DejaVuSansMono"), style, pixels.
struct FontKey {
    std::string family = "DejaVuSans";
    FontStyle style = FontStyle::Normal;
    int pixelSize = 14;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

/// A rasterised line of text: 8-bit coverage, row 0 at the top.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

class IFontBackend {
public:
    virtual ~IFontBackend() = default;
    /// Distance between two baselines in pixels.
    virtual float lineHeight(const FontKey& key) = 0;
    /// Pixels above the baseline.
    virtual float ascent(const FontKey& key) = 0;
    /// Advance width of a UTF-8 string in pixels (no line breaks inside).
    virtual float textWidth(const FontKey& key, std::string_view utf8) = 0;
    /// Draws one line; false when this backend cannot draw (the null backend).
    virtual bool rasterize(const FontKey& key, std::string_view utf8, GlyphBitmap& out) = 0;
};

/// The measuring-only backend used when no window is open.
class NullFontBackend : public IFontBackend {
public:
    float lineHeight(const FontKey& key) override;
    float ascent(const FontKey& key) override;
    float textWidth(const FontKey& key, std::string_view utf8) override;
    bool rasterize(const FontKey&, std::string_view, GlyphBitmap&) override { return false; }
};

class FontMetrics {
public:
    /// The installed backend, or the null one.
    static IFontBackend& current();
    /// Installs a backend (null: back to the null backend).
    static void Install(std::shared_ptr<IFontBackend> backend);
};

/// Number of UTF-8 code points in a string (bytes that do not start a code point are skipped).
size_t Utf8Length(std::string_view s);

}  // namespace engine
