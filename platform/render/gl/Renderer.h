#pragma once
// The render backend: draws the enabled cameras of the running engine (sky, lit meshes with
// the sun's shadows, fog and sky reflections, particles), then every canvas of the interface,
// into a frame of Screen::width() x Screen::height() pixels, and scales that frame onto the
// window. Installed on the engine with Engine::setRenderer (a hook calling draw()).
//
// Contract (game thread; the window's GL context current):
// - init() compiles the programs; false (one log line) without a usable GL 3.3 context.
// - resize() takes the window's drawable size; the frame itself follows the Screen size, so a
//   lower resolution setting renders fewer pixels and is stretched onto the window.
// - draw() renders one frame; stats() describes the last one; readPixels() gives its picture at
//   the window's size (a frame rendered at a lower resolution stretched, as the window shows it).
// - Meshes, textures and text lines are uploaded once and dropped when unused.
// The null renderer draws nothing and reports zero counts (headless runs and tests).

#include <memory>

#include "platform/render/TextureSource.h"

namespace engine::render {

struct RenderQuality {
    int shadowMapSize = 2048;  // 0: no shadows
    bool reflections = true;   // sky reflections on glossy materials
    bool particles = true;     // particle systems drawn
    bool colorGrading = true;  // the warm film look of the highest setting
};

/// The quality levels of the game's setting (0 low, 1 medium, 2 high).
RenderQuality QualityForLevel(int level);

struct RenderStats {
    int drawCalls = 0;
    long triangles = 0;
    int cameras = 0;
    int uiQuads = 0;
    int width = 0, height = 0;  // frame size in pixels
};

class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual bool init() = 0;
    virtual void resize(int drawableWidth, int drawableHeight) = 0;
    virtual void setQuality(const RenderQuality& quality) = 0;
    virtual void draw() = 0;
    virtual const RenderStats& stats() const = 0;
    /// Pixels of the last frame (row 0 at the top); false before the first frame.
    virtual bool readPixels(PixelImage& out) = 0;
    /// Waits until the GPU has finished the frames given so far (frame-time measurements).
    virtual void finish() = 0;
    /// GL errors seen since init (0 for the null renderer).
    virtual int errorCount() const = 0;
    virtual void shutdown() = 0;
};

std::unique_ptr<IRenderer> CreateGlRenderer();
std::unique_ptr<IRenderer> CreateNullRenderer();

}  // namespace engine::render
