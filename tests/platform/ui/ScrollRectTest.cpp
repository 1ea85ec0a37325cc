#include <vector>

#include "UiTestSupport.h"
#include "platform/core/Time.h"
#include "platform/ui/ScrollRect.h"

using namespace engine;

namespace {

// A 300 x 400 viewport with a 300 x 1000 content anchored at its top, as a vertical list has.
class ScrollRectTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RectTransform* c = canvas();
        viewport = box(c, "Scroll View", {300, 400});
        scroll = add<ScrollRect>(viewport);
        content = rect(viewport, "Content", {0, 1}, {1, 1}, {0, 1}, {0, 1000}, {0, 0});
        scroll->setContent(content);
        scroll->setHorizontal(false);
        scroll->onValueChanged().Subscribe([this](Vector2 p) { reports.push_back(p); });
    }
    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<Vector2> reports;
};

TEST_F(ScrollRectTest, NormalisedPositionsMapToContentPosition) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // top
    struct Case {
        float normalised;
        float anchoredY;
    };
    const Case cases[] = {{0, 600}, {0.5f, 300}, {1, 0}, {0.25f, 450}};
    for (const Case& c : cases) {
        scroll->setVerticalNormalizedPosition(c.normalised);
        EXPECT_NEAR(content->anchoredPosition().y, c.anchoredY, 1e-3) << c.normalised;
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.normalised, 1e-5);
    }
    // Changes are reported after Update, once per frame, with the position of that moment.
    EXPECT_TRUE(reports.empty());
    engine.step(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0].y, 0.25f, 1e-5);
    // A frame with nothing moved reports nothing more.
    engine.step(1);
    EXPECT_EQ(reports.size(), 1u);
    // A change of the content size is reported too.
    content->setSizeDelta({0, 2000});
    engine.step(1);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NEAR(reports.back().y, 1 - 450.0f / 1600.0f, 1e-5);

    // Content not larger than the viewport: horizontal reads 0 and setting it moves nothing.
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
    scroll->setHorizontal(true);
    scroll->setHorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);
}

TEST_F(ScrollRectTest, InertiaDecaysAndStopMovementHalts) {
    scroll->setMovementType(ScrollRect::MovementType::Unrestricted);
    scroll->setVelocity({0, 1000});
    engine.step(1, 0.1);
    // One step: velocity × rate^dt, then moved by it.
    const float v1 = 1000 * std::pow(0.135f, 0.1f);
    EXPECT_NEAR(scroll->velocity().y, v1, 1e-2);
    EXPECT_NEAR(content->anchoredPosition().y, v1 * 0.1f, 1e-2);
    engine.step(5, 0.1);
    EXPECT_LT(scroll->velocity().y, v1);
    const float moved = content->anchoredPosition().y;
    EXPECT_GT(moved, v1 * 0.1f);
    scroll->StopMovement();
    engine.step(3, 0.1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, moved);
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
    // Real time drives it: a paused game still scrolls.
    Time::setTimeScale(0);
    scroll->setVelocity({0, 500});
    engine.step(1, 0.1);
    EXPECT_GT(content->anchoredPosition().y, moved);
    Time::setTimeScale(1);
}

TEST_F(ScrollRectTest, ElasticSpringsBackAndClampedStaysInRange) {
    // Pulled 200 units past the top.
    content->setAnchoredPosition({0, -200});
    engine.step(1, 0.02);
    const float after1 = content->anchoredPosition().y;
    EXPECT_GT(after1, -200);
    EXPECT_LT(after1, 0);
    engine.step(100, 0.02);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-2);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);

    scroll->setMovementType(ScrollRect::MovementType::Clamped);
    scroll->setVelocity({0, 100000});
    engine.step(1, 0.1);
    EXPECT_NEAR(content->anchoredPosition().y, 600, 1e-3);  // the bottom end
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5);
}

}  // namespace
