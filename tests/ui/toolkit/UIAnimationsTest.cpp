#include <algorithm>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"
#include "ui/toolkit/Rotate.h"
#include "ui/toolkit/UIAnimations.h"

using namespace toolkittest;
using namespace Tolvyn::UI;

namespace {

constexpr double kFrame = 0.125;  // exact in binary, so timers add up without rounding

class UIAnimationsTest : public ToolkitTest {
protected:
    Text* label(int fontSize = 40) {
        RectTransform* r = rect(canvas(), "Amount", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 80});
        auto* t = r->gameObject()->AddComponent<Text>();
        t->setFontSize(fontSize);
        return t;
    }
};

TEST_F(UIAnimationsTest, OneSharedHolderKeptAcrossScenes) {
    engine.registerScene("garage", 1, [] {});
    UIAnimations& a = UIAnimations::Instance();
    EXPECT_EQ(&UIAnimations::Instance(), &a);
    EXPECT_EQ(a.gameObject()->name(), "Tolvyn.UI.UIAnimations");
    engine.loadSceneNow("garage");
    EXPECT_EQ(UIAnimations::Existing(), &a);
}

TEST_F(UIAnimationsTest, CountingDownShowsTheRatioAndEndsExactly) {
    Text* t = label();
    auto anim = UIAnimations::Instance().ChangeTextOverTime(t, 500, 0, 2, false, false, 0, 0, 0);
    EXPECT_EQ(t->text(), "500");
    engine.step(8, kFrame);  // 1 s
    EXPECT_EQ(t->text(), "250");
    EXPECT_FLOAT_EQ(anim->doneRatio, 0.5f);
    engine.step(8, kFrame);  // 2 s
    EXPECT_EQ(t->text(), "0");
    EXPECT_FALSE(anim->done);
    // The step past the end never shows a value beyond it; then the count ends on its value.
    engine.step(1, kFrame);
    EXPECT_EQ(t->text(), "0");
    engine.step(1, kFrame);
    EXPECT_TRUE(anim->done);
    EXPECT_EQ(t->text(), "0");
    EXPECT_EQ(t->fontSize(), 40);

    // Counting up by a value that does not divide evenly: the integer part of the share. Started
    // between frames, its first step already counts the last frame's time.
    auto up = UIAnimations::Instance().ChangeTextOverTime(t, 10, 17, 1, true, false, 0, 0, 0);
    std::vector<std::string> shown{t->text()};
    while (!up->done) {
        engine.step(1, kFrame);
        shown.push_back(t->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "11", "12", "13", "14", "15", "16", "17", "17", "17"}));
}

TEST_F(UIAnimationsTest, BlinkingFontStaysWithinItsLimitsAndReturns) {
    Text* t = label(40);
    auto anim = UIAnimations::Instance().ChangeTextOverTime(t, 0, 1000, 3, true, true, 50, 40, 40);
    std::vector<int> sizes;
    int last = 0;
    while (!anim->done) {
        engine.step(1, kFrame);
        sizes.push_back(t->fontSize());
        const int v = std::stoi(t->text());
        EXPECT_GE(v, last);
        EXPECT_LE(v, 1000);
        last = v;
    }
    sizes.pop_back();  // the final frame restores the size
    EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), 50);
    EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), 40);
    // Up to 50 and back down: the size turns at the limit.
    const auto top = std::find(sizes.begin(), sizes.end(), 50);
    ASSERT_NE(top, sizes.end());
    EXPECT_NE(std::find(top, sizes.end(), 40), sizes.end());
    EXPECT_EQ(t->fontSize(), 40);
    EXPECT_EQ(t->text(), "1000");
}

TEST_F(UIAnimationsTest, DisablingTheHolderStopsBothWhereTheyAre) {
    Text* t = label();
    GameObject* badge = UI::CreateObject("Badge");
    UIAnimations& holder = UIAnimations::Instance();
    auto count = holder.ChangeTextOverTime(t, 0, 100, 1, true, false, 0, 0, 0);
    auto scale = holder.ScaleIn(badge, {1, 1, 1}, {2, 2, 2}, 1);
    engine.step(4, kFrame);
    EXPECT_EQ(t->text(), "50");
    holder.setEnabled(false);
    engine.step(20, kFrame);
    EXPECT_EQ(t->text(), "50");
    EXPECT_FALSE(count->done);
    EXPECT_FALSE(scale->done);
    EXPECT_FLOAT_EQ(badge->transform()->localScale().x, 1.5f);
}

TEST_F(UIAnimationsTest, ScaleInReachesItsEndAndReportsDone) {
    GameObject* badge = UI::CreateObject("Badge");
    auto anim = UIAnimations::Instance().ScaleIn(badge, {1, 1, 1}, {2, 3, 1}, 0.5f);
    engine.step(2, kFrame);  // 0.25 s
    EXPECT_FLOAT_EQ(badge->transform()->localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(badge->transform()->localScale().y, 2.0f);
    // Paused game: the animation waits.
    Time::setTimeScale(0);
    engine.step(10, kFrame);
    EXPECT_FLOAT_EQ(anim->timer, 0.25f);
    Time::setTimeScale(1);
    int frames = 0;
    while (!anim->done && frames < 100) {
        engine.step(1, kFrame);
        ++frames;
    }
    EXPECT_TRUE(anim->done);
    EXPECT_EQ(badge->transform()->localScale(), Vector3(2, 3, 1));

    // The object going away ends the animation instead of touching it.
    GameObject* gone = UI::CreateObject("Gone");
    auto orphan = UIAnimations::Instance().ScaleIn(gone, {1, 1, 1}, {2, 2, 2}, 1);
    Destroy(gone);
    engine.step(2, kFrame);
    EXPECT_TRUE(orphan->done);
}

TEST_F(UIAnimationsTest, RotateSpinsClockwise) {
    GameObject* spinner = UI::CreateObject("Spinner");
    spinner->AddComponent<Rotate>()->speed = 90;
    engine.step(8, kFrame);  // 1 s
    const Vector3 right = spinner->transform()->localRotation() * Vector3(1, 0, 0);
    EXPECT_NEAR(right.x, 0, 1e-4);
    EXPECT_NEAR(right.y, -1, 1e-4);
}

}  // namespace
