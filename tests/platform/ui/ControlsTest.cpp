/*
 * Exercises toggles in a group, a slider and an input field through both their setters and
 * simulated user input, and compares the resulting state with the recorded events. Each fixture
 * builds its control on a canvas and subscribes as the last part of the setup, so the lists hold
 * only what a test causes. The tests clear those lists between phases; an expected list therefore
 * covers only the calls since the last clear. Event order is part of what is checked, as is
 * silence where a value did not change.
 */
#include <string>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

using namespace engine;

namespace {

// A row of three toggles in one group that starts with all of them off and switch-off not allowed.
// events holds the toggle's index and its new value in the order raised.
class ToggleGroupTest : public uitest::UiTest {
protected:
    void SetUp() override {
        // The base setup comes first, because canvas() and the builders rely on what it prepares.
        UiTest::SetUp();
        RectTransform* c = canvas();
        row = box(c, "Row", {300, 50});
        group = add<ToggleGroup>(row);
        for (int i = 0; i < 3; ++i) {
            // Offsets of -100, 0 and 100 place three toggles of width 100 side by side across the
            // row of 300.
            RectTransform* r = box(row, "T" + std::to_string(i), {100, 50}, {-100.0f + 100.0f * i, 0});
            add<Image>(r);
            Toggle* t = add<Toggle>(r);
            RectTransform* check = box(r, "Check", {20, 20});
            t->setGraphic(add<Image>(check));
            t->setGroup(group);
            // i is captured by value, so each handler reports its own toggle and not the loop's
            // final index.
            t->onValueChanged().Subscribe([this, i](bool on) { events.emplace_back(i, on); });
            toggles.push_back(t);
        }
    }
    std::vector<bool> states() const {
        std::vector<bool> s;
        for (Toggle* t : toggles) s.push_back(t->isOn());
        return s;
    }
    RectTransform* row = nullptr;
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<std::pair<int, bool>> events;
};

using Events = std::vector<std::pair<int, bool>>;

TEST_F(ToggleGroupTest, TurningOneOnTurnsTheOthersOffEachRaisingItsEvent) {
    toggles[0]->setIsOn(true);
    EXPECT_EQ(events, (Events{{0, true}}));
    events.clear();
    toggles[2]->setIsOn(true);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    // Toggle 0 is switched off, with its event, before toggle 2 reports that it is on. A listener
    // for an "on" event therefore never finds two toggles of the group on.
    EXPECT_EQ(events, (Events{{0, false}, {2, true}}));
    // The check marks follow.
    EXPECT_FALSE(toggles[0]->graphic()->enabled());
    // The check mark is shown by enabling or disabling the graphic's component; its object stays
    // active.
    EXPECT_TRUE(toggles[2]->graphic()->enabled());
    EXPECT_EQ(group->GetFirstActiveToggle(), toggles[2]);
    // Setting the same value again raises nothing.
    events.clear();
    toggles[2]->setIsOn(true);
    EXPECT_TRUE(events.empty());
    // A click on another toggle of the row does the same as setting it on.
    UI::ClickObject(toggles[1]->gameObject());
    EXPECT_EQ(events, (Events{{2, false}, {1, true}}));
}

TEST_F(ToggleGroupTest, TheLastToggleOnStaysOnUnlessSwitchOffIsAllowed) {
    toggles[1]->setIsOn(true);
    events.clear();
    // The group refuses the change: the value stays true and no event is raised, whether the
    // request comes from code or, below, from a click.
    toggles[1]->setIsOn(false);
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_TRUE(events.empty());
    UI::ClickObject(toggles[1]->gameObject());
    EXPECT_TRUE(toggles[1]->isOn());

    // Permission alone changes nothing. The toggle goes off only with the following call, and that
    // raises just its own event.
    group->setAllowSwitchOff(true);
    toggles[1]->setIsOn(false);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(events, (Events{{1, false}}));
}

TEST_F(ToggleGroupTest, GroupStartSwitchesTheFirstOnAndInactiveTogglesActAlone) {
    // Until this step a group may have nothing switched on, which is how the other tests can begin
    // with all toggles off.
    engine.step(1);  // Start of the group: none on and switch-off not allowed
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(events, (Events{{0, true}}));
    events.clear();
    // An inactive toggle still raises its own event but leaves the group alone.
    toggles[2]->gameObject()->SetActive(false);
    // The group counts only active toggles, so toggle 0 stays on beside the inactive one and two
    // values are true for now.
    toggles[2]->setIsOn(true);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(events, (Events{{2, true}}));
    events.clear();
    // When it comes back, the group makes room for it.
    toggles[2]->gameObject()->SetActive(true);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    // Only toggle 0 changes value here. Toggle 2 was already on while inactive, so its return
    // raises no event of its own.
    EXPECT_EQ(events, (Events{{0, false}}));
    // Without notification: values change, no events.
    events.clear();
    // The group rule still applies without notification: toggle 2 is switched off as well, and
    // just as silently.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(events.empty());
}

TEST_F(ToggleGroupTest, NonInteractableToggleIgnoresClicks) {
    // The flag blocks user input only. The click is ignored, while the setter further down still
    // works.
    toggles[0]->setInteractable(false);
    UI::ClickObject(toggles[0]->gameObject());
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(events.empty());
    // Setting from code still works.
    toggles[0]->setIsOn(true);
    EXPECT_TRUE(toggles[0]->isOn());
}

// A slider 200 wide and 20 high with a fill and a handle, both inside an area that stretches over
// the whole control. values records each value reported by the change event.
class SliderTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RectTransform* r = box(canvas(), "Slider", {200, 20});
        slider = add<Slider>(r);
        RectTransform* fillArea = rect(r, "FillArea", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        // Fill and handle have anchors that the slider moves as its value changes. Their own
        // offsets stay fixed, so positions can be checked through the anchors.
        fill = rect(fillArea, "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        add<Image>(fill);
        handle = rect(fillArea, "Handle", {0, 0}, {0, 1}, {0.5f, 0.5f}, {10, 0}, {0, 0});
        add<Image>(handle);
        slider->setFillRect(fill);
        slider->setHandleRect(handle);
        // Subscribed after the rects are assigned, so nothing from the setup ends up in values.
        slider->onValueChanged().Subscribe([this](float v) { values.push_back(v); });
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, ValueIsClampedRoundedAndReportedOnChange) {
    slider->setMaxValue(140);
    // Three calls but two events: the repeated 35 changes nothing, and 500 is clamped to the
    // maximum of 140 before it is compared and reported.
    slider->setValue(35);
    slider->setValue(35);
    slider->setValue(500);
    EXPECT_EQ(values, (std::vector<float>{35, 140}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
    // A new range re-clamps the value, with the event.
    values.clear();
    // For a moment the range is 140 to 140. The value is 140 already, so neither this nor the
    // wider maximum moves it, and no event follows.
    slider->setMinValue(140);
    slider->setMaxValue(560);
    EXPECT_FLOAT_EQ(slider->value(), 140);
    EXPECT_TRUE(values.empty());
    // (350 - 140) / (560 - 140) = 210 / 420 = 0.5, so the normalized value counts from the minimum
    // and not from zero.
    slider->setValue(350);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
    // The new minimum lies above the value, which is pushed up from 350 to 400 and reported as a
    // change.
    slider->setMinValue(400);
    EXPECT_EQ(values, (std::vector<float>{350, 400}));
    // Whole numbers round.
    values.clear();
    slider->setMinValue(0);
    // Lowering the maximum to 10 clamps the 400 left from before, and that is the first entry in
    // the list checked below.
    slider->setMaxValue(10);
    slider->setWholeNumbers(true);
    slider->setValue(2.6f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    // Rounding applies to the silent setter too, 7.2 becoming 7, but no event is added for it.
    slider->SetValueWithoutNotify(7.2f);
    EXPECT_FLOAT_EQ(slider->value(), 7);
    EXPECT_EQ(values, (std::vector<float>{10, 3}));
}

TEST_F(SliderTest, FillAndHandleFollowTheValueAndThePointerSetsIt) {
    slider->setMinValue(0);
    slider->setMaxValue(4);
    // 1 of 4 is 0.25: the fill ends at a quarter of the track and the handle sits on that same
    // line. In pixels the fill is 200 * 0.25 = 50 wide, from 400 to 450.
    slider->setValue(1);
    EXPECT_EQ(fill->anchorMax(), Vector2(0.25f, 1));
    EXPECT_EQ(handle->anchorMin(), Vector2(0.25f, 0));
    EXPECT_EQ(handle->anchorMax(), Vector2(0.25f, 1));
    uitest::ExpectRect(fill->worldRect(), 400, 240, 450, 260);
    // Reversing the direction keeps the value and mirrors the fill, which now covers the last
    // quarter, 0.75 to 1.
    slider->setDirection(Slider::Direction::RightToLeft);
    EXPECT_EQ(fill->anchorMin(), Vector2(0.75f, 0));
    EXPECT_EQ(fill->anchorMax(), Vector2(1, 1));
    slider->setDirection(Slider::Direction::LeftToRight);
    // A filled image shows the value by its fill amount instead.
    fill->GetComponent<Image>()->setType(Image::Type::Filled);
    // The anchors go back to the full track and 3 / 4 = 0.75 goes into the fill amount. Using both
    // at once would shorten the fill twice.
    slider->setValue(3);
    EXPECT_FLOAT_EQ(fill->GetComponent<Image>()->fillAmount(), 0.75f);
    EXPECT_EQ(fill->anchorMax(), Vector2(1, 1));
    // Pressing at 10% of the track.
    values.clear();
    // The track runs from x = 400 to 600, so 420 is (420 - 400) / 200 = 0.1 of it, and 0.1 of the
    // range 0 to 4 is 0.4.
    slider->OnPointerDown(PointerEventData{Vector2(420, 250)});
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    slider->setInteractable(false);
    // This point is the far end of the track and would give 4 if the drag were accepted.
    slider->OnDrag(PointerEventData{Vector2(600, 250)});
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
}

// An input field with separate texts for the content and the placeholder. changes records each new
// text and ends each finished edit, so a test can tell typing from submitting.
class InputFieldTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RectTransform* r = box(canvas(), "Name", {300, 40});
        add<Image>(r);
        field = add<InputField>(r);
        label = add<Text>(box(r, "Text", {280, 30}));
        placeholder = add<Text>(box(r, "Placeholder", {280, 30}));
        placeholder->setText("Enter name");
        // The field writes to both texts itself: the label shows the content, masked if need be,
        // and the placeholder is enabled only while the content is empty.
        field->setTextComponent(label);
        field->setPlaceholder(placeholder);
        field->onValueChanged().Subscribe([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit().Subscribe([this](const std::string& s) { ends.push_back(s); });
    }
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TextSetterKeepsTheLimitInCharactersAndShowsThePlaceholder) {
    EXPECT_TRUE(placeholder->enabled());
    field->setCharacterLimit(5);
    // Cutting at 5 bytes would leave fewer letters than allowed, because two of them take two
    // bytes each. The limit counts characters, so "Ünïco" with 7 bytes remains.
    field->setText("Ünïcode");  // 7 characters, 9 bytes
    EXPECT_EQ(field->text(), "Ünïco");
    EXPECT_EQ(label->text(), "Ünïco");
    EXPECT_FALSE(placeholder->enabled());
    field->setText("Ünïco");  // unchanged: no event
    EXPECT_EQ(changes, (std::vector<std::string>{"Ünïco"}));
    field->setText("");
    EXPECT_TRUE(placeholder->enabled());
    // Masked kinds show stars, one per character.
    field->setContentType(InputField::ContentType::Password);
    // Four characters in 5 bytes give four stars. Only the label is masked, and text() still
    // returns what was set.
    field->setText("pä55");
    EXPECT_EQ(label->text(), "****");
    EXPECT_EQ(field->text(), "pä55");
    // Setting the text from code is not an edit by the user, so it never raises the end event.
    EXPECT_TRUE(ends.empty());
}

// Typed text passes a filter that judges each character by the content type and by what is already
// in the field, and unsuitable characters are dropped without rejecting the rest.
TEST_F(InputFieldTest, TypingIsFilteredByContentTypeAndEndsOnSubmit) {
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* expected;
    };
    // Several rows depend on position: in "-12-3a4" the leading minus stays while the second one
    // and the letter go, leaving "-1234". In "3.1.4x" only the first point is kept, and in the
    // address only the first @.
    const Case cases[] = {
        {InputField::ContentType::Standard, "Ann-Marie 2", "Ann-Marie 2"},
        {InputField::ContentType::IntegerNumber, "-12-3a4", "-1234"},
        {InputField::ContentType::DecimalNumber, "3.1.4x", "3.14"},
        {InputField::ContentType::Alphanumeric, "ab c_9!", "abc9"},
        {InputField::ContentType::Pin, "12ab34", "1234"},
        {InputField::ContentType::Name, "Jo O'Neil-2", "Jo O'Neil-"},
        {InputField::ContentType::EmailAddress, "a.b@c@d (x)", "a.b@cdx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The field is reused for all cases, so it is emptied before the type changes. Otherwise
        // leftover text would mix with the next case.
        field->setText("");
        field->setContentType(c.type);
        // Focus is required before typing; without it AppendText has no effect, as the check after
        // the table shows.
        field->ActivateInputField();
        field->AppendText(c.typed);
        EXPECT_EQ(field->text(), c.expected);
        field->DeactivateInputField();
    }
    // Limit while typing, backspace, Return submits.
    field->setContentType(InputField::ContentType::Standard);
    field->setText("");
    field->setCharacterLimit(3);
    // Clears what the table loop recorded, so the lists below describe only the typing that
    // follows.
    changes.clear();
    ends.clear();
    field->AppendText("ignored while not focused");
    EXPECT_TRUE(changes.empty());
    field->ActivateInputField();
    // One call gives one change event however many characters it brings. The d exceeds the limit
    // of 3 and is dropped.
    field->AppendText("abcd");
    EXPECT_EQ(field->text(), "abc");
    field->Backspace();
    // The backspace made room for the Z. The newline is not added to the text: it submits, which
    // reports "abZ" as the finished edit and takes the focus away.
    field->AppendText("Z\n");
    EXPECT_EQ(changes, (std::vector<std::string>{"abc", "ab", "abZ"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"abZ"}));
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
