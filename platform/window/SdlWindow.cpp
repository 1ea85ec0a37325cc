// The SDL2 window backend: window and GL context, keyboard, mouse, touch, game controllers,
// typed text, clipboard, display size and density.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/core/Clipboard.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UI.h"
#include "platform/window/Window.h"

namespace engine::window {

namespace {

// Maps physical key positions, so the keyboard layout plays no part. The letter and digit ranges
// rely on both enumerations running in the same order: SDL_SCANCODE_C is A + 2 and becomes
// KeyCode::A + 2. SDL places 0 after 9, which is why it has its own case below. Keys without a
// match give None, which handle does not pass on.
KeyCode keyOf(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:  // the back key of phones and remotes
            return KeyCode::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_F1:
            return KeyCode::F1;
        case SDL_SCANCODE_F12:
            return KeyCode::F12;
        default:
            return KeyCode::None;
    }
}

// Returns false and leaves out untouched for a button without a counterpart. sdlButton searches
// this table for the reverse direction, so a case added here serves both, as long as no two SDL
// buttons share one GamepadButton.
bool padButtonOf(Uint8 b, GamepadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            out = GamepadButton::South;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = GamepadButton::East;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = GamepadButton::West;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = GamepadButton::North;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = GamepadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = GamepadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = GamepadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = GamepadButton::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            out = GamepadButton::LeftStick;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            out = GamepadButton::RightStick;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = GamepadButton::DPadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = GamepadButton::DPadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = GamepadButton::DPadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = GamepadButton::DPadRight;
            return true;
        default:
            return false;
    }
}

// sdlAxis is the reverse of this table and is written out by hand, so a change to one needs the
// same change in the other.
bool padAxisOf(Uint8 a, GamepadAxis& out) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = GamepadAxis::LeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = GamepadAxis::LeftY;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = GamepadAxis::RightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = GamepadAxis::RightY;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = GamepadAxis::LeftTrigger;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = GamepadAxis::RightTrigger;
            return true;
        default:
            return false;
    }
}

/// Stick values -1..1 with a small dead zone; triggers 0..1.
float padValue(GamepadAxis a, Sint16 raw) {
    float v = static_cast<float>(raw) / 32767.0f;
    // The raw range is lopsided: -32768 / 32767 falls just below -1.
    v = std::clamp(v, -1.0f, 1.0f);
    if (a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger) return std::max(0.0f, v);
    constexpr float kDeadZone = 0.12f;
    if (std::fabs(v) < kDeadZone) return 0.0f;
    // Stretches the travel left beyond the dead zone back to the full range, so the value starts
    // from 0 at its edge instead of jumping to 0.12. For example 0.56 gives (0.56 - 0.12) / 0.88 =
    // 0.5, -0.56 gives -0.5, and 1 stays 1.
    return (v - std::copysign(kDeadZone, v)) / (1.0f - kDeadZone);
}

class SdlWindow;
// The window that injected input is addressed to, not owned. It is set at the end of a successful
// init and cleared by that window's shutdown; the Inject functions return false while it is null.
SdlWindow* g_open = nullptr;

// Call init first, then pollEvents and present each frame. Events go from SDL's queue through
// handle to Input, Screen, the focused text field or the event system. Positions are converted on
// the way, because SDL counts window coordinates from the upper left and Screen counts pixels from
// the lower left.
class SdlWindow final : public IWindow {
public:
    ~SdlWindow() override { shutdown(); }

