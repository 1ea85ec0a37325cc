#pragma once
// A running engine on a screen of a chosen size, with captured warnings and small builders of
// interface objects, for the toolkit's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace toolkittest {

using namespace engine;

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::Reset();
        Application::Reset();
        Random::InitState(1234);
        previousSink_ = Log::setSink([this](LogType t, const std::string& m) {
            if (t != LogType::Info) warnings.push_back(m);
        });
    }
    void TearDown() override {
        Log::setSink(previousSink_);
        Screen::Reset();
        Application::Reset();
    }

    /// A root canvas (constant pixel size 1).
    static RectTransform* canvas(const std::string& name = "Canvas") {
        return UI::CreateCanvas(name)->GetComponent<RectTransform>();
    }
    /// A child rectangle: anchors, pivot, size, anchored position.
    static RectTransform* rect(RectTransform* parent, const std::string& name, Vector2 amin, Vector2 amax,
                               Vector2 pivot, Vector2 size, Vector2 pos = {0, 0}) {
        RectTransform* r = UI::CreateObject(name, parent)->GetComponent<RectTransform>();
        r->setAnchors(amin, amax);
        r->setPivot(pivot);
        r->setSizeDelta(size);
        r->setAnchoredPosition(pos);
        return r;
    }

    Engine engine;
    std::vector<std::string> warnings;

private:
    Log::Sink previousSink_;
};

inline void ExpectRect(const Rect& actual, float x0, float y0, float x1, float y1, float tol = 1e-3f) {
    EXPECT_NEAR(actual.xMin(), x0, tol);
    EXPECT_NEAR(actual.yMin(), y0, tol);
    EXPECT_NEAR(actual.xMax(), x1, tol);
    EXPECT_NEAR(actual.yMax(), y1, tol);
}

}  // namespace toolkittest
