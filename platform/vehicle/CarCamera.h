#pragma once
// The camera rig of a car: one camera object that follows `playerCar` in one of several views,
// with an orbit mode that recentres behind the car and a replaceable source of input axes.
//
// Contract:
// - Views are chosen by a switch counter: `ChangeCamera()` adds 1 to `cameraSwitchCount`
//   (wrapping to 0 after the last view) and shows view `cameraSwitchCount`. To show view k,
//   set `cameraSwitchCount = k - 1` and call `ChangeCamera()`. View 1 is the first-person
//   (interior) view.
// - Switching into the first-person view hides `hideInFirstPerson` (the car's light object);
//   switching into any other view shows it again.
// - LateUpdate places the camera for the current view (third person: behind the car at
//   `TPSDistance`/`TPSHeight`, pitched by `TPSPitchAngle`, turned with `TPSRotationDamping`,
//   field of view growing with speed up to `TPSMaximumFOV`). While `orbitReset` is on, the
//   orbit offset returns behind the car; input axes "Mouse X"/"Mouse Y" turn it.
// - Axes are read through `GetAxis(name)`: the engine's own axes unless a source was installed
//   with `setInputAxisSource` (the touch-screen source of the map scenes).
// Written by the game: every public field and the switch counter. Read by the game:
// `cameraMode`, `isFirstPerson()`.

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace engine::vehicle {

enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, TOP = 4 };
inline constexpr int kCameraModeCount = 5;

class CarCamera : public Component {
public:
    Ref<Transform> playerCar;  // the car followed
    CameraMode cameraMode = CameraMode::TPS;
    int cameraSwitchCount = 0;

    // Third-person view.
    float TPSDistance = 6.0f;
    float TPSHeight = 2.0f;
    float TPSPitchAngle = 7.0f;  // degrees
    float TPSMinimumFOV = 50.0f;
    float TPSMaximumFOV = 70.0f;
    float TPSRotationDamping = 0.7f;
    float fieldOfView = 50.0f;  // the field of view the rig chose this frame

    // Orbit: offset angles added to the follow view; `orbitReset` recentres them behind the car.
    bool orbitReset = true;
    float orbitX = 0.0f;
    float orbitY = 0.0f;
    float orbitSpeed = 5.0f;

    /// Hidden while the first-person view is shown (the car's lights).
    Ref<GameObject> hideInFirstPerson;

    /// Shows the next view (see the contract above).
    void ChangeCamera();
    bool isFirstPerson() const { return cameraMode == CameraMode::FPS; }

    using AxisSource = std::function<float(const std::string& axis)>;
    /// Installs the source of input axes (empty: back to the engine's own axes).
    void setInputAxisSource(AxisSource source) { axisSource_ = std::move(source); }
    bool hasInputAxisSource() const { return static_cast<bool>(axisSource_); }
    float GetAxis(const std::string& axis) const;

    void LateUpdate() override;

private:
    AxisSource axisSource_;
    Vector3 lastCarPos_{0, 0, 0};
    bool hasLastCarPos_ = false;
    // The rotation this rig set last and its yaw: read back without taking the angles apart
    // again while nothing else turned the camera.
    bool hasSetRotation_ = false;
    Quaternion setRotation_{1, 0, 0, 0};
    float setYaw_ = 0;
};

}  // namespace engine::vehicle
