#include <vector>

#include "UiTestSupport.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using namespace engine;

namespace {

class HitTestTest : public uitest::UiTest {
protected:
    // A button with an image, `size` centred at `pos` (pixels from the screen centre).
    Button* button(RectTransform* parent, const std::string& name, int& clicks, Vector2 size = {100, 50},
                   Vector2 pos = {0, 0}) {
        RectTransform* r = box(parent, name, size, pos);
        add<Image>(r);
        auto* b = add<Button>(r);
        b->onClick().Subscribe([&clicks] { ++clicks; });
        return b;
    }
    static constexpr Vector2 kCentre{500, 250};
};

TEST_F(HitTestTest, LaterSiblingOnTopAndChildrenOverParents) {
    RectTransform* c = canvas();
    int a = 0, b = 0;
    Button* first = button(c, "First", a, {100, 100}, {0, 0});
    Button* second = button(c, "Second", b, {100, 100}, {50, 0});
    EXPECT_EQ(UI::Raycast(kCentre + Vector2(25, 0))->gameObject(), second->gameObject());
    EXPECT_EQ(UI::Raycast(kCentre + Vector2(-25, 0))->gameObject(), first->gameObject());
    EXPECT_EQ(UI::Raycast(kCentre + Vector2(200, 0)), nullptr);
    EXPECT_EQ(UI::Click(kCentre + Vector2(25, 0)), second->gameObject());
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Moving the first one to the end of the siblings puts it on top.
    first->transform()->SetAsLastSibling();
    UI::Click(kCentre + Vector2(25, 0));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // A label inside a button: the click goes up to the button.
    RectTransform* label = box(second->GetComponent<RectTransform>(), "Label", {40, 20});
    add<Text>(label)->setText("OK");
    second->transform()->SetAsLastSibling();
    EXPECT_EQ(UI::Raycast(kCentre + Vector2(50, 0))->gameObject(), label->gameObject());
    EXPECT_EQ(UI::Click(kCentre + Vector2(50, 0)), second->gameObject());
    EXPECT_EQ(b, 2);
    // All hits, top-most first.
    const auto all = UI::RaycastAll(kCentre + Vector2(25, 0));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->gameObject(), second->gameObject());
    EXPECT_EQ(all[1]->gameObject(), first->gameObject());
}

TEST_F(HitTestTest, BlockingImagesAndInteractableFlags) {
    RectTransform* c = canvas();
    int under = 0, outer = 0;
    Button* outerButton = button(c, "Outer", outer, {400, 400});
    Button* target = button(outerButton->GetComponent<RectTransform>(), "Target", under);
    // An overlay image with raycastTarget blocks the button below, even fully transparent.
    RectTransform* overlay = box(c, "Overlay", {1000, 500});
    auto* img = add<Image>(overlay);
    img->setColor(Color::clear());
    EXPECT_EQ(UI::Click(kCentre), nullptr);
    EXPECT_EQ(under, 0);
    // Not a raycast target: points pass through.
    img->setRaycastTarget(false);
    UI::Click(kCentre);
    EXPECT_EQ(under, 1);
    // Deactivated or disabled blockers do not block either.
    img->setRaycastTarget(true);
    overlay->gameObject()->SetActive(false);
    UI::Click(kCentre);
    EXPECT_EQ(under, 2);
    // A button that is not interactable takes the click and does nothing: the outer button
    // does not get it.
    target->setInteractable(false);
    EXPECT_EQ(UI::Click(kCentre), target->gameObject());
    EXPECT_EQ(under, 2);
    EXPECT_EQ(outer, 0);
    EXPECT_FALSE(target->Press());
    for (const UIDrawItem& d : UI::DrawList()) {
        if (d.graphic->gameObject() == target->gameObject()) {
            EXPECT_FLOAT_EQ(d.color.a, 0.5f);
        }
    }
    // A disabled Button component is skipped: the nearest enabled handler above gets it.
    target->setInteractable(true);
    target->setEnabled(false);
    EXPECT_EQ(UI::Click(kCentre), outerButton->gameObject());
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(under, 2);
}

TEST_F(HitTestTest, CanvasGroupsGateRaycastsAndInteraction) {
    RectTransform* c = canvas();
    int back = 0, front = 0;
    button(c, "Back", back, {300, 300});
    RectTransform* panel = box(c, "Panel", {200, 200});
    auto* group = add<CanvasGroup>(panel);
    RectTransform* inner = box(panel, "Inner", {200, 200});
    Button* frontButton = button(inner, "Front", front, {100, 100});

    UI::Click(kCentre);
    EXPECT_EQ(front, 1);
    // Not interactable: the front button is still hit (blocks) but does nothing.
    group->setInteractable(false);
    EXPECT_FALSE(frontButton->IsInteractable());
    EXPECT_EQ(UI::Click(kCentre), frontButton->gameObject());
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    // Not blocking raycasts: points go through to the button behind.
    group->setInteractable(true);
    group->setBlocksRaycasts(false);
    EXPECT_EQ(UI::Click(kCentre)->name(), "Back");
    EXPECT_EQ(back, 1);
    // A nested group that ignores its parents restores hit-testing below it.
    auto* nested = add<CanvasGroup>(inner);
    nested->setIgnoreParentGroups(true);
    UI::Click(kCentre);
    EXPECT_EQ(front, 2);
    // Alpha multiplies down the chain unless a group ignores its parents.
    group->setAlpha(0.5f);
    nested->setAlpha(0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(frontButton->gameObject()), 0.5f);
    nested->setIgnoreParentGroups(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(frontButton->gameObject()), 0.25f);
    EXPECT_FLOAT_EQ(frontButton->GetComponent<Image>()->drawnAlpha(), 0.25f);
}

