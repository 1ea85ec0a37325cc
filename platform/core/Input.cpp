#include "platform/core/Input.h"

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
};
InputState& st() {
    static InputState s;
    return s;
}
int idx(KeyCode k) {
    return static_cast<int>(k);
}
bool validButton(int b) {
    return b >= 0 && b < kButtons;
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
bool Input::anyKeyDown() {
    for (bool d : st().down)
        if (d) return true;
    for (bool d : st().buttonDown)
        if (d) return true;
    return false;
}
float Input::GetAxis(const std::string& name) {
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
    if (i < 0 || i >= touchCount()) return {};
    return st().touches[i];
}
Vector3 Input::acceleration() {
    return st().accel;
}

void Input::SetKey(KeyCode k, bool d) {
    InputState& s = st();
    const int i = idx(k);
    if (i <= 0 || i >= kKeys) return;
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
void Input::SetTouches(std::vector<Touch> t) {
    st().touches = std::move(t);
}
void Input::SetAcceleration(const Vector3& a) {
    st().accel = a;
}
void Input::EndFrame() {
    InputState& s = st();
    s.down.fill(false);
    s.up.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
}
void Input::Reset() {
    st() = InputState{};
}

}  // namespace engine
