/*
 * Keeps a renderer's material list, which is either shared with others or its own, as told by one
 * flag. The shared setters clear the flag, and the next call that asks for own materials replaces
 * each entry by a copy and sets it. Bounds and visibility are worked out on demand from the mesh
 * filter on the same object.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/MeshFilter.h"

namespace engine {

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    materials_ = std::move(m);
    instanced_ = false;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_.front() = std::move(m);
    instanced_ = false;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    if (!instanced_) {
        for (auto& m : materials_) {
            if (!m) continue;
            auto copy = std::make_shared<Material>(*m);
            copy->name = m->name + " (Instance)";
            m = std::move(copy);
        }
        instanced_ = true;
    }
    return materials_;
}

// Takes the given materials as this renderer's own without copying them, so a later materials()
// call leaves them as they are.
void MeshRenderer::setMaterials(std::vector<std::shared_ptr<Material>> m) {
    materials_ = std::move(m);
    instanced_ = true;
}

std::shared_ptr<Material> MeshRenderer::material() {
    const auto& list = materials();
    return list.empty() ? nullptr : list.front();
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
    // Run first, so the entries behind the front one are own copies too.
    materials();
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_.front() = std::move(m);
}

Bounds MeshRenderer::bounds() const {
    const auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return Bounds(transform()->position(), Vector3(0));
    return filter->sharedMesh()->bounds().Transformed(transform()->localToWorldMatrix());
}

bool MeshRenderer::isVisible() const {
    const auto* filter = GetComponent<MeshFilter>();
    return isActiveAndEnabled() && filter && filter->sharedMesh() && filter->sharedMesh()->vertexCount() > 0;
}

}  // namespace engine
