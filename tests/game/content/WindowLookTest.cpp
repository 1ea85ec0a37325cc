// The game's scenes drawn in a real window (run under xvfb-run): the garage shows the selected
// car in its paint where the camera sees it, and a map's sky follows the level's weather.
#include <gtest/gtest.h>

#include <string>

#include "ContentFixture.h"
#include "game/content/GameData.h"
#include "game/driving/weatherManager.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/DeviceServices.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/window/WindowStack.h"

namespace contenttest {
namespace {

using engine::Vector2;
using engine::Vector3;

struct Rgb {
    int r, g, b;
};

class WindowLookTest : public ContentTest {
protected:
    void TearDown() override {
        stack.close();
        engine::ResetDeviceServices();
        ContentTest::TearDown();
    }
    void openWindow() {
        engine::window::WindowConfig cfg;
        cfg.width = 640;
        cfg.height = 360;
        cfg.resizable = false;
        cfg.vsync = false;
        ASSERT_TRUE(stack.open(*eng, cfg)) << "no window: run the suite under xvfb-run";
    }
    /// The interface is drawn over the world; these checks look at the world alone.
    static void hideInterface() {
        for (engine::Canvas* c : engine::FindObjectsOfType<engine::Canvas>()) c->setEnabled(false);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            hideInterface();
            stack.beforeFrame();
            eng->Frame(1.0 / 60);
            stack.afterFrame();
        }
        ASSERT_TRUE(stack.renderer().readPixels(image));
        EXPECT_EQ(stack.renderer().errorCount(), 0);
    }
    Rgb at(const Vector2& p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, image.width - 1);
        const int y = std::clamp(image.height - 1 - static_cast<int>(p.y), 0, image.height - 1);
        const uint8_t* px = image.at(x, y);
        return {px[0], px[1], px[2]};
    }
    static Vector2 project(const engine::Camera& cam, const Vector3& p, int w, int h) {
        const engine::Vector4 clip = cam.projectionMatrix(static_cast<float>(w) / static_cast<float>(h)) *
                                     cam.worldToCameraMatrix() * engine::Vector4(p, 1);
        return {(clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(w),
                (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(h)};
    }

    engine::window::WindowStack stack;
    engine::PixelImage image;
};

TEST_F(WindowLookTest, GarageShowsTheSelectedCarInItsPaint) {
    struct Case {
        int car, skin;
    };
    for (const Case k : {Case{0, 0}, Case{0, 3}, Case{15, 2}}) {
        SCOPED_TRACE(::testing::Message() << "car " << k.car << " skin " << k.skin);
        set("car", k.car);
        set("skin", k.skin);
        eng->loadSceneNow("garage");
        if (!stack.isOpen()) openWindow();
        frames(20);  // the model is built 0.1 s after the holder
        auto* holder = engine::FindObjectOfType<game::selectedCarOpen>();
        ASSERT_NE(holder, nullptr);
        engine::GameObject* car = holder->car.get();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->name(), game::selectedCarOpen::modelName(k.car, k.skin));
        engine::GameObject* body = nullptr;
        for (engine::Transform* t : car->transform()->children())
            if (t->gameObject()->name() == "Body") body = t->gameObject();
        ASSERT_NE(body, nullptr);
        // The side of the body, halfway up, seen from the garage camera.
        const engine::Bounds b = body->GetComponent<engine::MeshRenderer>()->bounds();
        const engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        const Vector2 p = project(*cam, b.center, image.width, image.height);
        ASSERT_GT(p.x, 0);
        ASSERT_LT(p.x, image.width);
        const engine::Color paint =
            game::content::cars()[static_cast<size_t>(k.car)].skins[static_cast<size_t>(k.skin)].color;
        const Rgb c = at(p);
        // The brightest channel of the paint is the brightest on screen, and the weakest stays weakest.
        const int want[3] = {static_cast<int>(paint.r * 100), static_cast<int>(paint.g * 100),
                             static_cast<int>(paint.b * 100)};
        const int got[3] = {c.r, c.g, c.b};
        const int wantMax = static_cast<int>(std::max_element(want, want + 3) - want);
        const int wantMin = static_cast<int>(std::min_element(want, want + 3) - want);
        EXPECT_EQ(std::max_element(got, got + 3) - got, wantMax) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(std::min_element(got, got + 3) - got, wantMin) << c.r << "," << c.g << "," << c.b;
        EXPECT_GT(got[wantMax] - got[wantMin], 40);
    }
}

TEST_F(WindowLookTest, MapSkyFollowsTheWeather) {
    // Level 1 of season 1 at two weathers of the scene's table: a clear sky and a sunset.
    set("selectedLevel", 0);
    set("first open", 1);
    eng->loadSceneNow("Sezon_1_RallyMap");
    openWindow();
    auto* wm = engine::FindObjectOfType<game::weatherManager>();
    ASSERT_NE(wm, nullptr);
    auto skyPixel = [&](int index) {
        wm->weatherSelect(index);
        frames(3);
        // Top centre of the frame: sky whatever the camera does at the start.
        return at({static_cast<float>(image.width) / 2, static_cast<float>(image.height) - 4});
    };
    const Rgb clear = skyPixel(0);
    const Rgb sunset = skyPixel(4);
    const Rgb fog = skyPixel(2);
    EXPECT_GT(clear.b, clear.r + 50) << "a clear sky is blue";
    EXPECT_GT(sunset.r - sunset.b, clear.r - clear.b + 40) << "a sunset sky is warmer";
    EXPECT_LT(std::abs(fog.r - fog.b), 40) << "fog greys the sky";
    EXPECT_NE(clear.b, fog.b);
}

}  // namespace
}  // namespace contenttest
