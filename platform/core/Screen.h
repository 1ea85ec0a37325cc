#pragma once
// The screen the game draws on: size in pixels, density, orientation and the safe area (the
// part not covered by notches or rounded corners). The window backend (or a test) sets the
// values; the game reads them and may request a new resolution.
//
// Defaults (headless): 1280 x 720 pixels at 96 dpi, full screen, 60 Hz. Until an orientation is set,
// it follows the size: landscape-left when width >= height, else portrait. Until a safe area
// is set, it is the whole screen.

#include "platform/core/Rect.h"

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static bool fullScreen();
    /// Refresh rate (Hz) of the requested resolution; 60 until one is requested.
    static int refreshRate();
    static ScreenOrientation orientation();
    static Rect safeArea();

    /// Requests a resolution: width and height take these values at once.
    static void SetResolution(int width, int height, bool fullScreen);
    /// The same with a refresh rate in Hz (a rate of 0 or less keeps the current one).
    static void SetResolution(int width, int height, bool fullScreen, int refreshRate);

    // Set by the window backend or by tests.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetOrientation(ScreenOrientation o);
    /// Forgets a set orientation: it follows the size again.
    static void ClearOrientation();
    static void SetSafeArea(const Rect& area);
    /// Forgets a set safe area: it is the whole screen again.
    static void ClearSafeArea();

    /// Back to the defaults.
    static void Reset();
};

}  // namespace engine
