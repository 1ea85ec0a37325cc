/*
 * Keeps the screen values in one process-wide struct that the setters write and the getters read.
 * Orientation and safe area are optional overrides: while one is empty, its getter derives the
 * answer from the current size, so a resize changes that answer at once.
 */
#include "platform/core/Screen.h"

#include <optional>

namespace engine {

namespace {
struct ScreenState {
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
    bool fullScreen = true;
    int refreshRate = 60;
    std::optional<ScreenOrientation> orientation;
    std::optional<Rect> safeArea;
};
ScreenState& st() {
    static ScreenState s;
    return s;
}
}  // namespace

int Screen::width() {
    return st().width;
}
int Screen::height() {
    return st().height;
}
float Screen::dpi() {
    return st().dpi;
}
bool Screen::fullScreen() {
    return st().fullScreen;
}
int Screen::refreshRate() {
    return st().refreshRate;
}

ScreenOrientation Screen::orientation() {
    const ScreenState& s = st();
    if (s.orientation) return *s.orientation;
    // A square screen counts as landscape: 720 x 720 gives LandscapeLeft, 720 x 1280 gives
    // Portrait.
    return s.width >= s.height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

Rect Screen::safeArea() {
    const ScreenState& s = st();
    if (s.safeArea) return *s.safeArea;
    return Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    SetSize(width, height);
    st().fullScreen = fullScreen;
}

void Screen::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
    SetResolution(width, height, fullScreen);
    if (refreshRate > 0) st().refreshRate = refreshRate;
}

void Screen::SetSize(int width, int height) {
    ScreenState& s = st();
    // Sizes below 1 are raised to 1, so SetSize(0, -5) stores 1 x 1 and code dividing by the size
    // never meets zero.
    s.width = width > 0 ? width : 1;
    s.height = height > 0 ? height : 1;
}

void Screen::SetDpi(float dpi) {
    st().dpi = dpi;
}
void Screen::SetOrientation(ScreenOrientation o) {
    st().orientation = o;
}
void Screen::ClearOrientation() {
    st().orientation.reset();
}
// The area is stored as given and stays the same when the size changes later.
void Screen::SetSafeArea(const Rect& area) {
    st().safeArea = area;
}
void Screen::ClearSafeArea() {
    st().safeArea.reset();
}
void Screen::Reset() {
    st() = ScreenState{};
}

}  // namespace engine
