#pragma once
// Whether the device is a tablet: a screen not longer than 1.5 times its width with a diagonal
// over 6.5 inches. Read from the engine's Screen (size in pixels and density).

namespace Tolvyn::UI {

class TabletDetect {
public:
    /// (longer side / shorter side) < 1.5 and the diagonal > 6.5 inches.
    static bool IsTablet();
    /// The screen's diagonal: sqrt((width / dpi)^2 + (height / dpi)^2); 0 when the density is
    /// unknown (not positive).
    static float DeviceDiagonalSizeInInches();
};

}  // namespace Tolvyn::UI
