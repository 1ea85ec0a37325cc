#pragma once
// The player as the driver: keyboard, gamepad and the on-screen controls of the control type
// chosen in the settings (CarSettings::mobileController).
//
// Contract:
// - Keyboard: up arrow or W gas, down arrow or S brake, left/right arrows or A/D steer, space
//   the handbrake, E and Q shift up and down (manual gearbox). Steering moves towards the keys'
//   direction at `keyboardSteerSpeed` per second and back to straight at `keyboardReturnSpeed`.
// - Gamepad (Input's gamepad state, when one is connected): right trigger gas, left trigger
//   brake, left stick steer (with a small dead zone), South button handbrake, right and left
//   shoulder shift up and down.
// - On-screen controls: buttons held down by the interface (`press`) or by touches and the
//   mouse inside their screen areas. What they do depends on the control type:
//   TouchScreen: left and right buttons steer, moving the steering towards their side at
//   `UIButtonSensitivity` per second and back at `UIButtonGravity` (CarSettings);
//   Gyro: the device's tilt (Input::acceleration().x, full lock at `tiltFullLock`) steers;
//   SteeringWheel: a touch on the wheel area turns it, steering by its distance from the
//   wheel's centre (full lock at the area's edge), or `setWheelAngle` from the interface.
//   Gas, brake and handbrake buttons work in every control type.
// - Per frame the strongest source wins for each input (a key, a button or the gamepad).

#include <array>
#include <limits>

#include "platform/core/Math.h"
#include "platform/vehicle/ICarInputSource.h"

namespace engine::vehicle {

class PlayerCarInput : public ICarInputSource {
public:
    enum class Button { Gas, Brake, Left, Right, Handbrake, Count };

    /// Holds or releases an on-screen button (called by the interface's pointer events).
    void press(Button b, bool down) { pressed_[static_cast<size_t>(b)] = down; }
    bool pressed(Button b) const { return pressed_[static_cast<size_t>(b)]; }
    /// Steering wheel control type: the interface's wheel turned to -1..1 (NaN: released).
    void setWheelAngle(float share) { wheelAngle_ = share; }

    /// Screen areas of the on-screen controls, as (x, y, width, height) shares of the screen
    /// from the bottom left.
    std::array<Vector4, static_cast<size_t>(Button::Count)> areas{
        Vector4(0.86f, 0.02f, 0.12f, 0.2f),   // Gas
        Vector4(0.72f, 0.02f, 0.12f, 0.2f),   // Brake
        Vector4(0.02f, 0.02f, 0.12f, 0.2f),   // Left
        Vector4(0.16f, 0.02f, 0.12f, 0.2f),   // Right
        Vector4(0.86f, 0.25f, 0.12f, 0.15f),  // Handbrake
    };
    /// Steering wheel area (x, y, width, height shares).
    Vector4 wheelArea{0.02f, 0.02f, 0.3f, 0.4f};

    float keyboardSteerSpeed = 3.0f;
    float keyboardReturnSpeed = 5.0f;
    float tiltFullLock = 0.5f;  // sideways acceleration (in g) that gives full lock
    float stickDeadZone = 0.12f;

protected:
    CarInputs produce(ICarController* car, float dt) override;

private:
    bool areaHeld(const Vector4& area, Vector2* where = nullptr) const;

    std::array<bool, static_cast<size_t>(Button::Count)> pressed_{};
    float wheelAngle_ = std::numeric_limits<float>::quiet_NaN();
    float keyboardSteer_ = 0.0f;
    float buttonSteer_ = 0.0f;
    bool wasShiftUp_ = false, wasShiftDown_ = false;
};

}  // namespace engine::vehicle