    bool init(const WindowConfig& config) override {
        // The hints come before SDL_Init so that the subsystems start with them in force.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches only
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The pad keeps working while another window has the focus (a second screen, a chat).
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warning(std::string("cannot open a window: ") + SDL_GetError());
            return false;
        }
        // From here on shutdown owes SDL an SDL_Quit, so the failure paths below call it to
        // release whatever exists by then.
        sdlUp_ = true;
        // The GL attributes must be set before SDL_CreateWindow, because the window's pixel format
        // is chosen from them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // With high DPI allowed the drawable can have more pixels than the window has coordinates,
        // hence the conversions in toScreen and toWindow.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
        // This mode takes the desktop's resolution, so the real size can differ from the
        // configured one; updateScreen reads it back.
        if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config.width, config.height, flags);
        if (!window_) {
            Log::Warning(std::string("cannot open a window: ") + SDL_GetError());
            shutdown();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            Log::Warning(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
            shutdown();
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        // Vsync when asked and offered; a refused swap interval (virtual displays) is harmless.
        SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
        updateScreen();
        // SDL sends SDL_TEXTINPUT only while text input is active. It stays on from here, and
        // handle drops the text when no field has the focus.
        SDL_StartTextInput();
        // Both functions call into SDL, so shutdown removes them before SDL goes down. SDL hands
        // out the clipboard text as its own allocation, which is copied and then released with
        // SDL_free.
        Clipboard::SetBackend(
            [] {
                std::string out;
                if (char* t = SDL_GetClipboardText()) {
                    out = t;
                    SDL_free(t);
                }
                return out;
            },
            [](const std::string& t) { SDL_SetClipboardText(t.c_str()); });
        // Opens the pads that are already plugged in; later ones come through
        // SDL_CONTROLLERDEVICEADDED.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
        g_open = this;
        return true;
    }

    void resize(int width, int height) override {
        if (!window_) return;
        SDL_SetWindowSize(window_, width, height);
        // Refreshes the size at once, so callers see it without waiting for the window event in
        // the next pollEvents.
        updateScreen();
    }

    // The touches are aged before the events are read, because the events then set this frame's
    // phases. A lifted finger is thus published once as Ended and erased at the start of the next
    // call.
    void pollEvents() override {
        // Touches reported as ended last frame are gone; the others stand still unless moved.
        for (auto it = touches_.begin(); it != touches_.end();) {
            if (it->second.phase == TouchPhase::Ended || it->second.phase == TouchPhase::Canceled) {
                it = touches_.erase(it);
                // Erasing the last touch leaves the map empty, and the flag makes the loop's
                // result go out all the same, so Input receives the empty list.
                touchesChanged_ = true;
            } else {
                it->second.phase = TouchPhase::Stationary;
                it->second.deltaPosition = Vector2(0, 0);
                ++it;
            }
        }
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle(ev);
        // While fingers are down the list is sent on each call, even without events, since their
        // phase and delta may just have been reset to Stationary and zero.
        if (touchesChanged_ || !touches_.empty()) {
            std::vector<Touch> list;
            for (auto& [id, t] : touches_) list.push_back(t);
            Input::SetTouches(std::move(list));
            touchesChanged_ = false;
        }
    }

    void present() override {
        if (window_) SDL_GL_SwapWindow(window_);
    }

    // Can run more than once, and does when the destructor follows an explicit call: each handle
    // is cleared after its release. The order matters: the clipboard functions, the virtual pad
    // and the controllers go while SDL is still up, the context goes before its window, and
    // SDL_Quit comes last.
    void shutdown() override {
        // A window that never finished init, or is no longer the registered one, leaves the
        // clipboard functions alone.
        if (g_open == this) {
            g_open = nullptr;
            Clipboard::SetBackend({}, {});
        }
        DetachVirtualGamepad();
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        pads_.clear();
        if (context_) SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (sdlUp_) SDL_Quit();
        sdlUp_ = false;
    }

    bool quitRequested() const override { return quit_; }
    int drawableWidth() const override { return drawW_; }
    int drawableHeight() const override { return drawH_; }
    bool hasGLContext() const override { return context_ != nullptr; }

    Uint32 windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }
    /// Screen pixels (lower-left origin) to window coordinates (upper-left origin).
    void toWindow(float sx, float sy, int& wx, int& wy) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        // Scales by window size over Screen size: with a Screen of 1600 x 1200 in a window of 800
        // x 600, sx 400 becomes 200, and sy 300 becomes (1 - 0.25) * 600 = 450 after the flip.
        wx = static_cast<int>(std::lround(sx * static_cast<float>(w) / static_cast<float>(Screen::width())));
        wy = static_cast<int>(
            std::lround((1.0f - sy / static_cast<float>(Screen::height())) * static_cast<float>(h)));
    }

