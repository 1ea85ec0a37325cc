#pragma once
// Font backend on SDL2_ttf: real metrics and anti-aliased lines for the interface.
//
// Families map to files: "DejaVuSans" → DejaVuSans.ttf (Bold: DejaVuSans-Bold.ttf, Italic:
// DejaVuSans-Oblique.ttf), "DejaVuSansMono" → DejaVuSansMono*.ttf; an unknown family falls
// back to DejaVuSans. Files are looked for in the folders given, then in $RALLY_FONT_DIR,
// then in /usr/share/fonts/truetype/dejavu (fonts-dejavu-core).

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/FontMetrics.h"

namespace engine::window {

/// Null (with one log line) when SDL2_ttf cannot start or no DejaVu font file is found.
std::shared_ptr<IFontBackend> CreateTtfFontBackend(std::vector<std::string> searchDirs = {});

}  // namespace engine::window
