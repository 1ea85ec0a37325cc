/*
 * A window without a screen: it remembers the size it was given, reports it as the drawable size,
 * and does nothing for events or presenting.
 */
#include "platform/window/Window.h"

namespace engine::window {

namespace {
class NullWindow final : public IWindow {
public:
    bool init(const WindowConfig& config) override {
        w_ = config.width;
        h_ = config.height;
        return true;
    }
    void resize(int width, int height) override {
        w_ = width;
        h_ = height;
    }
    void pollEvents() override {}
    void present() override {}
    void shutdown() override {}
    // A loop that waits for a quit request needs another way to end with this window.
    bool quitRequested() const override { return false; }
    int drawableWidth() const override { return w_; }
    int drawableHeight() const override { return h_; }
    bool hasGLContext() const override { return false; }

private:
    int w_ = 0, h_ = 0;
};
}  // namespace

std::unique_ptr<IWindow> CreateNullWindow() {
    return std::make_unique<NullWindow>();
}

}  // namespace engine::window