TEST_F(HitTestTest, SortingOrderDecidesAcrossCanvases) {
    int low = 0, high = 0, nestedClicks = 0;
    RectTransform* top = canvas(5, "Top");
    RectTransform* bottom = canvas(1, "Bottom");  // created later, but sorted below
    button(top, "HighButton", high, {100, 100});
    button(bottom, "LowButton", low, {300, 300});
    UI::Click(kCentre);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    UI::Click(kCentre + Vector2(100, 0));
    EXPECT_EQ(low, 1);

    // A nested canvas overriding the sorting draws above the top canvas.
    RectTransform* holder = box(bottom, "Holder", {50, 50});
    Canvas* nested = add<Canvas>(holder);
    nested->setOverrideSorting(true);
    nested->setSortingOrder(10);
    button(holder, "NestedButton", nestedClicks, {50, 50});
    UI::Click(kCentre);
    EXPECT_EQ(nestedClicks, 1);
    EXPECT_EQ(high, 1);
    // Without the override it belongs to the bottom canvas again.
    nested->setOverrideSorting(false);
    UI::Click(kCentre);
    EXPECT_EQ(high, 2);
    // Equal sorting orders: the canvas created later is on top.
    top->GetComponent<Canvas>()->setSortingOrder(1);
    UI::Click(kCentre);
    EXPECT_EQ(nestedClicks, 2);

    // The draw list runs back to front in the same order.
    const auto draw = UI::DrawList();
    ASSERT_EQ(draw.size(), 3u);
    EXPECT_EQ(draw.front().graphic->name(), "HighButton");
    EXPECT_EQ(draw.back().graphic->name(), "NestedButton");
    // A disabled canvas is neither drawn nor hit.
    bottom->GetComponent<Canvas>()->setEnabled(false);
    UI::Click(kCentre);
    EXPECT_EQ(high, 3);
}

TEST_F(HitTestTest, MasksClipHitsToTheViewport) {
    RectTransform* c = canvas();
    RectTransform* viewport = box(c, "Viewport", {200, 100});
    add<RectMask2D>(viewport);
    int rowClicks = 0;
    // A row half outside the viewport (above it).
    button(viewport, "Row", rowClicks, {200, 100}, {0, 75});
    EXPECT_EQ(UI::Click(kCentre + Vector2(0, 40))->name(), "Row");
    EXPECT_EQ(rowClicks, 1);
    // Inside the row but outside the viewport.
    EXPECT_EQ(UI::Click(kCentre + Vector2(0, 60)), nullptr);
    EXPECT_EQ(rowClicks, 1);
    const auto draw = UI::DrawList();
    ASSERT_EQ(draw.size(), 1u);
    EXPECT_TRUE(draw[0].clipped);
    EXPECT_EQ(draw[0].clipRect, Rect(400, 200, 200, 100));
}

TEST_F(HitTestTest, ZeroScaleAndInactiveObjectsAreNotHit) {
    RectTransform* c = canvas();
    int clicks = 0;
    Button* b = button(c, "B", clicks);
    b->GetComponent<RectTransform>()->setLocalScale(Vector3(0, 0, 1));
    EXPECT_EQ(UI::Click(kCentre), nullptr);
    b->GetComponent<RectTransform>()->setLocalScale(Vector3(1, 1, 1));
    c->gameObject()->SetActive(false);
    EXPECT_EQ(UI::Click(kCentre), nullptr);
    c->gameObject()->SetActive(true);
    EXPECT_EQ(UI::Click(kCentre), b->gameObject());
    EXPECT_EQ(clicks, 1);
}

