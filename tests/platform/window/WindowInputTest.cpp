// Events pushed onto the SDL queue as a user's input arrives: clicks reach buttons through the
// event system, typed text reaches the field being edited, Escape is the back key.
#include "../render/WindowFixture.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "platform/window/Window.h"

namespace wintest {
namespace {

// The position is an offset from the object's anchors, so a caller that changes the anchors
// afterwards has to set size and position again, as the wheel test does.
RectTransform* box(RectTransform* parent, const std::string& name, Vector2 size, Vector2 pos) {
    RectTransform* r = UI::CreateObject(name, parent)->GetComponent<RectTransform>();
    r->setSizeDelta(size);
    r->setAnchoredPosition(pos);
    return r;
}

class WindowInputTest : public WindowTest {
protected:
    // Opens a window holding an event system and a canvas, then lets the test add its own objects
    // to that canvas. `more` is captured by value, so the scene function does not depend on the
    // caller's argument staying alive. The frame at the end runs before a test reads a screen
    // position or injects input.
    void build(const std::function<void(RectTransform*)>& more) {
        open([more] {
            GameObject::Create("EventSystem")->AddComponent<EventSystem>();
            more(UI::CreateCanvas("Canvas")->GetComponent<RectTransform>());
        });
        frames(1);
    }
};

TEST_F(WindowInputTest, ClickAtTheButtonCentreFiresIt) {
    int clicks = 0, otherClicks = 0;
    GameObject* button = nullptr;
    // The click handlers keep references to the counters of this test body, so they must not fire
    // after the body has returned.
    build([&](RectTransform* c) {
        RectTransform* r = box(c, "Play", {120, 50}, {-60, 40});
        r->gameObject()->AddComponent<Image>();
        r->gameObject()->AddComponent<Button>()->onClick().Subscribe([&] { ++clicks; });
        button = r->gameObject();
        RectTransform* o = box(c, "Other", {120, 50}, {100, -80});
        o->gameObject()->AddComponent<Image>();
        o->gameObject()->AddComponent<Button>()->onClick().Subscribe([&] { ++otherClicks; });
    });
    // Asking for the centre on screen keeps the test independent of the window size and of where
    // the canvas places its origin.
    const Vector2 centre = UI::ScreenCenter(button);
    ASSERT_TRUE(window::InjectClick(centre.x, centre.y));
    frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 0);

    // A click beside it hits nothing; a second click at the centre fires again.
    ASSERT_TRUE(window::InjectClick(centre.x + 100, centre.y));
    frames(2);
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(window::InjectClick(centre.x, centre.y));
    frames(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(otherClicks, 0);
}

// Follows one field through its whole edit. "Ace" and "Racer" make eight characters, of which the
// limit keeps the first five, "AceRa"; Backspace leaves "AceR", and Return ends the edit and hands
// that text to the handler.
TEST_F(WindowInputTest, TypedTextGoesToTheFocusedField) {
    InputField* field = nullptr;
    std::string ended;
    build([&](RectTransform* c) {
        RectTransform* r = box(c, "Name", {200, 40}, {0, 0});
        r->gameObject()->AddComponent<Image>();
        field = r->gameObject()->AddComponent<InputField>();
        RectTransform* t = box(r, "Text", {200, 40}, {0, 0});
        field->setTextComponent(t->gameObject()->AddComponent<Text>());
        field->setCharacterLimit(5);
        field->onEndEdit().Subscribe([&](const std::string& s) { ended = s; });
    });
    // Typing before the field is focused changes nothing.
    ASSERT_TRUE(window::InjectText("zz"));
    // This frame uses up "zz" while nothing has the focus. Without it the text would still be
    // queued when the click below focuses the field.
    frames(1);
    EXPECT_EQ(field->text(), "");
    const Vector2 centre = UI::ScreenCenter(field->gameObject());
    ASSERT_TRUE(window::InjectClick(centre.x, centre.y));
    frames(1);
    ASSERT_TRUE(field->isFocused());
    // Both strings are queued before a single frame runs, so this also checks that several text
    // events in one frame are taken in order.
    ASSERT_TRUE(window::InjectText("Ace"));
    ASSERT_TRUE(window::InjectText("Racer"));  // cut at the limit of 5
    frames(1);
    EXPECT_EQ(field->text(), "AceRa");
    ASSERT_TRUE(window::InjectKey("Backspace"));
    frames(1);
    EXPECT_EQ(field->text(), "AceR");
    ASSERT_TRUE(window::InjectKey("Return"));
    frames(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, "AceR");
}

TEST_F(WindowInputTest, EscapeIsTheBackKeyAndArrowsAreKeys) {
    build([](RectTransform*) {});
    struct Case {
        const char* name;
        KeyCode key;
    };
    // The name goes to the injection and to the failure trace, the key code to the query, so each
    // pair checks one mapping from the window's keys to the engine's.
    for (const Case& k : {Case{"Escape", KeyCode::Escape}, Case{"Left", KeyCode::LeftArrow},
                          Case{"W", KeyCode::W}, Case{"Space", KeyCode::Space}}) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(window::InjectKey(k.name));
        // The frame is driven by hand instead of through frames(), because the pressed state has
        // to be read after beforeFrame() has taken in the events and before the next beforeFrame()
        // drops it.
        stack.beforeFrame();
        EXPECT_TRUE(Input::GetKeyDown(k.key));
        engine.Frame(1.0 / 60);
        stack.afterFrame();
        // Nothing is injected for this second frame. That the key is then neither newly pressed
        // nor held shows that one InjectKey() call covers the release as well as the press.
        stack.beforeFrame();
        EXPECT_FALSE(Input::GetKeyDown(k.key)) << "a key press lasts one frame";
        EXPECT_FALSE(Input::GetKey(k.key));
        engine.Frame(1.0 / 60);
        stack.afterFrame();
    }
}

// Calls the event system directly instead of queueing a window event, so it covers finding the
// view under a point and scrolling it. The content is 600 high in a view of 150, which leaves 450
// units to scroll; a normalized position of 1 is the top.
TEST_F(WindowInputTest, WheelScrollsTheViewUnderThePointer) {
    ScrollRect* scroll = nullptr;
    build([&](RectTransform* c) {
        RectTransform* view = box(c, "View", {200, 150}, {0, 0});
        view->gameObject()->AddComponent<Image>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->setHorizontal(false);
        scroll->setMovementType(ScrollRect::MovementType::Clamped);
        RectTransform* content = box(view, "Content", {200, 600}, {0, 0});
        // The content is stretched across the view's width and hangs from its top edge. Under
        // these anchors the width in setSizeDelta() is added to the parent's, so the 200 given to
        // box() would make it 400 wide; that is why size and position are set again below.
        content->setAnchors({0, 1}, {1, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({0, 600});
        content->setAnchoredPosition({0, 0});
        scroll->setContent(content);
    });
    frames(1);
    ASSERT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-3f);
    const Vector2 centre = UI::ScreenCenter(scroll->gameObject());
    EventSystem::current()->Scroll(centre, {0, -3});  // three steps down
    frames(1);
    // Dropping below 0.95 takes more than 22.5 of the 450 hidden units, so a tiny drift does not
    // pass as scrolling.
    EXPECT_LT(scroll->verticalNormalizedPosition(), 0.95f);
    EventSystem::current()->Scroll(centre, {0, 100});  // far up: clamped at the top
    frames(1);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-3f);
    // The view reaches 100 units to each side of its centre, so 200 to the right is outside. The
    // content is back at the top here, where a downward step that wrongly reached it would show.
    EventSystem::current()->Scroll(centre + Vector2(200, 0), {0, -3});  // outside the view
    frames(1);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-3f);
}

}  // namespace
}  // namespace wintest

