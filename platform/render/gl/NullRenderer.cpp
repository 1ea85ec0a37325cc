/*
 * Provides a renderer that does no GL work and, independently of it, turns a quality level into
 * render settings.
 */
#include "platform/render/gl/Renderer.h"

namespace engine::render {

namespace {
class NullRenderer final : public IRenderer {
public:
    bool init() override { return true; }
    void resize(int, int) override {}
    void setQuality(const RenderQuality&) override {}
    void draw() override {}
    const RenderStats& stats() const override { return stats_; }
    // False even after draw(), with the caller's image left untouched.
    bool readPixels(PixelImage&) override { return false; }
    void finish() override {}
    int errorCount() const override { return 0; }
    void shutdown() override {}

private:
    // Never written, so stats() keeps reporting the zero defaults.
    RenderStats stats_;
};
}  // namespace

// Only lowers RenderQuality's defaults: negatives act as 0, level 1 drops shadows from 2048 to
// 1024, and 2 or above changes nothing.
RenderQuality QualityForLevel(int level) {
    RenderQuality q;
    if (level <= 0) {
        q.shadowMapSize = 0;
        q.reflections = false;
        q.particles = false;
        q.colorGrading = false;
    } else if (level == 1) {
        q.shadowMapSize = 1024;
        q.colorGrading = false;
    }
    return q;
}

std::unique_ptr<IRenderer> CreateNullRenderer() {
    return std::make_unique<NullRenderer>();
}

}  // namespace engine::render
