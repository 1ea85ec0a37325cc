#pragma once
// A real window (under Xvfb in ctest) with the GL renderer on a running engine, and helpers to
// render frames and read their pixels.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/DeviceServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Screen.h"
#include "platform/render/TextureSource.h"
#include "platform/window/WindowStack.h"

namespace wintest {

using namespace engine;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDeviceServices();
        Input::Reset();
    }
    void TearDown() override {
        stack.close();
        Input::Reset();
        ResetDeviceServices();
    }

    /// Builds the scene with `build` and opens a window of the given size over it.
    void open(const std::function<void()>& build, int w = 480, int h = 320) {
        engine.registerScene("test", 0, build);
        engine.loadSceneNow("test");
        window::WindowConfig cfg;
        cfg.width = w;
        cfg.height = h;
        cfg.resizable = false;
        cfg.vsync = false;
        ASSERT_TRUE(stack.open(engine, cfg)) << "no window: run the suite under xvfb-run";
    }
    /// Runs frames (events, frame, present) and reads the last one.
    const PixelImage& frames(int n = 2) {
        for (int i = 0; i < n; ++i) {
            stack.beforeFrame();
            engine.Frame(1.0 / 60);
            stack.afterFrame();
        }
        EXPECT_TRUE(stack.renderer().readPixels(image));
        EXPECT_EQ(stack.renderer().errorCount(), 0);
        return image;
    }
    /// Pixel at a point with the origin at the lower left (as the interface counts).
    Rgb at(float x, float y) const {
        const int px = static_cast<int>(x), py = image.height - 1 - static_cast<int>(y);
        const uint8_t* p = image.at(std::clamp(px, 0, image.width - 1), std::clamp(py, 0, image.height - 1));
        return {p[0], p[1], p[2]};
    }
    /// Pixels in a rectangle (lower-left origin) brighter than `threshold` in every channel.
    int brightIn(int x0, int y0, int x1, int y1, int threshold = 160) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = at(static_cast<float>(x), static_cast<float>(y));
                if (c.r > threshold && c.g > threshold && c.b > threshold) ++n;
            }
        return n;
    }

    Engine engine;
    window::WindowStack stack;
    PixelImage image;
};

}  // namespace wintest
