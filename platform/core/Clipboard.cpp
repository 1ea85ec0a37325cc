/*
 * Reads and writes share one static state: they go to the installed pair of functions when there
 * is one, otherwise to the in-process string.
 */
#include "platform/core/Clipboard.h"

#include <utility>

namespace engine {

namespace {
struct ClipboardState {
    std::string text;
    Clipboard::Getter get;
    Clipboard::Setter set;
};
ClipboardState& st() {
    static ClipboardState s;
    return s;
}
}  // namespace

std::string Clipboard::text() {
    const ClipboardState& s = st();
    return s.get ? s.get() : s.text;
}

void Clipboard::SetText(const std::string& text) {
    ClipboardState& s = st();
    if (s.set)
        s.set(text);
    else
        s.text = text;
}

void Clipboard::SetBackend(Getter get, Setter set) {
    ClipboardState& s = st();
    // A pair with one function missing counts as none, so reads and writes cannot end up in
    // different places.
    if (get && set) {
        s.get = std::move(get);
        s.set = std::move(set);
    } else {
        s.get = nullptr;
        s.set = nullptr;
    }
}

void Clipboard::Reset() {
    st() = ClipboardState{};
}

}  // namespace engine
