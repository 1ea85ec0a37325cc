/*
 * Builds a windowed run in dependency order: window and GL context first, then the renderer, fonts
 * and sound. The objects move into the members only after the window and renderer have started, so
 * a set window_ means the whole stack is up, and the per-frame calls and close() return at once
 * without it. The engine draws through a callback that reaches back into this object.
 */
#include "platform/window/WindowStack.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/FontMetrics.h"
#include "platform/window/TtfFonts.h"

namespace engine::window {

WindowStack::~WindowStack() {
    close();
}

bool WindowStack::open(Engine& engine, const WindowConfig& config,
                       std::function<render::RenderQuality()> quality) {
    close();
    auto window = CreateSdlWindow();
    if (!window->init(config)) return false;
    auto renderer = render::CreateGlRenderer();
    if (!renderer->init()) {
        // The renderer goes first, while the window that holds its GL context is still open.
        renderer->shutdown();
        window->shutdown();
        return false;
    }
    renderer->resize(window->drawableWidth(), window->drawableHeight());
    FontMetrics::Install(CreateTtfFontBackend());
    audio_ = audio::CreateAlAudio();
    if (!audio_->init()) audio_ = audio::CreateNullAudio();
    window_ = std::move(window);
    renderer_ = std::move(renderer);
    quality_ = std::move(quality);
    engine_ = &engine;
    Application::SetHeadless(false);
    // The callback keeps plain pointers to the renderer and to quality_, so close() must take it
    // off the engine before either goes away.
    render::IRenderer* r = renderer_.get();
    std::function<render::RenderQuality()>* q = &quality_;
    engine.setRenderer([r, q] {
        if (*q) r->setQuality((*q)());
        r->draw();
    });
    return true;
}

void WindowStack::beforeFrame() {
    if (!window_) return;
    window_->pollEvents();
    renderer_->resize(window_->drawableWidth(), window_->drawableHeight());
}

void WindowStack::afterFrame() {
    if (!window_) return;
    audio_->update();
    window_->present();
}

void WindowStack::close() {
    if (!window_) return;
    // A stored engine that is no longer the current one is left alone.
    if (engine_ && Engine::current() == engine_) engine_->setRenderer({});
    engine_ = nullptr;
    audio_->shutdown();
    renderer_->shutdown();
    FontMetrics::Install(nullptr);
    window_->shutdown();
    audio_.reset();
    renderer_.reset();
    window_.reset();
    Application::SetHeadless(true);
}

}  // namespace engine::window
