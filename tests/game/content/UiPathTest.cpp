// Interface objects by path, as scenarios drive them: look-up with the nearest names on a miss,
// the observable fields, clicks, typing and sliding.

#include <gtest/gtest.h>

#include "UiPath.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UI.h"

namespace {

using namespace scenario;
using engine::GameObject;

// A small screen built afresh for each test, so hiding or disabling an object in one test can't
// affect the next. Tests change the elements through the typed pointers and then go through the
// path functions, which must find and obey the same objects.
class UiPathTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the engine must stay first: every
    // initialiser below already creates objects in it. In the same way a parent has to stand above
    // its children.
    engine::Engine eng;
    GameObject* screen = engine::UI::CreateCanvas("Screen");
    GameObject* tabs = engine::UI::CreateObject("Tabs", engine::UI::RectOf(screen));
    engine::Button* duels =
        engine::UI::CreateObject("Duels", engine::UI::RectOf(tabs))->AddComponent<engine::Button>();
    engine::Text* title =
        engine::UI::CreateObject("Title", engine::UI::RectOf(screen))->AddComponent<engine::Text>();
    engine::Image* icon =
        engine::UI::CreateObject("Icon", engine::UI::RectOf(screen))->AddComponent<engine::Image>();
    engine::Toggle* sound =
        engine::UI::CreateObject("Sound", engine::UI::RectOf(screen))->AddComponent<engine::Toggle>();
    engine::InputField* name =
        engine::UI::CreateObject("Name", engine::UI::RectOf(screen))->AddComponent<engine::InputField>();
    int clicks = 0;

    UiPathTest() {
        // A second name under Tabs, so that a miss there has more than one name to suggest.
        engine::UI::CreateObject("Friendly", engine::UI::RectOf(tabs));
        duels->onClick().Subscribe([this] { ++clicks; });
        title->setText("Lobby");
    }
};

TEST_F(UiPathTest, PathsNameAScreenAndOneChildPerPart) {
    EXPECT_EQ(FindUiPath("Screen/Tabs/Duels"), duels->gameObject());
    EXPECT_EQ(FindUiPath("Screen"), screen);
    // The misses fail at three depths: at a child of a found parent, where the message quotes the
    // part that was reached, at the root, and on a path with no parts.
    const struct {
        const char* path;
        const char* message;
    } misses[] = {
        {"Screen/Tabs/Duel",
         "\"Screen/Tabs\" has no child \"Duel\" (path \"Screen/Tabs/Duel\"); nearest: Duels, Friendly"},
        {"Scren/Tabs", "no interface object \"Scren\" (path \"Scren/Tabs\"); nearest: Screen"},
        {"", "empty interface path \"\""},
    };
    for (const auto& m : misses) {
        try {
            FindUiPath(m.path);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // paths run.
            ADD_FAILURE() << "found " << m.path;
        } catch (const UiPathError& e) {
            // rfind from position 0 matches only at the start, so the message must begin with this
            // text but may go on after it.
            EXPECT_EQ(std::string(e.what()).rfind(m.message, 0), 0u) << e.what();
        }
    }
    // Duels is given twice and must come back once, ahead of the less similar names.
    EXPECT_EQ(NearestNames("Dules", {"Friendly", "Duels", "Tournaments", "Duels"}),
              (std::vector<std::string>{"Duels", "Friendly", "Tournaments"}));
}

