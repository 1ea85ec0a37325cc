// A slider made by the toolkit draws its track, the filled part up to its value and a handle at
// the value, the handle staying on the track at both ends.

#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "ui/toolkit/SceneKit.h"

namespace toolkittest {
namespace {

class SliderPartsTest : public ToolkitTest {
protected:
    // A 200 x 20 track from 0 to 10 with a 20-wide handle: the handle's centre travels 180 units.
    Slider* make(Slider::Direction direction = Slider::Direction::LeftToRight) {
        RectTransform* root = canvas();
        Slider* s = ui::kit::slider("Slider", root->transform(),
                                    {.pos = {30, -40}, .size = {200, 20}, .minValue = 0, .maxValue = 10});
        s->setDirection(direction);
        return s;
    }
    static Rect trackOf(Slider* s) { return UI::RectOf(s->gameObject())->worldRect(); }
    static Rect rectOf(Image* i) { return UI::RectOf(i->gameObject())->worldRect(); }
};

TEST_F(SliderPartsTest, FillReachesTheHandleAndTheHandleStaysOnTheTrack) {
    struct Case {
        float value;
        float handleCentre;  // from the track's start
    };
    // Values outside the range are clamped to its ends.
    const Case cases[] = {{0, 10}, {5, 100}, {10, 190}, {-3, 10}, {14, 190}, {2.5f, 55}};
    Slider* s = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        s->setValue(c.value);
        const Rect track = trackOf(s);
        const float x0 = track.xMin();
        ExpectRect(rectOf(ui::kit::sliderBackground(s)), x0, track.yMin(), x0 + 200, track.yMax());
        // The fill ends at the handle's far edge, under the handle.
        ExpectRect(rectOf(ui::kit::sliderFill(s)), x0, track.yMin(), x0 + c.handleCentre + 10, track.yMax());
        ExpectRect(rectOf(ui::kit::sliderHandle(s)), x0 + c.handleCentre - 10, track.yMin() - 4,
                   x0 + c.handleCentre + 10, track.yMax() + 4);
    }
}

TEST_F(SliderPartsTest, AReversedSliderFillsFromItsEnd) {
    Slider* s = make(Slider::Direction::RightToLeft);
    s->setValue(2.5f);
    const Rect track = trackOf(s);
    const float x1 = track.xMax();
    ExpectRect(rectOf(ui::kit::sliderHandle(s)), x1 - 55 - 10, track.yMin() - 4, x1 - 55 + 10,
               track.yMax() + 4);
    ExpectRect(rectOf(ui::kit::sliderFill(s)), x1 - 65, track.yMin(), x1, track.yMax());
}

TEST_F(SliderPartsTest, TheHandleIsDrawnOverTheFillAndTheFillOverTheTrack) {
    Slider* s = make();
    // The slider's own child holding each picture, by its drawing order among the slider's children.
    const auto order = [](Image* i) {
        Transform* t = i->transform();
        while (!t->parent()->gameObject()->GetComponent<Slider>()) t = t->parent();
        return t->GetSiblingIndex();
    };
    EXPECT_LT(order(ui::kit::sliderBackground(s)), order(ui::kit::sliderFill(s)));
    EXPECT_LT(order(ui::kit::sliderFill(s)), order(ui::kit::sliderHandle(s)));
    EXPECT_EQ(ui::kit::sliderFill(s)->color(), (Color{0.180f, 0.769f, 0.945f, 1}));
    // Another slider has none of these parts.
    Slider* bare = UI::CreateObject("Bare", canvas())->AddComponent<Slider>();
    EXPECT_EQ(ui::kit::sliderFill(bare), nullptr);
    EXPECT_EQ(ui::kit::sliderHandle(bare), nullptr);
}

}  // namespace
}  // namespace toolkittest
