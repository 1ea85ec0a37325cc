/*
 * Merges the keyboard, the gamepad and the on-screen controls into one CarInputs per call. Each
 * source is read in turn into the same result: pedals keep the largest value, steering keeps the
 * source furthest from centre. The steering ramps and the last shift state live in members between
 * calls, so `produce` is meant to run once per frame with that frame's time; a second call would
 * advance the ramps twice and lose the shift press.
 */
#include "platform/vehicle/PlayerCarInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Screen.h"
#include "platform/vehicle/CarSettings.h"

namespace engine::vehicle {

namespace {

/// Moves `value` towards `target` by `rate` per second; back towards 0 by `back` per second.
float approach(float value, float target, float rate, float back, float dt) {
    // MoveTowards stops at the target, so a long frame cannot overshoot. With the default keyboard
    // speeds, full lock takes about 0.33 s (3 per second) and the return 0.2 s (5 per second).
    if (target == 0.0f) return math::MoveTowards(value, 0.0f, back * dt);
    // Turning the other way starts from straight.
    if (value * target < 0.0f) value = 0.0f;
    // After a reversal the same call already moves the new way: from 0.8 towards -1 at rate 3 and
    // dt 0.02 the result is -0.06.
    return math::MoveTowards(value, target, rate * dt);
}

// Opposite sources do not cancel out, and a tie goes to `a`: 0.5 and -0.5 give 0.5.
float strongest(float a, float b) {
    return std::abs(a) >= std::abs(b) ? a : b;
}

}  // namespace

// Touches are tried in index order before the mouse, and the first one inside wins. `where` is
// written, in screen shares, only when the result is true.
bool PlayerCarInput::areaHeld(const Vector4& area, Vector2* where) const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    auto inside = [&](const Vector2& p) {
        const float x = p.x / w, y = p.y / h;
        return x >= area.x && x <= area.x + area.z && y >= area.y && y <= area.y + area.w;
    };
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        // A lifted touch can still be listed in its final frame; skipping it releases the button
        // at once.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        if (inside(t.position)) {
            if (where) *where = Vector2(t.position.x / w, t.position.y / h);
            return true;
        }
    }
    if (Input::GetMouseButton(0) && inside(Input::mousePosition())) {
        if (where) *where = Vector2(Input::mousePosition().x / w, Input::mousePosition().y / h);
        return true;
    }
    return false;
}

CarInputs PlayerCarInput::produce(ICarController*, float dt) {
    const CarSettings& settings = CarSettings::Instance();
    auto held = [&](Button b) {
        return pressed_[static_cast<size_t>(b)] || areaHeld(areas[static_cast<size_t>(b)]);
    };
    CarInputs in;

    // Keyboard.
    const bool up = Input::GetKey(KeyCode::UpArrow) || Input::GetKey(KeyCode::W);
    const bool down = Input::GetKey(KeyCode::DownArrow) || Input::GetKey(KeyCode::S);
    const bool left = Input::GetKey(KeyCode::LeftArrow) || Input::GetKey(KeyCode::A);
    const bool right = Input::GetKey(KeyCode::RightArrow) || Input::GetKey(KeyCode::D);
    const float keyTarget = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    keyboardSteer_ = approach(keyboardSteer_, keyTarget, keyboardSteerSpeed, keyboardReturnSpeed, dt);
    in.gas = up ? 1.0f : 0.0f;
    in.brake = down ? 1.0f : 0.0f;
    in.handbrake = Input::GetKey(KeyCode::Space) ? 1.0f : 0.0f;
    in.steer = keyboardSteer_;
    bool shiftUp = Input::GetKey(KeyCode::E);
    bool shiftDown = Input::GetKey(KeyCode::Q);

    // Gamepad.
    if (Input::gamepadConnected()) {
        in.gas = std::max(in.gas, std::clamp(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 0.0f, 1.0f));
        in.brake =
            std::max(in.brake, std::clamp(Input::GetGamepadAxis(GamepadAxis::LeftTrigger), 0.0f, 1.0f));
        if (Input::GetGamepadButton(GamepadButton::South)) in.handbrake = 1.0f;
        float stick = std::clamp(Input::GetGamepadAxis(GamepadAxis::LeftX), -1.0f, 1.0f);
        // Rescaling keeps the steering continuous at the edge of the dead zone: with 0.12, a stick
        // at 0.12 gives 0, 0.56 gives 0.44 / 0.88 = 0.5, and 1 still gives full lock.
        if (std::abs(stick) < stickDeadZone)
            stick = 0.0f;
        else
            stick = (stick - std::copysign(stickDeadZone, stick)) / (1.0f - stickDeadZone);
        in.steer = strongest(in.steer, stick);
        shiftUp = shiftUp || Input::GetGamepadButton(GamepadButton::RightShoulder);
        shiftDown = shiftDown || Input::GetGamepadButton(GamepadButton::LeftShoulder);
    }

    // On-screen controls.
    if (held(Button::Gas)) in.gas = 1.0f;
    if (held(Button::Brake)) in.brake = 1.0f;
    if (held(Button::Handbrake)) in.handbrake = 1.0f;
    float screenSteer = 0.0f;
    switch (settings.mobileController) {
        case MobileControllerType::TouchScreen: {
            const float target = (held(Button::Right) ? 1.0f : 0.0f) - (held(Button::Left) ? 1.0f : 0.0f);
            buttonSteer_ =
                approach(buttonSteer_, target, settings.UIButtonSensitivity, settings.UIButtonGravity, dt);
            screenSteer = buttonSteer_;
            break;
        }
        case MobileControllerType::Gyro:
            // Clearing the ramp makes the buttons start from straight if the control type changes
            // back to TouchScreen.
            buttonSteer_ = 0.0f;
            // The floor of 0.05 keeps a zero or negative `tiltFullLock` from dividing by zero or
            // flipping the steering.
            screenSteer = std::clamp(Input::acceleration().x / std::max(0.05f, tiltFullLock), -1.0f, 1.0f);
            break;
        case MobileControllerType::SteeringWheel: {
            buttonSteer_ = 0.0f;
            Vector2 at;
            // NaN compares false with everything, so only isnan can detect the released wheel; an
            // angle set by the interface takes precedence over a touch.
            if (!std::isnan(wheelAngle_)) {
                screenSteer = std::clamp(wheelAngle_, -1.0f, 1.0f);
            } else if (areaHeld(wheelArea, &at)) {
                const float centre = wheelArea.x + wheelArea.z * 0.5f;
                // With the default area the centre is 0.17 and the half width 0.15, so a touch at
                // 0.245 steers 0.5.
                screenSteer = std::clamp((at.x - centre) / (wheelArea.z * 0.5f), -1.0f, 1.0f);
            }
            break;
        }
    }
    in.steer = std::clamp(strongest(in.steer, screenSteer), -1.0f, 1.0f);

    // Shift requests fire once per press.
    in.gearUp = shiftUp && !wasShiftUp_;
    in.gearDown = shiftDown && !wasShiftDown_;
    // The stored state is that of key and shoulder button combined: pressing one while the other
    // is held requests no second shift.
    wasShiftUp_ = shiftUp;
    wasShiftDown_ = shiftDown;
    return in;
}

}  // namespace engine::vehicle
