/*
 * Finds cameras by scanning the current engine's components on each call, and builds view and
 * projection matrices from the transform and the camera's fields.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"

namespace engine {

Camera* Camera::main() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    for (Component* c : e->components()) {
        if (!c || !c->isActiveAndEnabled() || c->destroyPending()) continue;
        // The first match in the engine's component order wins, whatever its depth.
        if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->CompareTag("MainCamera")) return cam;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    Engine* e = Engine::current();
    if (!e) return out;
    for (Component* c : e->components()) {
        if (!c || !c->isActiveAndEnabled() || c->destroyPending()) continue;
        if (auto* cam = dynamic_cast<Camera*>(c)) out.push_back(cam);
    }
    return out;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Camera space looks down -Z (right-handed), the object looks along +Z.
    const Matrix4x4 flip = glm::scale(Matrix4x4(1.0f), Vector3(1, 1, -1));
    const Matrix4x4 pose =
        glm::translate(Matrix4x4(1.0f), transform()->position()) * glm::mat4_cast(transform()->rotation());
    // The inverse pose brings world points into object space, then the flip negates z: a point 5
    // ahead ends at z = -5. Scale is left out of the pose, so a scaled object does not stretch the
    // view.
    return flip * glm::inverse(pose);
}

Matrix4x4 Camera::projectionMatrix(float aspect) const {
    // The size is half the view's height: size 5 at aspect 2 shows 20 by 10 units.
    if (orthographic)
        return glm::ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                          orthographicSize, nearClipPlane, farClipPlane);
    return glm::perspective(fieldOfView * math::Deg2Rad, aspect, nearClipPlane, farClipPlane);
}

}  // namespace engine
