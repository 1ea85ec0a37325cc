#pragma once
// The window backend: a desktop window with an OpenGL 3.3 core context, and the events that
// reach the game through the engine's services.
//
// Contract (one window per process, game thread only):
// - init() opens the window and its GL context; false (with one log line) when that fails, and
//   the caller runs headless instead.
// - pollEvents() runs once per frame before Engine::Frame: it feeds Input (keys, mouse buttons
//   and position, touches, the first game controller), Screen (size and dpi on resize), typed
//   text into the focused InputField, the wheel into the scroll view under the pointer, and
//   records a quit request (window closed). Pointer positions are given in Screen pixels with
//   the origin at the lower left, so they match the interface layout even when the game renders
//   at a resolution other than the window's.
// - present() shows the frame the renderer drew; shutdown() closes everything (also done by
//   the destructor).
// The null window does nothing and keeps the Screen as the game set it (headless runs, tests).

#include <memory>
#include <string>

#include "platform/core/Input.h"

namespace engine::window {

struct WindowConfig {
    std::string title = "Rally Drift";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
};

class IWindow {
public:
    virtual ~IWindow() = default;
    virtual bool init(const WindowConfig& config) = 0;
    /// Resizes the window (drawable pixels); Screen follows.
    virtual void resize(int width, int height) = 0;
    virtual void pollEvents() = 0;
    virtual void present() = 0;
    virtual void shutdown() = 0;

    virtual bool quitRequested() const = 0;
    /// Size of the drawable area in pixels.
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    /// Whether a GL context is current on the game thread.
    virtual bool hasGLContext() const = 0;
};

/// SDL2 window with a GL 3.3 core context, its events, clipboard and game controllers.
std::unique_ptr<IWindow> CreateSdlWindow();
/// No window: every call does nothing.
std::unique_ptr<IWindow> CreateNullWindow();

/// Pushes a mouse click (press and release of the left button) at a point of the window in
/// Screen pixels (lower-left origin) onto the window's event queue, as a user's click arrives.
/// Used by tests and tools; false without an open SDL window.
bool InjectClick(float screenX, float screenY);
/// Pushes a key press and release (SDL key name, e.g. "Escape", "Return", "A").
bool InjectKey(const std::string& keyName);
/// Pushes typed text.
bool InjectText(const std::string& utf8);
/// Plugs in a virtual game controller (as a user plugs in a pad); its axes and buttons are then
/// set with the functions below and arrive through the window's events. False without SDL's
/// virtual joysticks or an open window.
bool AttachVirtualGamepad();
bool SetVirtualGamepadAxis(GamepadAxis axis, float value);
bool SetVirtualGamepadButton(GamepadButton button, bool down);
void DetachVirtualGamepad();

}  // namespace engine::window
