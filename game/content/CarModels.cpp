/*
 * Turns each car record into engine resources: a prefab per skin and an icon sprite. meshesFor
 * shapes five boxes from the car's length, width and height through boxMesh, and
 * RegisterCarResources captures them in one creation function per skin. The engine is handed those
 * functions, and a car's objects are made when one runs, with part adding each box under the root.
 * Names come from selectedCarOpen, so whoever asks for a car must build its name there too.
 */
#include "game/content/CarModels.h"

#include <map>
#include <string>

#include "game/content/GameData.h"
#include "game/frontend/carFirstPos.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Sprite.h"

namespace game::content {

using engine::Vector3;

// Builds 24 vertices and 36 indices, four and six per face. The offset from the centre goes into
// the vertices themselves, so the object that draws the mesh can stay at its parent's origin.
std::shared_ptr<engine::Mesh> boxMesh(float sx, float sy, float sz, float cx, float cy, float cz) {
    auto mesh = std::make_shared<engine::Mesh>("box");
    const float x = sx / 2, y = sy / 2, z = sz / 2;
    // Four vertices per face so each face has its own normal.
    const Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3> v;
    std::vector<int> t;
    for (const Vector3& f : n) {
        // Two axes spanning the face, ordered so (u x w) = f (counter-clockwise seen from outside).
        Vector3 u = std::abs(f.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        // For f = (1,0,0), u starts as (0,1,0), w becomes (0,0,1) and the second cross product
        // gives u = (0,1,0) again. The y faces start from the x axis instead, because a u parallel
        // to f would make both cross products zero and collapse the face.
        Vector3 w = glm::cross(f, u);
        u = glm::cross(w, f);
        const Vector3 c(f.x * x, f.y * y, f.z * z);
        const Vector3 du(u.x * x, u.y * y, u.z * z), dw(w.x * x, w.y * y, w.z * z);
        const int b = static_cast<int>(v.size());
        const Vector3 o(cx, cy, cz);
        v.push_back(o + c - du - dw);
        v.push_back(o + c + du - dw);
        v.push_back(o + c + du + dw);
        v.push_back(o + c - du + dw);
        t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(t));
    mesh->RecalculateNormals();
    return mesh;
}

namespace {

struct CarMeshes {
    std::shared_ptr<engine::Mesh> body, front, bumper, hood, glass;
};

// All parts stack on the body's top at 0.35 + 0.55 H. With H = 1.4 the body spans 0.35 to 1.12,
// and hood and glass both start at 1.12. The car's front is at positive z.
CarMeshes meshesFor(const CarRecord& c) {
    const float L = c.length, W = c.width, H = c.height;
    CarMeshes m;
    m.body = boxMesh(W, H * 0.55f, L * 0.9f, 0, 0.35f + H * 0.275f, 0);
    m.front = boxMesh(W, 0.3f, 0.25f, 0, 0.35f, L * 0.5f - 0.12f);
    m.bumper = boxMesh(W, 0.3f, 0.25f, 0, 0.35f, -L * 0.5f + 0.12f);
    m.hood = boxMesh(W * 0.95f, 0.06f, L * 0.28f, 0, 0.35f + H * 0.55f + 0.03f, L * 0.28f);
    // A hatchback's cabin grows to the rear: it spans -0.35 L to 0.15 L, against -0.26 L to 0.16 L
    // for the others.
    const float cabin = c.hatchback ? L * 0.5f : L * 0.42f;
    m.glass = boxMesh(W * 0.9f, H * 0.4f, cabin, 0, 0.35f + H * 0.55f + H * 0.2f,
                      c.hatchback ? -L * 0.1f : -L * 0.05f);
    return m;
}

engine::GameObject* part(engine::Transform* parent, const std::string& name,
                         const std::shared_ptr<engine::Mesh>& mesh,
                         const std::shared_ptr<engine::Material>& material) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
    go->AddComponent<engine::MeshRenderer>()->setSharedMaterial(material);
    return go;
}

}  // namespace

void RegisterCarResources(engine::Engine& eng) {
    for (const CarRecord& c : cars()) {
        // One set of meshes serves all skins of a car; the captured pointers keep it alive after
        // this function returns.
        const auto meshes = std::make_shared<CarMeshes>(meshesFor(c));
        for (int m = 0; m < static_cast<int>(c.skins.size()); ++m) {
            const std::string name = selectedCarOpen::modelName(c.id, m);
            const engine::Color colour = c.skins[static_cast<size_t>(m)].color;
            eng.registerPrefab(name, [meshes, name, colour](engine::Transform* parent) {
                engine::GameObject* root = engine::GameObject::Create(name, parent);
                root->AddComponent<carFirstPos>();
                // Materials are made anew for each car created, so recolouring one car leaves the
                // others as they are. Four parts share the body material and change colour
                // together.
                auto body = std::make_shared<engine::Material>(name + "_body");
                body->setColor(colour);
                auto glass = std::make_shared<engine::Material>(name + "_glass");
                glass->setColor(engine::Color(0.1f, 0.15f, 0.2f, 0.6f));
                part(root->transform(), "Body", meshes->body, body);
                part(root->transform(), "Front", meshes->front, body);
                part(root->transform(), "Bumper", meshes->bumper, body);
                part(root->transform(), "Hood", meshes->hood, body);
                part(root->transform(), "Glass", meshes->glass, glass);
                return root;
            });
            auto icon = engine::Sprite::Whole(selectedCarOpen::iconName(c.id, m), 256, 128);
            icon->name = selectedCarOpen::iconName(c.id, m);
            eng.registerAsset(icon->name, std::type_index(typeid(engine::Sprite)), icon);
        }
    }
}

}  // namespace game::content