TEST_F(HitTestTest, EventSystemTurnsMousePressAndReleaseIntoClicks) {
    RectTransform* c = canvas();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    int clicks = 0, other = 0;
    Button* b = button(c, "B", clicks, {100, 100});
    button(c, "Other", other, {100, 100}, {300, 0});
    std::vector<bool> held;
    b->onHeldChanged().Subscribe([&held](bool on) { held.push_back(on); });

    Input::SetMousePosition(kCentre);
    Input::SetMouseButton(0, true);
    engine.step(1);
    EXPECT_EQ(clicks, 0);  // a press alone is no click
    EXPECT_TRUE(b->held());
    Input::SetMouseButton(0, false);
    engine.step(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->held());
    EXPECT_EQ(held, (std::vector<bool>{true, false}));

    // Pressed on one button, released on another: no click at all.
    Input::SetMouseButton(0, true);
    engine.step(1);
    Input::SetMousePosition(kCentre + Vector2(300, 0));
    engine.step(1);
    Input::SetMouseButton(0, false);
    engine.step(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(b->held()) << "released away from it, it is let go all the same";

    // A touch works the same way.
    Input::SetMousePosition({0, 0});
    Touch t;
    t.position = kCentre + Vector2(300, 0);
    t.phase = TouchPhase::Began;
    Input::SetTouches({t});
    engine.step(1);
    t.phase = TouchPhase::Ended;
    Input::SetTouches({t});
    engine.step(1);
    Input::SetTouches({});
    EXPECT_EQ(other, 1);
}

TEST_F(HitTestTest, DraggingAScrollViewMovesItInsteadOfClicking) {
    RectTransform* c = canvas();
    auto* es = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    RectTransform* viewport = box(c, "Viewport", {200, 200});
    add<Image>(viewport);
    auto* scroll = add<ScrollRect>(viewport);
    scroll->setHorizontal(false);
    scroll->setMovementType(ScrollRect::MovementType::Clamped);
    scroll->setInertia(false);
    RectTransform* content = rect(viewport, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 1000}, {0, 0});
    scroll->setContent(content);
    int clicks = 0;
    RectTransform* row = rect(content, "Row", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {200, 100}, {0, 0});
    add<Image>(row);
    auto* rowButton = add<Button>(row);
    rowButton->onClick().Subscribe([&clicks] { ++clicks; });
    // The row sits at the top of the content: (400..600, 250..350) -> centre (500, 300).
    const Vector2 rowCentre(500, 300);
    EXPECT_EQ(UI::Raycast(rowCentre)->name(), "Row");

    es->PointerDown(rowCentre);
    es->PointerMove(rowCentre + Vector2(0, 5));  // below the drag threshold
    es->PointerUp(rowCentre + Vector2(0, 5));
    EXPECT_EQ(clicks, 1);

    es->PointerDown(rowCentre);
    EXPECT_TRUE(rowButton->held());
    es->PointerMove(rowCentre + Vector2(0, 30));
    es->PointerMove(rowCentre + Vector2(0, 80));
    EXPECT_TRUE(scroll->dragging());
    EXPECT_FALSE(rowButton->held()) << "a press that becomes a drag lets the button go";
    EXPECT_NEAR(content->anchoredPosition().y, 80, 1e-3);
    es->PointerUp(rowCentre + Vector2(0, 80));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(scroll->dragging());
    // Clamped: dragging down past the top stops at the top.
    es->PointerDown(rowCentre);
    es->PointerMove(rowCentre + Vector2(0, -500));
    es->PointerUp(rowCentre + Vector2(0, -500));
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);
}

TEST_F(HitTestTest, ClickFocusesInputFieldAndClickElsewhereEndsTheEdit) {
    RectTransform* c = canvas();
    RectTransform* fieldRect = box(c, "Field", {200, 40}, {0, 100});
    add<Image>(fieldRect);
    auto* field = add<InputField>(fieldRect);
    std::vector<std::string> ended;
    field->onEndEdit().Subscribe([&](const std::string& s) { ended.push_back(s); });
    int clicks = 0;
    button(c, "B", clicks);

    UI::ClickObject(fieldRect->gameObject());
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(UI::focusedInputField(), field);
    field->AppendText("Ann");
    UI::Click(kCentre);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "Ann");
    // Not interactable: a click does not focus.
    field->setInteractable(false);
    UI::ClickObject(fieldRect->gameObject());
    EXPECT_FALSE(field->isFocused());
}

}  // namespace

namespace {

TEST_F(HitTestTest, PrefabRowsBuiltInABuildScopeAreLaidOutAndClickable) {
    RectTransform* c = canvas();
    int clicks = 0;
    Resources::RegisterPrefab("Theme/Portrait/Row", [&clicks](Transform* parent) {
        GameObject* row = UI::CreateObject("Row", parent);
        RectTransform* r = row->GetComponent<RectTransform>();
        r->setAnchors({0, 1}, {0, 1});
        r->setPivot({0, 1});
        r->setSizeDelta({200, 50});
        row->AddComponent<Image>();
        row->AddComponent<Button>()->onClick().Subscribe([&clicks] { ++clicks; });
        return row;
    });
    GameObject* row = Instantiate(Resources::Load("Theme/Portrait/Row"), c->transform());
    ASSERT_NE(row, nullptr);
    row->GetComponent<RectTransform>()->setAnchoredPosition({10, -20});
    uitest::ExpectRect(row->GetComponent<RectTransform>()->worldRect(), 10, 430, 210, 480);
    EXPECT_EQ(UI::Click({100, 450}), row);
    EXPECT_EQ(clicks, 1);
    // Destroyed at the end of the frame: no longer hit.
    Destroy(row);
    engine.step(1);
    EXPECT_EQ(UI::Click({100, 450}), nullptr);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
