#pragma once
// A camera looking along its transform's forward axis. The window renderer draws the enabled
// cameras in order of `depth` (lowest first); headless runs only keep the state.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    float depth = 0.0f;
    /// Layers drawn (bit per layer; 0 draws nothing).
    int cullingMask = ~0;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    /// Normalised viewport rectangle on the screen.
    Rect rect{0, 0, 1, 1};
    /// The colour-grading effect on this camera's picture (switched by the graphics quality).
    bool colorGrading = false;

    /// The first enabled camera on an active object tagged "MainCamera" (null if none).
    static Camera* main();
    /// Every enabled camera on an active object, in creation order.
    static std::vector<Camera*> allCameras();

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix(float aspect) const;
};

}  // namespace engine