private:
    // Needs an open window. It runs after init, after resize and on size events, and keeps the
    // cached drawable size, Screen's size and its dpi in step.
    void updateScreen() {
        SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
        Screen::SetSize(drawW_, drawH_);
        float ddpi = 0;
        const int display = SDL_GetWindowDisplayIndex(window_);
        // A display can fail to answer or report zero, and both cases take the estimate below.
        if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
            Screen::SetDpi(ddpi);
        } else {
            // No figure from the display: the window's pixel density over the desktop's 96 dpi.
            int w = 1, h = 1;
            SDL_GetWindowSize(window_, &w, &h);
            // A window 800 wide with a drawable of 1600 gives 96 * 2 = 192 dpi.
            Screen::SetDpi(96.0f * static_cast<float>(drawW_) / static_cast<float>(std::max(1, w)));
        }
    }

    /// Window coordinates to Screen pixels with the origin at the lower left.
    Vector2 toScreen(float x, float y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        // The reverse of toWindow: with the same sizes, (200, 450) in the window becomes (400,
        // 300) on the Screen. The max keeps a window reported with size zero from dividing by
        // zero.
        return Vector2(
            x / static_cast<float>(std::max(1, w)) * static_cast<float>(Screen::width()),
            (1.0f - y / static_cast<float>(std::max(1, h))) * static_cast<float>(Screen::height()));
    }

    void openController(int index) {
        // Joysticks for which SDL has no controller mapping are skipped, since their buttons and
        // axes have no agreed meaning.
        if (!SDL_IsGameController(index)) return;
        if (SDL_GameController* pad = SDL_GameControllerOpen(index)) {
            // The index is only a position in the device list and shifts as devices come and go.
            // The instance id stays with the device until it is removed, and it is what the
            // removal event carries.
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            pads_[id] = pad;
            Input::SetGamepadConnected(true);
            Log::Info(std::string("game controller connected: ") + SDL_GameControllerName(pad));
        }
    }

    void handle(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT:
                // The request is only recorded and stays set; the owner of the loop finds it
                // through quitRequested.
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                // One resize can send both events; updateScreen only reads the current state, so
                // running it twice changes nothing.
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    ev.window.event == SDL_WINDOWEVENT_RESIZED)
                    updateScreen();
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = ev.type == SDL_KEYDOWN;
                // The first press can delete or submit, while the repeats of a held key only
                // delete. Holding Return therefore submits once.
                if (down && ev.key.repeat == 0) {
                    // Editing keys go to the field being edited.
                    if (InputField* f = UI::focusedInputField()) {
                        if (ev.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) f->Backspace();
                        if (ev.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                            ev.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)
                            f->Submit();
                    }
                } else if (down && ev.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) {
                    if (InputField* f = UI::focusedInputField()) f->Backspace();  // held key repeats
                }
                const KeyCode k = keyOf(ev.key.keysym.scancode);
                // Input gets one down and one up per press, because repeats are filtered out. This
                // also happens while a text field has the focus, so game code sees those keys too.
                if (k != KeyCode::None && ev.key.repeat == 0) Input::SetKey(k, down);
                break;
            }
            case SDL_TEXTINPUT:
                // The text arrives as UTF-8 with layout and modifiers already applied, which is
                // why characters are not derived from the key events above.
                if (InputField* f = UI::focusedInputField()) f->AppendText(ev.text.text);
                break;
            case SDL_MOUSEMOTION:
                Input::SetMousePosition(
                    toScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // The position is set before the button, so the press counts at the place where it
                // happened even if no motion event came first.
                Input::SetMousePosition(
                    toScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                // Left is 0, right is 1 and any other button is 2.
                const int b = ev.button.button == SDL_BUTTON_LEFT    ? 0
                              : ev.button.button == SDL_BUTTON_RIGHT ? 1
                                                                     : 2;
                Input::SetMouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: {
                float dx = static_cast<float>(ev.wheel.x), dy = static_cast<float>(ev.wheel.y);
                // Under flipped ("natural") scrolling SDL reports the opposite sign; negating it
                // gives the same direction on either setting.
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    dx = -dx;
                    dy = -dy;
                }
                if (EventSystem* es = EventSystem::current())
                    es->Scroll(Input::mousePosition(), Vector2(dx, dy));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const auto id = static_cast<int>(ev.tfinger.fingerId);
                // Creates the entry at the finger's first event. A lifted finger keeps its entry
                // until the next pollEvents, so the Ended phase can be published.
                Touch& t = touches_[id];
                // SDL gives finger positions as fractions from the upper left, so they scale
                // straight to Screen pixels: (0.25, 0.25) on 1600 x 1200 is (400, 900).
                const Vector2 p(ev.tfinger.x * static_cast<float>(Screen::width()),
                                (1.0f - ev.tfinger.y) * static_cast<float>(Screen::height()));
                // Must come before the position is overwritten, as it measures from the previous
                // one. A new finger has no previous position and gets zero.
                t.deltaPosition = ev.type == SDL_FINGERDOWN ? Vector2(0, 0) : p - t.position;
                t.position = p;
                t.fingerId = id;
                t.phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                          : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
                touchesChanged_ = true;
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                openController(ev.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                // Here `which` is an instance id, whereas in the added event above it is a device
                // index. A device that was never opened as a pad is not found and is ignored.
                auto it = pads_.find(ev.cdevice.which);
                if (it != pads_.end()) {
                    SDL_GameControllerClose(it->second);
                    pads_.erase(it);
                }
                // The pads share one state in Input, so it counts as disconnected only when the
                // last one has gone.
                if (pads_.empty()) Input::SetGamepadConnected(false);
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                GamepadButton b;
                if (padButtonOf(ev.cbutton.button, b)) {
                    Input::SetGamepadButton(b, ev.type == SDL_CONTROLLERBUTTONDOWN);
                    // The pad's Back button is the back key too.
                    if (b == GamepadButton::Back)
                        Input::SetKey(KeyCode::Escape, ev.type == SDL_CONTROLLERBUTTONDOWN);
                }
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                GamepadAxis a;
                if (padAxisOf(ev.caxis.axis, a)) Input::SetGamepadAxis(a, padValue(a, ev.caxis.value));
                break;
            }
            default:
                break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlUp_ = false;
    bool quit_ = false;
    // Size in pixels, not window coordinates; zero until updateScreen first runs.
    int drawW_ = 0, drawH_ = 0;
    // The open controllers by instance id. This map owns the handles: they are closed on removal
    // or in shutdown.
    std::unordered_map<SDL_JoystickID, SDL_GameController*> pads_;
    std::unordered_map<int, Touch> touches_;
    bool touchesChanged_ = false;
};

// Requires g_open to be set, which InjectClick checks. The event goes through SDL's queue and so
// takes the same path as a real click. SDL_PushEvent returns 1 when the event was queued, 0 when a
// filter dropped it and a negative value on failure.
bool pushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = g_open->windowId();
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return SDL_PushEvent(&e) == 1;
}

}  // namespace