TEST_F(UiPathTest, FieldsReadWhatTheScreenShows) {
    icon->setSprite(engine::Sprite::Whole("coin", 64, 64));
    EXPECT_EQ(ObserveUi("Screen/Title.text"), "Lobby");
    EXPECT_EQ(ObserveUi("Screen/Icon.image"), icon->sprite()->name);
    EXPECT_EQ(ObserveUi("Screen/Tabs/Duels.active"), true);
    EXPECT_EQ(ObserveUi("Screen/Tabs/Duels.interactable"), true);
    EXPECT_EQ(ObserveUi("Screen/Sound.toggle"), false);
    name->setText("Ana");
    EXPECT_EQ(ObserveUi("Screen/Name.text"), "Ana");
    // Only the parent is switched off, so the false below shows that the field reports activity
    // through the hierarchy, not the button's own flag.
    tabs->SetActive(false);
    EXPECT_EQ(ObserveUi("Screen/Tabs/Duels.active"), false) << "a hidden object is still found";
    // In turn: no field, an unknown field, and two fields that belong to a component the object
    // lacks.
    for (const char* bad : {"Screen/Title", "Screen/Title.colour", "Screen/Icon.text", "Screen/Title.toggle"})
        EXPECT_THROW(ObserveUi(bad), UiPathError) << bad;
}

TEST_F(UiPathTest, ClicksAndTypingGoThroughTheElements) {
    ClickUi("Screen/Tabs/Duels");
    EXPECT_EQ(clicks, 1);
    ClickUi("Screen/Sound");
    EXPECT_TRUE(sound->isOn());
    duels->setInteractable(false);
    EXPECT_THROW(ClickUi("Screen/Tabs/Duels"), UiPathError);
    // Enabled again before hiding, so that the next refusal can only come from the hidden parent.
    duels->setInteractable(true);
    tabs->SetActive(false);
    EXPECT_THROW(ClickUi("Screen/Tabs/Duels"), UiPathError) << "a hidden button cannot be clicked";
    // Still one: neither refused click reached the subscriber.
    EXPECT_EQ(clicks, 1);
    EXPECT_THROW(ClickUi("Screen/Title"), UiPathError);

    // Collects every end of editing, to show that typing a whole text ends the edit once and not
    // once per letter.
    std::vector<std::string> ended;
    name->onEndEdit().Subscribe([&](const std::string& t) { ended.push_back(t); });
    TypeUi("Screen/Name", "Ana");
    EXPECT_EQ(name->text(), "Ana");
    EXPECT_EQ(ended, (std::vector<std::string>{"Ana"}));
    EXPECT_THROW(TypeUi("Screen/Title", "x"), UiPathError);
}

TEST_F(UiPathTest, SlidingMovesASliderWithinItsRangeAsADragWould) {
    auto* attempts =
        engine::UI::CreateObject("Attempts", engine::UI::RectOf(screen))->AddComponent<engine::Slider>();
    attempts->setMinValue(1);
    attempts->setMaxValue(10);
    attempts->setWholeNumbers(true);
    std::vector<float> changes;
    // Subscribed after the range is set, so a change made by the setup is not counted.
    attempts->onValueChanged().Subscribe([&](float v) { changes.push_back(v); });
    struct Case {
        float to, value;
    };
    // 2.6 rounds to 3, where the slider already stands; 40 is held at the maximum 10 and -5 at the
    // minimum 1. Four slides therefore give three changes.
    for (const Case& c : {Case{3, 3}, Case{2.6f, 3}, Case{40, 10}, Case{-5, 1}}) {
        SlideUi("Screen/Attempts", c.to);
        EXPECT_EQ(ObserveUi("Screen/Attempts.value"), c.value) << c.to;
    }
    EXPECT_EQ(changes, (std::vector<float>{3, 10, 1})) << "a slide to the same value changes nothing";
    attempts->setInteractable(false);
    EXPECT_THROW(SlideUi("Screen/Attempts", 5), UiPathError);
    attempts->setInteractable(true);
    attempts->gameObject()->SetActive(false);
    EXPECT_THROW(SlideUi("Screen/Attempts", 5), UiPathError) << "a hidden slider cannot be moved";
    EXPECT_THROW(SlideUi("Screen/Title", 5), UiPathError);
    EXPECT_THROW(ObserveUi("Screen/Title.value"), UiPathError);
    // The value left by the slide to -5: the refused slides moved nothing.
    EXPECT_EQ(attempts->value(), 1);
}

}  // namespace
