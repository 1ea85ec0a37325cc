// The interface is laid out in the frame's own UILayout step, after all game code and before
// drawing; rectangles remember their parent and canvas until the hierarchy changes.

#include "UiTestSupport.h"
#include "platform/core/FramePhase.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace engine;
using uitest::ExpectRect;

namespace {

// A vertical group that notes the frame step its layout runs in.
struct PhaseGroup : VerticalLayoutGroup {
    std::vector<FramePhase> phases;
    void SetLayout() override {
        phases.push_back(Engine::current() ? Engine::current()->framePhase() : FramePhase::None);
        VerticalLayoutGroup::SetLayout();
    }
};

class LayoutStepTest : public uitest::UiTest {
protected:
    RectTransform* root = nullptr;
    RectTransform* panel = nullptr;
    PhaseGroup* group = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        root = canvas();
        panel = box(root, "Panel", {200, 400});  // (400,50)-(600,450)
        group = add<PhaseGroup>(panel);
        group->childForceExpandHeight = false;
        group->childControlHeight = false;
        box(panel, "First", {200, 100});
        UI::UpdateLayout();
        group->phases.clear();
    }
};

TEST_F(LayoutStepTest, LayoutRunsOncePerFrameInItsOwnStepBeforeDrawing) {
    // Game code created after the canvas adds a row in its LateUpdate: the same frame's layout
    // places it, and the renderer sees it placed.
    struct AddsARow : Component {
        RectTransform* panel = nullptr;
        RectTransform* added = nullptr;
        void LateUpdate() override {
            if (added) return;
            added = UI::CreateObject("Second", panel)->GetComponent<RectTransform>();
            added->setSizeDelta({200, 100});
        }
    };
    auto* adder = GameObject::Create("adder")->AddComponent<AddsARow>();
    adder->panel = panel;
    Rect drawn;
    engine.setRenderer([&] {
        if (adder->added) drawn = adder->added->worldRect();
    });
    engine.step(1, 0.02);
    EXPECT_EQ(group->phases, (std::vector<FramePhase>{FramePhase::UILayout}));
    ASSERT_NE(adder->added, nullptr);
    ExpectRect(drawn, 400, 250, 600, 350);  // under the first row, in the frame it was added
    engine.step(3, 0.02);
    EXPECT_EQ(group->phases.size(), 4u);
    // Outside the frame, UI::UpdateLayout lays out at once.
    UI::UpdateLayout();
    EXPECT_EQ(group->phases.back(), FramePhase::None);
}

TEST_F(LayoutStepTest, ADisabledCanvasIsNotLaidOutInTheFrame) {
    root->GetComponent<Canvas>()->setEnabled(false);
    engine.step(3, 0.02);
    EXPECT_TRUE(group->phases.empty());
    root->GetComponent<Canvas>()->setEnabled(true);
    engine.step(1, 0.02);
    EXPECT_EQ(group->phases.size(), 1u);
}

TEST_F(LayoutStepTest, RememberedParentAndCanvasFollowTheHierarchy) {
    RectTransform* other = box(root, "Other", {400, 100}, {0, -200});  // (300,0)-(700,100)
    RectTransform* row = rect(panel, "Row", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});  // stretches
    EXPECT_EQ(row->parentRectTransform(), panel);
    EXPECT_EQ(row->canvas(), root->GetComponent<Canvas>());
    ExpectRect(row->worldRect(), 400, 50, 600, 450);

    // Re-parented: the new parent's rectangle counts.
    row->transform()->SetParent(other->transform(), false);
    EXPECT_EQ(row->parentRectTransform(), other);
    ExpectRect(row->worldRect(), 300, 0, 700, 100);

    // A canvas added later on a rectangle above: it is the row's canvas now, and it is nested.
    Canvas* nested = add<Canvas>(other);
    EXPECT_EQ(row->canvas(), nested);
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root->GetComponent<Canvas>());

    // That canvas destroyed: the root canvas again.
    DestroyImmediate(nested);
    EXPECT_EQ(row->canvas(), root->GetComponent<Canvas>());

    // A plain object put in between, then given a rectangle of its own.
    GameObject* plain = GameObject::Create("Plain", other->transform());
    row->transform()->SetParent(plain->transform(), false);
    EXPECT_EQ(row->parentRectTransform(), other);
    RectTransform* middle = plain->AddComponent<RectTransform>();
    middle->setSizeDelta({100, 50});
    EXPECT_EQ(row->parentRectTransform(), middle);
    UI::UpdateLayout();
    ExpectRect(row->worldRect(), 450, 25, 550, 75);

    // The middle object destroyed with its children, the row's old parent still answers.
    Ref<RectTransform> rowRef = row;
    DestroyImmediate(plain);
    EXPECT_FALSE(rowRef);
    EXPECT_EQ(other->parentRectTransform(), root);

    // A root canvas made a child of another canvas's rectangle is no longer the root.
    RectTransform* second = canvas(1, "Second");
    RectTransform* inside = box(second, "Inside", {10, 10});
    EXPECT_EQ(inside->canvas()->rootCanvas(), second->GetComponent<Canvas>());
    second->transform()->SetParent(panel->transform(), false);
    EXPECT_FALSE(second->GetComponent<Canvas>()->isRootCanvas());
    EXPECT_EQ(inside->canvas()->rootCanvas(), root->GetComponent<Canvas>());
}

}  // namespace
