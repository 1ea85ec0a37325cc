#pragma once
// Generated car resources: for every car N and skin M of the car records, the model prefab
// "c{N+1}v{M+1}" (parts "Body" with the material "c{N+1}v{M+1}_body", "Front", "Bumper",
// "Hood", "Glass", each drawn at its part's local origin) and the icon sprite
// "carIcons/c{N+1}v{M+1}".

#include <memory>

namespace engine {
class Engine;
class Mesh;
}  // namespace engine

namespace game::content {

void RegisterCarResources(engine::Engine& engine);

/// A box mesh of the given size centred at `centre` (faces outwards).
std::shared_ptr<engine::Mesh> boxMesh(float sx, float sy, float sz, float cx, float cy, float cz);

}  // namespace game::content
