/*
 * Measures text with the installed backend, or with fixed proportions of the pixel size when there
 * is none.
 */
#include "platform/ui/FontMetrics.h"

namespace engine {

namespace {
std::shared_ptr<IFontBackend>& installed() {
    static std::shared_ptr<IFontBackend> backend;
    return backend;
}
}  // namespace

// Continuation bytes have the form 10xxxxxx, so counting the others counts code points: the bytes
// C3 A9 count as one.
size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

float NullFontBackend::lineHeight(const FontKey& key) {
    return static_cast<float>(key.pixelSize) * 1.15f;
}

float NullFontBackend::ascent(const FontKey& key) {
    return static_cast<float>(key.pixelSize) * 0.9f;
}

float NullFontBackend::textWidth(const FontKey& key, std::string_view utf8) {
    return static_cast<float>(Utf8Length(utf8)) * static_cast<float>(key.pixelSize) * 0.55f;
}

IFontBackend& FontMetrics::current() {
    static NullFontBackend null;
    // The caller gets no ownership: a later Install can destroy this backend.
    if (auto& b = installed()) return *b;
    return null;
}

void FontMetrics::Install(std::shared_ptr<IFontBackend> backend) {
    installed() = std::move(backend);
}

}  // namespace engine
