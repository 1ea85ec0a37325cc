#pragma once
// A running engine with a screen of a chosen size, and small builders of interface objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiRects.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace uitest {

using namespace engine;

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::Reset();
        Screen::SetSize(1000, 500);
        Input::Reset();
        previousSink_ = Log::setSink([this](LogType t, const std::string& m) {
            if (t != LogType::Info) warnings.push_back(m);
        });
    }
    void TearDown() override {
        Log::setSink(previousSink_);
        Screen::Reset();
        Input::Reset();
    }

    /// A root canvas (constant pixel size 1 unless changed).
    RectTransform* canvas(int sortingOrder = 0, const std::string& name = "Canvas") {
        return UI::CreateCanvas(name, sortingOrder)->GetComponent<RectTransform>();
    }
    /// A child rectangle: anchors, pivot, size, anchored position.
    static RectTransform* rect(RectTransform* parent, const std::string& name, Vector2 amin, Vector2 amax,
                               Vector2 pivot, Vector2 size, Vector2 pos) {
        return testsupport::MakeRect(parent, name, amin, amax, pivot, size, pos);
    }
    /// A centred box of `size` at `pos` from the parent's centre.
    static RectTransform* box(RectTransform* parent, const std::string& name, Vector2 size,
                              Vector2 pos = {0, 0}) {
        return rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
    }
    template <class T>
    static T* add(RectTransform* r) {
        return r->gameObject()->AddComponent<T>();
    }

    Engine engine;
    std::vector<std::string> warnings;

private:
    Log::Sink previousSink_;
};

using testsupport::ExpectRect;

}  // namespace uitest
