// Render settings per scene, the main camera, lights and per-renderer materials.

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace {

using namespace engine;

TEST(RenderSettings, BelongToTheActiveSceneAndStartFromDefaultsInANewOne) {
    Engine engine;
    // The material and the cubemap live outside the build callback, so later checks can compare
    // pointers and a scene change does not destroy them.
    auto sky = std::make_shared<Material>("foggySky", "Skybox/Procedural");
    auto cubemap = std::make_shared<Texture>("foggyCube");
    cubemap->isCubemap = true;
    Light* sunSeen = nullptr;
    // The callback runs on each load of "map", and this test loads it twice. Each run creates a
    // new sun and overwrites sunSeen, so a pointer from the first load must not be used after the
    // scene has gone.
    engine.registerScene("map", 2, [&] {
        GameObject* sun = GameObject::Create("Sun");
        auto* light = sun->AddComponent<Light>();
        light->type = LightType::Directional;
        RenderSettings::setFog(true);
        RenderSettings::setFogColor(Color(0.6f, 0.6f, 0.7f));
        RenderSettings::setFogDensity(0.02f);
        RenderSettings::setAmbientLight(Color(0.3f, 0.3f, 0.35f));
        RenderSettings::setSkybox(sky);
        RenderSettings::setDefaultReflectionMode(DefaultReflectionMode::Custom);
        RenderSettings::setCustomReflection(cubemap);
        RenderSettings::setReflectionIntensity(3.0f);  // clamped to 1
        RenderSettings::setSun(light);
        sunSeen = light;
    });
    // An empty scene: whatever the settings report after loading it must be defaults, since
    // nothing here sets them.
    engine.registerScene("garage", 1, [] {});

    engine.loadSceneNow("map");
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogColor(), Color(0.6f, 0.6f, 0.7f));
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.02f);
    EXPECT_EQ(RenderSettings::ambientLight(), Color(0.3f, 0.3f, 0.35f));
    EXPECT_EQ(RenderSettings::skybox(), sky);
    EXPECT_EQ(RenderSettings::customReflection(), cubemap);
    EXPECT_FLOAT_EQ(RenderSettings::reflectionIntensity(), 1.0f);
    EXPECT_EQ(RenderSettings::sun(), sunSeen);
    // The snapshot is a value holding the settings at this moment, taken while fog is still on.
    const RenderSettingsState snap = RenderSettings::snapshot();
    EXPECT_TRUE(snap.fog);
    EXPECT_EQ(snap.sun, sunSeen);
    RenderSettings::setFog(false);  // the quality setting switches fog off
    EXPECT_FALSE(RenderSettings::fog());

    // Loading the next scene must drop the skybox, the sun and the custom reflection mode that
    // "map" had set, without any call to Reset.
    engine.loadSceneNow("garage");
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::skybox(), nullptr);
    EXPECT_EQ(RenderSettings::sun(), nullptr);
    EXPECT_EQ(RenderSettings::defaultReflectionMode(), DefaultReflectionMode::Skybox);

    engine.loadSceneNow("map");
    // The second load has built a new sun. The assertion stops the test here if there is none,
    // because the next line dereferences it.
    ASSERT_NE(RenderSettings::sun(), nullptr);
    // Immediate destruction matters: no frame runs between this call and the check, so a deferred
    // destroy would still leave the light in place.
    DestroyImmediate(RenderSettings::sun()->gameObject());
    EXPECT_EQ(RenderSettings::sun(), nullptr);  // a destroyed sun reads as none
    // Fog is on again from the second load of "map", so reading false afterwards shows that Reset
    // works within a scene as well as across a load.
    RenderSettings::Reset();
    EXPECT_FALSE(RenderSettings::fog());
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* cinematic = GameObject::Create("Cinematic");
    // Created first but never tagged, so it shows that main() goes by the tag and not simply by
    // the oldest camera.
    auto* cinematicCam = cinematic->AddComponent<Camera>();
    GameObject* race = GameObject::Create("RaceCam");
    race->setTag("MainCamera");
    auto* raceCam = race->AddComponent<Camera>();
    GameObject* finalCam = GameObject::Create("FinalCam");
    finalCam->setTag("MainCamera");
    auto* finalCamera = finalCam->AddComponent<Camera>();
    // Two cameras carry the tag by now, and the one created earlier wins.
    EXPECT_EQ(Camera::main(), raceCam);
    // Disabling the component and, below, deactivating the whole object are two separate ways for
    // a camera to drop out. Each must make main() move on at once, without a frame.
    raceCam->setEnabled(false);
    EXPECT_EQ(Camera::main(), finalCamera);
    finalCam->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // main() can be null while a camera is still running: the untagged one stays listed, and the
    // two switched-off cameras are not.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{cinematicCam}));
    raceCam->setEnabled(true);
    EXPECT_EQ(Camera::main(), raceCam);

    // The camera looks along its forward axis: a point ahead lands in front of it (-Z).
    race->transform()->setPosition(Vector3(0, 0, -10));
    // The camera stands at z = -10 with no rotation and looks along +Z, so the world origin is 10
    // units ahead. View space looks along -Z, which turns that into z = -10.
    const Vector4 ahead = raceCam->worldToCameraMatrix() * Vector4(0, 0, 0, 1);
    EXPECT_NEAR(ahead.z, -10.0f, 1e-4f);
}

