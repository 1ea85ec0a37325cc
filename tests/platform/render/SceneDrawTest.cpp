// The 3D pass of the GL renderer in a real window: material colours where the camera projects
// them, emission, the sky from the render settings, the sun's shadows and instanced batches.
#include <cstdlib>

#include "WindowFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace wintest {
namespace {

// Builds an axis-aligned cube of edge s around the origin with four separate vertices per face, 24
// in all. Because no vertex is shared between faces, RecalculateNormals gives flat normals instead
// of blending them across the edges. Six faces of two triangles make the 12 triangles that the
// draw call test counts on.
std::shared_ptr<Mesh> cube(float s) {
    auto m = std::make_shared<Mesh>("cube");
    std::vector<Vector3> v;
    std::vector<int> t;
    const Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& f : n) {
        // The helper axis must not be parallel to the face normal, or the cross product below
        // would be zero and the face would collapse. The two Y faces therefore start from X and
        // the others from Y.
        Vector3 u = std::abs(f.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        const Vector3 w = glm::cross(f, u);
        u = glm::cross(w, f);
        // Taken before the four pushes, so the indices point at this face's own corners: the
        // second face starts at 4 and adds 4, 5, 6 and 4, 6, 7.
        const int b = static_cast<int>(v.size());
        const float h = s / 2;
        // The corners go round the face so that the cross product of the first two edges points
        // along f, outwards. For f = +X and s = 1.2 the first corner is (0.6, -0.6, -0.6).
        // Changing the order on its own would turn the recalculated normals inwards.
        v.push_back((f - u - w) * h);
        v.push_back((f + u - w) * h);
        v.push_back((f + u + w) * h);
        v.push_back((f - u + w) * h);
        t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    m->setVertices(v);
    m->setTriangles(t);
    m->RecalculateNormals();
    return m;
}

// Makes one drawable object from a mesh the caller may share between objects and a material
// created afresh on each call, so recolouring one object cannot change another.
GameObject* solid(const std::string& name, const std::shared_ptr<Mesh>& mesh, const Color& c,
                  const Vector3& pos, const Vector3& scale = {1, 1, 1}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->setPosition(pos);
    go->transform()->setLocalScale(scale);
    go->AddComponent<MeshFilter>()->setSharedMesh(mesh);
    auto mat = std::make_shared<Material>(name);
    mat->setColor(c);
    go->AddComponent<MeshRenderer>()->setSharedMaterial(mat);
    return go;
}

// The view direction is lookAt - pos, so the two points must differ. Like the other scene helpers
// this creates objects in the active scene and is meant to be called from the build callback given
// to open().
Camera* camera(const Vector3& pos, const Vector3& lookAt) {
    GameObject* go = GameObject::Create("Camera");
    go->setTag("MainCamera");
    go->transform()->setPosition(pos);
    go->transform()->setRotation(math::LookRotation(lookAt - pos));
    return go->AddComponent<Camera>();
}

// The angles are in degrees and the light shines along the rotated forward axis: {90, 0, 0} points
// it straight down, which the shadow test needs for its geometry.
Light* sun(const Vector3& euler, LightShadows shadows) {
    GameObject* go = GameObject::Create("Sun");
    go->transform()->setRotation(math::Euler(euler));
    Light* l = go->AddComponent<Light>();
    l->type = LightType::Directional;
    l->intensity = 1.0f;
    l->shadows = shadows;
    return l;
}

/// Screen pixel (lower-left origin) of a world point seen by a camera over the whole frame.
Vector2 project(const Camera& cam, const Vector3& p, int w, int h) {
    // The aspect ratio has to be that of the frame being read, otherwise the computed pixel drifts
    // sideways from where the renderer put the point.
    const Vector4 clip = cam.projectionMatrix(static_cast<float>(w) / static_cast<float>(h)) *
                         cam.worldToCameraMatrix() * Vector4(p, 1);
    // The perspective divide is only meaningful for a point in front of the camera, where w is
    // positive.
    const Vector3 ndc = Vector3(clip) / clip.w;
    // Maps -1..1 to the frame size with y upwards, as at() expects: ndc.y = 0.5 in a frame 320
    // high gives 0.75 * 320 = 240.
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(w), (ndc.y * 0.5f + 0.5f) * static_cast<float>(h)};
}

TEST_F(WindowTest, MaterialColourShowsWhereTheCameraProjectsTheMesh) {
    Camera* cam = nullptr;
    GameObject* box = nullptr;
    const Vector3 where(1.5f, 0.5f, 2.0f);
    // The callback runs inside open(), when the scene is loaded, so cam and box are set once
    // open() returns and stay valid while that scene is active.
    open([&] {
        RenderSettings::setAmbientLight(Color(0.5f, 0.5f, 0.5f));
        sun({40, 20, 0}, LightShadows::None);
        cam = camera({0, 1.5f, -6}, {0, 0.5f, 0});
        box = solid("Box", cube(1.2f), Color(0.9f, 0.1f, 0.1f), where);
    });
    frames();
    const Vector2 p = project(*cam, where, image.width, image.height);
    const Rgb red = at(p.x, p.y);
    // Lighting scales the colour, so the test compares channels with each other and asks only for
    // a minimum brightness instead of exact values.
    EXPECT_GT(red.r, 2 * red.g);
    EXPECT_GT(red.r, 2 * red.b);
    EXPECT_GT(red.r, 80);

    // The change is made between frames on a live renderer and must show in the next ones. Neither
    // box nor camera moves, so p still hits the mesh.
    box->GetComponent<MeshRenderer>()->material()->setColor(Color(0.1f, 0.2f, 0.9f));
    frames();
    const Rgb blue = at(p.x, p.y);
    EXPECT_GT(blue.b, 2 * blue.r);
    // Beside the mesh: not its colour.
    const Vector2 beside = project(*cam, where + Vector3(-3, 0, 0), image.width, image.height);
    const Rgb other = at(beside.x, beside.y);
    // The sample lies 3 units left of the centre while the box reaches only 0.6, so it may have
    // any colour that is not both clearly blue and bright.
    EXPECT_FALSE(other.b > 2 * other.r && other.b > 80);
}

TEST_F(WindowTest, EmissionLightsAnUnlitMaterial) {
    Camera* cam = nullptr;
    GameObject* lamp = nullptr;
    open([&] {
        // With no light, black ambient and a black background instead of the sky, emission is the
        // only thing left that can brighten the pixel.
        RenderSettings::setAmbientLight(Color::black());
        cam = camera({0, 0, -5}, {0, 0, 0});
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color::black();
        lamp = solid("Lamp", cube(1), Color(0.2f, 0.2f, 0.2f), {0, 0, 0});
    });
    frames();
    const Vector2 p = project(*cam, {0, 0, 0}, image.width, image.height);
    EXPECT_LT(at(p.x, p.y).r, 30);
    auto mat = lamp->GetComponent<MeshRenderer>()->material();
    // The keyword and the colour are both set before the next frame. The same pixel must then go
    // from under 30 to over 200 in red.
    mat->EnableKeyword("_EMISSION");
    mat->setEmissionColor(Color(1, 0.2f, 0.1f));
    frames();
    EXPECT_GT(at(p.x, p.y).r, 200);
}

TEST_F(WindowTest, SkyColourFollowsTheSkyMaterial) {
    std::shared_ptr<Material> sky;
    open([&] {
        camera({0, 1, 0}, {0, 1.2f, 10});
        sky = std::make_shared<Material>("sky", "Skybox");
        sky->SetColor("_SkyTint", Color(0.1f, 0.3f, 0.9f));
        sky->SetColor("_HorizonColor", Color(0.6f, 0.75f, 0.95f));
        RenderSettings::setSkybox(sky);
    });
    frames();
    // Five pixels below the top edge, where this nearly level camera sees the upper part of the
    // sky. The scene has no mesh, so nothing can cover it.
    const Rgb blue = at(static_cast<float>(image.width) / 2, static_cast<float>(image.height) - 5);
    EXPECT_GT(blue.b, blue.r + 60);

    // Only the material is edited and setSkybox is not called again: the render settings hold the
    // same object, so the new colours must arrive by themselves.
    sky->SetColor("_SkyTint", Color(0.9f, 0.45f, 0.2f));
    sky->SetColor("_HorizonColor", Color(1.0f, 0.7f, 0.4f));
    frames();
    const Rgb sunset = at(static_cast<float>(image.width) / 2, static_cast<float>(image.height) - 5);
    EXPECT_GT(sunset.r, sunset.b + 60);
}

TEST_F(WindowTest, TheSunCastsShadowsWhenItsLightDoes) {
    Light* light = nullptr;
    Camera* cam = nullptr;
    open([&] {
        RenderSettings::setAmbientLight(Color(0.2f, 0.2f, 0.2f));
        light = sun({90, 0, 0}, LightShadows::Soft);  // straight down
        cam = camera({0, 12, -10}, {0, 0, 2});
        solid("Ground", cube(1), Color(0.8f, 0.8f, 0.8f), {0, -0.5f, 0}, {40, 1, 40});
        // The block spans z from -1.5 to 1.5 and hangs with its underside at y = 2.75, while the
        // ground's top is at y = 0. The camera's ray to the shaded point passes the block's height
        // at about z = -3.4, so the block does not hide the shadow being sampled.
        solid("Block", cube(1), Color(0.8f, 0.8f, 0.8f), {0, 3, 0}, {3, 0.5f, 3});
    });
    frames();
    // The ground just in front of the block (lit) and under its edge towards the camera: the
    // ground at z = -1.3 lies in the block's shadow, z = -4 does not.
    const Vector2 shaded = project(*cam, {0, 0, -1.3f}, image.width, image.height);
    const Vector2 lit = project(*cam, {0, 0, -4}, image.width, image.height);
    const int shadowed = at(shaded.x, shaded.y).r, open_ = at(lit.x, lit.y).r;
    // Optional aid for looking at the frame: it is written only when the variable names a
    // directory, and the checks do not depend on it.
    if (const char* dump = std::getenv("RALLY_TEST_DUMP")) WritePng(std::string(dump) + "/shadow.png", image);
    EXPECT_LT(shadowed + 60, open_);
    // The same two pixels are read again with shadows off. Their near equality shows that the
    // earlier difference came from the shadow and not from the viewing angle.
    light->shadows = LightShadows::None;
    frames();
    EXPECT_NEAR(at(shaded.x, shaded.y).r, at(lit.x, lit.y).r, 12);
}

TEST_F(WindowTest, RepeatedMeshesAreOneDrawCall) {
    open([&] {
        sun({50, 30, 0}, LightShadows::None);
        camera({0, 20, -30}, {0, 0, 0});
        // Created once outside the loop, because a cube() call per object would give a hundred
        // different meshes with nothing to batch.
        auto mesh = cube(1);
        // A 10 by 10 grid with 2 units between centres, from -9 to 9: i = 37 lands at x = 5, z =
        // -3. Each object has its own material and its own green, so batching must carry the
        // colour per instance.
        for (int i = 0; i < 100; ++i)
            solid("Tree" + std::to_string(i), mesh, Color(0.1f, 0.5f + 0.004f * static_cast<float>(i), 0.1f),
                  {static_cast<float>(i % 10) * 2 - 9, 0, static_cast<float>(i / 10) * 2 - 9});
    });
    frames();
    const render::RenderStats& s = stack.renderer().stats();
    // The exact count shows that the whole grid was drawn, that the figures cover one frame
    // although frames() ran two, and that the sky adds no triangles.
    EXPECT_EQ(s.triangles, 100 * 12);
    EXPECT_LE(s.drawCalls, 2) << "one instanced call for the meshes, one for the sky";
}

}  // namespace
}  // namespace wintest
