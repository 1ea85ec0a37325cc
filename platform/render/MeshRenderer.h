#pragma once
// Draws its object's MeshFilter mesh with a list of materials (one per sub-mesh). The window
// renderer draws enabled renderers on active objects; headless runs only keep the state.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/geometry/Bounds.h"
#include "platform/render/Material.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class MeshRenderer : public Component {
public:
    /// The shared materials (changing one changes every renderer that uses it).
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    std::shared_ptr<Material> sharedMaterial() const {
        return materials_.empty() ? nullptr : materials_.front();
    }
    void setSharedMaterial(std::shared_ptr<Material> m);

    /// This renderer's own materials: on first use each shared material is copied (named
    /// "<name> (Instance)") and the copies replace the shared ones in this renderer.
    const std::vector<std::shared_ptr<Material>>& materials();
    void setMaterials(std::vector<std::shared_ptr<Material>> m);
    std::shared_ptr<Material> material();
    void setMaterial(std::shared_ptr<Material> m);

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    /// World box of the filter's mesh (empty box at the object's position without a mesh).
    Bounds bounds() const;
    /// Visible: enabled, on an active object, with a mesh (what the window renderer draws).
    bool isVisible() const;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    bool instanced_ = false;
};

}  // namespace engine