std::unique_ptr<IWindow> CreateSdlWindow() {
    return std::make_unique<SdlWindow>();
}

// Takes Screen pixels from the lower left. It only queues motion, press and release; they take
// effect when pollEvents next runs. The release is not sent if the press could not be queued.
bool InjectClick(float screenX, float screenY) {
    if (!g_open) return false;
    int x = 0, y = 0;
    g_open->toWindow(screenX, screenY, x, y);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.windowID = g_open->windowId();
    m.motion.x = x;
    m.motion.y = y;
    SDL_PushEvent(&m);
    return pushMouse(SDL_MOUSEBUTTONDOWN, x, y) && pushMouse(SDL_MOUSEBUTTONUP, x, y);
}

// Takes SDL's own key names, such as "A" or "Return"; an unknown name returns false with nothing
// queued. The zeroed event has repeat 0, so handle treats it as a fresh press. No text event is
// made here, so typing into a field needs InjectText.
bool InjectKey(const std::string& keyName) {
    if (!g_open) return false;
    const SDL_Scancode sc = SDL_GetScancodeFromName(keyName.c_str());
    if (sc == SDL_SCANCODE_UNKNOWN) return false;
    for (Uint32 type : {static_cast<Uint32>(SDL_KEYDOWN), static_cast<Uint32>(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = g_open->windowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        if (SDL_PushEvent(&e) != 1) return false;
    }
    return true;
}

bool InjectText(const std::string& utf8) {
    // The comparison keeps one byte for the terminating zero, which the zeroed event supplies:
    // SDL2's buffer of 32 bytes takes at most 31 bytes of text. Longer text is refused whole, not
    // cut.
    if (!g_open || utf8.size() >= sizeof(SDL_TextInputEvent::text)) return false;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = g_open->windowId();
    std::copy(utf8.begin(), utf8.end(), e.text.text);
    return SDL_PushEvent(&e) == 1;
}

namespace {
// Device index of the virtual pad, -1 while none is attached.
int g_virtualPad = -1;
SDL_Joystick* g_virtualJoystick = nullptr;

// The right trigger is the default case, so a value not listed also lands there.
int sdlAxis(GamepadAxis a) {
    switch (a) {
        case GamepadAxis::LeftX:
            return SDL_CONTROLLER_AXIS_LEFTX;
        case GamepadAxis::LeftY:
            return SDL_CONTROLLER_AXIS_LEFTY;
        case GamepadAxis::RightX:
            return SDL_CONTROLLER_AXIS_RIGHTX;
        case GamepadAxis::RightY:
            return SDL_CONTROLLER_AXIS_RIGHTY;
        case GamepadAxis::LeftTrigger:
            return SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        default:
            return SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    }
}

// Searches padButtonOf for the button, so the two directions cannot drift apart; -1 means that SDL
// has no such button.
int sdlButton(GamepadButton b) {
    for (int i = 0; i < SDL_CONTROLLER_BUTTON_MAX; ++i) {
        GamepadButton out;
        if (padButtonOf(static_cast<Uint8>(i), out) && out == b) return i;
    }
    return -1;
}
}  // namespace

// A second call attaches nothing new and reports success. The axis and button counts are SDL's
// controller maxima, so the numbers from sdlAxis and sdlButton can be used directly as indexes on
// the virtual device.
bool AttachVirtualGamepad() {
    if (!g_open || g_virtualPad >= 0) return g_virtualPad >= 0;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return false;
    g_virtualPad = index;
    g_virtualJoystick = SDL_JoystickOpen(index);
    return g_virtualJoystick != nullptr;
}

bool SetVirtualGamepadAxis(GamepadAxis axis, float value) {
    if (!g_virtualJoystick) return false;
    // The clamp keeps the product inside Sint16. A stick still passes through padValue's dead zone
    // on its way to Input, so 0.5 arrives as about 0.43.
    const float v = std::clamp(value, -1.0f, 1.0f);
    return SDL_JoystickSetVirtualAxis(g_virtualJoystick, sdlAxis(axis), static_cast<Sint16>(v * 32767.0f)) ==
           0;
}

bool SetVirtualGamepadButton(GamepadButton button, bool down) {
    const int b = sdlButton(button);
    if (!g_virtualJoystick || b < 0) return false;
    return SDL_JoystickSetVirtualButton(g_virtualJoystick, b, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

// The handle is closed before its device is detached. With nothing attached both steps are
// skipped, so shutdown can call it regardless.
void DetachVirtualGamepad() {
    if (g_virtualJoystick) SDL_JoystickClose(g_virtualJoystick);
    g_virtualJoystick = nullptr;
    if (g_virtualPad >= 0) SDL_JoystickDetachVirtual(g_virtualPad);
    g_virtualPad = -1;
}

}  // namespace engine::window
