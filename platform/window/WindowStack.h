#pragma once
// The window, the renderer, the fonts and the sound of a windowed run, opened and closed
// together around an engine (the game's window mode, screenshot tests, the frame benchmark).
//
// open() opens the SDL window, installs the SDL2_ttf fonts, the GL renderer (as the engine's
// render step) and the OpenAL sound (the null sound when there is no device); false when no
// window or GL context can be had, with everything closed again. Each frame: beforeFrame()
// (events, drawable size), Engine::Frame, afterFrame() (sound, present). close() takes the
// renderer off the engine and closes everything (the destructor does too).

#include <functional>
#include <memory>

#include "platform/audio/al/AudioBackend.h"
#include "platform/render/gl/Renderer.h"
#include "platform/window/Window.h"

namespace engine {
class Engine;
}

namespace engine::window {

class WindowStack {
public:
    WindowStack() = default;
    ~WindowStack();
    WindowStack(const WindowStack&) = delete;
    WindowStack& operator=(const WindowStack&) = delete;

    /// `quality` is asked before every drawn frame (the game reads its setting there).
    bool open(Engine& engine, const WindowConfig& config,
              std::function<render::RenderQuality()> quality = {});
    void beforeFrame();
    void afterFrame();
    void close();

    bool isOpen() const { return window_ != nullptr; }
    IWindow& window() { return *window_; }
    render::IRenderer& renderer() { return *renderer_; }
    audio::IAudioBackend& audio() { return *audio_; }

private:
    Engine* engine_ = nullptr;
    std::unique_ptr<IWindow> window_;
    std::unique_ptr<render::IRenderer> renderer_;
    std::unique_ptr<audio::IAudioBackend> audio_;
    std::function<render::RenderQuality()> quality_;
};

}  // namespace engine::window
