/*
 * Keeps one shared input state that the setters write and the getters read. Held flags last until
 * the next change, while down and up flags are raised by a change and stay until EndFrame clears
 * them. Input must therefore be fed before the frame's readers run, and EndFrame called after
 * them. A press and release fed within one frame leaves both flags raised although the key is no
 * longer held.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace engine {

namespace {
constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 3;
struct InputState {
    std::array<bool, kKeys> key{}, down{}, up{};
    std::array<bool, kButtons> button{}, buttonDown{}, buttonUp{};
    std::unordered_map<std::string, float> axes;
    Vector2 mouse{0, 0};
    std::vector<Touch> touches;
    Vector3 accel{0, 0, 0};
    bool pad = false;
    std::array<float, static_cast<int>(GamepadAxis::Count)> padAxis{};
    std::array<bool, static_cast<int>(GamepadButton::Count)> padButton{}, padDown{};
};
InputState& st() {
    static InputState s;
    return s;
}
// Does no range check, and the key getters index with the result directly, so they need a KeyCode
// below Count.
int idx(KeyCode k) {
    return static_cast<int>(k);
}
bool validButton(int b) {
    return b >= 0 && b < kButtons;
}
// Works for both gamepad enums because each ends in Count, which is itself rejected.
template <class E>
bool validPad(E e) {
    return static_cast<int>(e) >= 0 && static_cast<int>(e) < static_cast<int>(E::Count);
}
}  // namespace

bool Input::GetKey(KeyCode k) {
    return st().key[idx(k)];
}
bool Input::GetKeyDown(KeyCode k) {
    return st().down[idx(k)];
}
bool Input::GetKeyUp(KeyCode k) {
    return st().up[idx(k)];
}
// Mouse buttons count as keys here; gamepad buttons do not.
bool Input::anyKeyDown() {
    for (bool d : st().down)
        if (d) return true;
    for (bool d : st().buttonDown)
        if (d) return true;
    return false;
}
float Input::GetAxis(const std::string& name) {
    // Uses find rather than operator[], so asking for an unknown axis does not add an entry.
    auto it = st().axes.find(name);
    return it == st().axes.end() ? 0.0f : it->second;
}
bool Input::GetMouseButton(int b) {
    return validButton(b) && st().button[b];
}
bool Input::GetMouseButtonDown(int b) {
    return validButton(b) && st().buttonDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    return validButton(b) && st().buttonUp[b];
}
Vector2 Input::mousePosition() {
    return st().mouse;
}
int Input::touchCount() {
    return static_cast<int>(st().touches.size());
}
Touch Input::GetTouch(int i) {
    // An index out of range gives a default Touch, whose phase is Began, so check touchCount
    // first.
    if (i < 0 || i >= touchCount()) return {};
    return st().touches[i];
}
Vector3 Input::acceleration() {
    return st().accel;
}
bool Input::gamepadConnected() {
    return st().pad;
}
float Input::GetGamepadAxis(GamepadAxis a) {
    return validPad(a) ? st().padAxis[static_cast<int>(a)] : 0.0f;
}
bool Input::GetGamepadButton(GamepadButton b) {
    return validPad(b) && st().padButton[static_cast<int>(b)];
}
bool Input::GetGamepadButtonDown(GamepadButton b) {
    return validPad(b) && st().padDown[static_cast<int>(b)];
}

void Input::SetKey(KeyCode k, bool d) {
    InputState& s = st();
    const int i = idx(k);
    // Index 0 is KeyCode::None, which is never recorded as pressed.
    if (i <= 0 || i >= kKeys) return;
    // Only a change raises a flag: repeated presses of a key already held do not raise down again.
    if (d && !s.key[i]) s.down[i] = true;
    if (!d && s.key[i]) s.up[i] = true;
    s.key[i] = d;
}
void Input::SetAxis(const std::string& name, float v) {
    st().axes[name] = v;
}
void Input::SetMouseButton(int b, bool d) {
    if (!validButton(b)) return;
    InputState& s = st();
    if (d && !s.button[b]) s.buttonDown[b] = true;
    if (!d && s.button[b]) s.buttonUp[b] = true;
    s.button[b] = d;
}
void Input::SetMousePosition(const Vector2& p) {
    st().mouse = p;
}
// Replaces the whole list. EndFrame leaves touches alone, so the feeder must pass an empty list
// once the fingers have lifted.
void Input::SetTouches(std::vector<Touch> t) {
    st().touches = std::move(t);
}
void Input::SetAcceleration(const Vector3& a) {
    st().accel = a;
}
void Input::SetGamepadConnected(bool connected) {
    InputState& s = st();
    s.pad = connected;
    if (!connected) {
        s.padAxis.fill(0.0f);
        s.padButton.fill(false);
        s.padDown.fill(false);
    }
}
void Input::SetGamepadAxis(GamepadAxis a, float v) {
    if (!validPad(a)) return;
    const bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
    // For example, -0.2 becomes 0 on a trigger but stays -0.2 on a stick, and 1.5 becomes 1 on
    // either.
    st().padAxis[static_cast<int>(a)] = std::clamp(v, trigger ? 0.0f : -1.0f, 1.0f);
}
void Input::SetGamepadButton(GamepadButton b, bool d) {
    if (!validPad(b)) return;
    InputState& s = st();
    const int i = static_cast<int>(b);
    if (d && !s.padButton[i]) s.padDown[i] = true;
    s.padButton[i] = d;
}
void Input::EndFrame() {
    InputState& s = st();
    s.down.fill(false);
    s.up.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.padDown.fill(false);
}
void Input::Reset() {
    st() = InputState{};
}

}  // namespace engine
