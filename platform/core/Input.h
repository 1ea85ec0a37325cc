#pragma once
// Keyboard, mouse, touches, tilt and named axes. The window backend (or a test) feeds the
// state with the Set* functions; the engine clears the per-frame "down"/"up" flags at the end
// of every frame.

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    F1,
    F12,
    Count
};

/// Gamepad sticks (-1..1, right and down positive) and triggers (0..1).
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
/// Gamepad buttons by position (South is the bottom face button).
enum class GamepadButton {
    South,
    East,
    West,
    North,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    LeftStick,
    RightStick,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKeyDown();
    /// Value of a named axis ("Horizontal", "Vertical", "Mouse X", ...), 0 when never set.
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name) { return GetAxis(name); }
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static int touchCount();
    static Touch GetTouch(int index);
    static Vector3 acceleration();
    /// The first connected gamepad (the window backend opens it); all zero when none is connected.
    static bool gamepadConnected();
    static float GetGamepadAxis(GamepadAxis a);
    static bool GetGamepadButton(GamepadButton b);
    static bool GetGamepadButtonDown(GamepadButton b);

    // Feeding the state.
    static void SetKey(KeyCode k, bool down);
    static void SetAxis(const std::string& name, float value);
    static void SetMouseButton(int button, bool down);
    static void SetMousePosition(const Vector2& p);
    static void SetTouches(std::vector<Touch> touches);
    static void SetAcceleration(const Vector3& a);
    /// Disconnecting also releases every gamepad axis and button.
    static void SetGamepadConnected(bool connected);
    static void SetGamepadAxis(GamepadAxis a, float value);
    static void SetGamepadButton(GamepadButton b, bool down);
    /// Clears the flags that last one frame (called by the engine after each frame).
    static void EndFrame();
    /// Back to nothing pressed, no axes, no touches.
    static void Reset();
};

}  // namespace engine
