/*
 * Moves the camera after the car each frame and picks its field of view. LateUpdate first updates
 * the orbit angles, then places the camera for the current view, and last derives the car's speed
 * from the position kept from the previous update. Only the third-person view uses the orbit
 * angles and the remembered yaw; the field of view is updated in every view.
 */
#include "platform/vehicle/CarCamera.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine::vehicle {

void CarCamera::ChangeCamera() {
    ++cameraSwitchCount;
    if (cameraSwitchCount >= kCameraModeCount || cameraSwitchCount < 0) cameraSwitchCount = 0;
    cameraMode = static_cast<CameraMode>(cameraSwitchCount);
    // Runs on each switch, so a changed cameraMode alone leaves the lights as they were.
    if (GameObject* lights = hideInFirstPerson.get()) lights->SetActive(cameraMode != CameraMode::FPS);
}

float CarCamera::GetAxis(const std::string& axis) const {
    if (axisSource_) return axisSource_(axis);
    return Input::GetAxis(axis);
}

void CarCamera::LateUpdate() {
    Transform* target = playerCar.get();
    if (!target) return;
    const float dt = Time::deltaTime();
    Transform* self = transform();

    if (orbitReset) {
        orbitX = math::Lerp(orbitX, 0.0f, 2.0f * dt);
        orbitY = math::Lerp(orbitY, 0.0f, 2.0f * dt);
    } else {
        orbitX += GetAxis("Mouse X") * orbitSpeed;
        orbitY = math::Clamp(orbitY - GetAxis("Mouse Y") * orbitSpeed, -20.0f, 60.0f);
    }

    const Vector3 carPos = target->position();
    const Vector3 carFwd = target->forward();
    switch (cameraMode) {
        case CameraMode::TPS: {
            const float carYaw = std::atan2(carFwd.x, carFwd.z) * math::Rad2Deg;
            const float currentYaw =
                hasSetRotation_ && self->rotation() == setRotation_ ? setYaw_ : self->eulerAngles().y;
            // Takes the short way round: car yaw -170 and camera yaw 170 give -340 + 540 = 200,
            // less 180, so a turn of 20 degrees, not -340.
            float delta = std::fmod(carYaw + orbitX - currentYaw + 540.0f, 360.0f) - 180.0f;
            // The clamp stops a long frame from turning past the goal.
            const float yaw = currentYaw + delta * math::Clamp01(TPSRotationDamping * dt);
            const Quaternion rot = math::Euler(Vector3(TPSPitchAngle + orbitY, yaw, 0));
            const Vector3 back = rot * Vector3(0, 0, -TPSDistance);
            self->SetPositionAndRotation(carPos + back + Vector3(0, TPSHeight, 0), rot);
            hasSetRotation_ = true;
            // Read back from the transform, so next frame's equality test compares like with like.
            setRotation_ = self->rotation();
            setYaw_ = yaw - 360.0f * std::floor(yaw / 360.0f);
            break;
        }
        case CameraMode::FPS:
            self->SetPositionAndRotation(target->TransformPoint(Vector3(-0.35f, 1.1f, 0.1f)),
                                         target->rotation());
            break;
        case CameraMode::WHEEL:
            self->SetPositionAndRotation(target->TransformPoint(Vector3(-1.1f, 0.4f, 0.8f)),
                                         target->rotation());
            break;
        case CameraMode::FIXED:
            // Only turns the camera; its position stays where it was.
            self->LookAt(carPos);
            break;
        case CameraMode::TOP:
            self->SetPositionAndRotation(carPos + Vector3(0, 25, 0), math::Euler(Vector3(90, 0, 0)));
            break;
    }
    // Field of view grows with the car's speed (measured from its movement) up to the maximum.
    if (dt > 0 && hasLastCarPos_) {
        // Needs a previous position and a nonzero dt to divide by. At 90 km/h the default goal is
        // halfway, 60 degrees.
        const float kmh = glm::length(carPos - lastCarPos_) / dt * 3.6f;
        const float goal = math::Lerp(TPSMinimumFOV, TPSMaximumFOV, kmh / 180.0f);
        fieldOfView = math::Lerp(fieldOfView, goal, 2.0f * dt);
    }
    lastCarPos_ = carPos;
    hasLastCarPos_ = true;
}

}  // namespace engine::vehicle