namespace wintest {
namespace {

TEST_F(WindowTest, TheScreenAndTheCanvasScalerFollowTheWindowSize) {
    Canvas* canvas = nullptr;
    open(
        [&] {
            GameObject* c = UI::CreateCanvas("Scaled");
            canvas = c->GetComponent<Canvas>();
            auto* scaler = c->GetComponent<CanvasScaler>();
            scaler->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
            // The window starts at half the reference size on both axes, 480/960 and 320/640, so
            // the scale is 0.5 whichever axis the scaler goes by. The resize to 960 by 640 then
            // brings it to 1.
            scaler->setReferenceResolution({960, 640});
        },
        480, 320);
    frames(1);
    EXPECT_EQ(Screen::width(), 480);
    EXPECT_EQ(Screen::height(), 320);
    EXPECT_GT(Screen::dpi(), 0);
    EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-3f);
    stack.window().resize(960, 640);
    frames(2);
    EXPECT_EQ(Screen::width(), 960);
    EXPECT_EQ(Screen::height(), 640);
    EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-3f);
    EXPECT_EQ(image.width, 960) << "the frame follows the new size";
}

}  // namespace
}  // namespace wintest

namespace wintest {
namespace {

// Expects no controller at the start, so a real one plugged into the machine would fail the first
// check.
TEST_F(WindowTest, AGameControllerFeedsTheGamepadState) {
    open([] {});
    frames(1);
    ASSERT_FALSE(Input::gamepadConnected());
    ASSERT_TRUE(window::AttachVirtualGamepad());
    frames(2);
    EXPECT_TRUE(Input::gamepadConnected());
    ASSERT_TRUE(window::SetVirtualGamepadAxis(GamepadAxis::LeftX, -1.0f));
    ASSERT_TRUE(window::SetVirtualGamepadAxis(GamepadAxis::RightTrigger, 1.0f));
    ASSERT_TRUE(window::SetVirtualGamepadButton(GamepadButton::South, true));
    frames(2);
    // The tolerance leaves room for rounding on the way through the controller's axis values.
    EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::LeftX), -1.0f, 0.02f);
    EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 1.0f, 0.02f);
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::South));
    // A small push stays inside the dead zone.
    ASSERT_TRUE(window::SetVirtualGamepadAxis(GamepadAxis::LeftX, 0.05f));
    ASSERT_TRUE(window::SetVirtualGamepadButton(GamepadButton::South, false));
    frames(2);
    // Compared exactly: inside the dead zone the axis has to read zero, not a small remainder of
    // the 0.05 push.
    EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::South));
    // The right trigger is still fully pressed at this point, so the zero read afterwards can only
    // come from the unplugging.
    window::DetachVirtualGamepad();
    frames(2);
    EXPECT_FALSE(Input::gamepadConnected());
    EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 0.0f) << "unplugging releases everything";
}

}  // namespace
}  // namespace wintest
