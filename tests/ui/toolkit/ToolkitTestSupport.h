#pragma once
// A running engine on a screen of a chosen size, with captured warnings and small builders of
// interface objects, for the toolkit's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiRects.h"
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
        return testsupport::MakeRect(parent, name, amin, amax, pivot, size, pos);
    }

    Engine engine;
    std::vector<std::string> warnings;

private:
    Log::Sink previousSink_;
};

using testsupport::ExpectRect;

}  // namespace toolkittest