TEST(Light, ActiveLightsFollowEnabledAndActiveFlags) {
    Engine engine;
    GameObject* front = GameObject::Create("FrontLights");
    auto* l = front->AddComponent<Light>();
    l->type = LightType::Spot;
    l->range = 40.0f;
    // The light is listed as soon as the component is added, with no engine step in between.
    EXPECT_EQ(Light::activeLights().size(), 1u);
    // Only the object is switched off and the light component stays enabled, so the list has to
    // look at both flags.
    front->SetActive(false);  // the interior view hides the car's lights
    EXPECT_TRUE(Light::activeLights().empty());
}

// Checks the split between shared and per-renderer materials: reading materials() gives the
// renderer private copies that start with the same properties, and edits to those copies stay
// private.
TEST(MeshRenderer, MaterialsAreCopiedPerRendererOnFirstUseAndKeepKeywordsAndTextures) {
    Engine engine;
    auto paint = std::make_shared<Material>("car_body");
    auto dirt = std::make_shared<Texture>("kirSiyah", "textures/dirt_black.png", 512, 512);
    paint->SetTexture("_MetallicGlossMap", dirt);
    paint->EnableKeyword("_EMISSION");
    paint->setEmissionColor(Color(0.2f, 0.1f, 0.0f));
    auto glass = std::make_shared<Material>("glass");

    GameObject* a = GameObject::Create("A");
    a->AddComponent<MeshFilter>();
    auto* ra = a->AddComponent<MeshRenderer>();
    // Two renderers use paint, and only ra will ask for its own copies. rb serves as the control
    // that must not notice.
    ra->setSharedMaterials({paint, glass});
    GameObject* b = GameObject::Create("B");
    auto* rb = b->AddComponent<MeshRenderer>();
    rb->setSharedMaterial(paint);

    // This first call makes the copies, one for each shared entry and in the same order, so index
    // 0 is paint and index 1 is glass.
    const auto& mats = ra->materials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(mats[0]->name, "car_body (Instance)");
    EXPECT_NE(mats[0], paint);
    // The copy is shallow for textures: both materials point to the same texture object, so
    // replacing it in one means setting another pointer, not editing the texture.
    EXPECT_EQ(mats[0]->GetTexture("_MetallicGlossMap"), dirt);
    EXPECT_TRUE(mats[0]->IsKeywordEnabled("_EMISSION"));
    // Cleaning this renderer's paint leaves the shared material and the other renderer alone.
    mats[0]->SetTexture("_MetallicGlossMap", nullptr);
    mats[0]->DisableKeyword("_EMISSION");
    // Written under the property name and read back below through emissionColor(), which shows
    // that both reach the same value.
    mats[0]->SetColor("_EmissionColor", Color(0, 0, 0, 1));
    EXPECT_EQ(mats[0]->GetTexture("_MetallicGlossMap"), nullptr);
    EXPECT_FALSE(mats[0]->emissionEnabled());
    EXPECT_EQ(mats[0]->emissionColor(), Color(0, 0, 0, 1));
    // paint was never touched directly, so its texture and keyword must survive the three edits
    // made to the copy.
    EXPECT_EQ(paint->GetTexture("_MetallicGlossMap"), dirt);
    EXPECT_TRUE(rb->sharedMaterial()->IsKeywordEnabled("_EMISSION"));
    // A second call must return the existing copies. Copying again would lose the edits made
    // above.
    EXPECT_EQ(ra->materials()[0], mats[0]);  // copied once only
    // Unset properties: white main colour, black others, no texture.
    EXPECT_EQ(glass->color(), Color::white());
    EXPECT_EQ(glass->GetColor("_EmissionColor"), Color::black());
    EXPECT_FALSE(glass->HasProperty("_MainTex"));
    // The object has a mesh filter, but no mesh was ever assigned to it, so there is nothing to
    // show.
    EXPECT_FALSE(ra->isVisible());  // no mesh yet
}

}  // namespace
