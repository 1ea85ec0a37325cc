/*
 * Builds the settings panel in code for two places, and the start-up scene's first-choice buttons
 * from the same option table. A common builder makes the canvas, the panel with its gameSettings
 * component and the scrolling rows, and stores each row's toggles in the matching list of that
 * component. The garage and race builders then add their own buttons and fill in the references
 * the component needs, such as the music object. Button callbacks hold engine::Ref handles and
 * test them at press time, because a press comes long after the builder has returned.
 */
#include "game/content/SettingsPanel.h"

#include "game/content/InterfaceStyle.h"
#include "game/content/TimedNotice.h"

#include <string>
#include <vector>

#include "game/driving/RallyProgress.h"
#include "game/driving/rallyManager.h"
#include "game/frontend/FPSCounter.h"
#include "game/frontend/gameSettings.h"
#include "game/frontend/openFirstScene.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "ui/toolkit/SceneKit.h"

namespace game::content {

namespace kit = ui::kit;
namespace look = game::content::look;

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

namespace {

// The interface palette.
using look::kAccent;
using look::kMuted;
using look::kPanel;
using look::kRaised;

// Fixed heights let the content size be worked out from the row count: ten rows of 96 make 960, of
// which the 680-high view shows about seven at a time.
constexpr float kRowHeight = 96.0f;
constexpr float kPanelWidth = 1000.0f;
constexpr float kRowWidth = 960.0f;
constexpr int kSettingsCanvasOrder = 50;

// One option row as data. The index of an option is its number: toggles are appended in this order
// and the introduction's buttons pass the same index on. `row` is a pointer to member, so one loop
// can fill ten different lists without naming them.
struct RowSpec {
    const char* name;
    const char* title;
    std::vector<const char*> options;
    gameSettings::ToggleRow gameSettings::*row;
};

const RowSpec& rowOf(gameSettings::ToggleRow gameSettings::*row);

// The table is a function-local static, built on the first call and kept until the program ends,
// so references into it stay valid. Its order is the order of the rows from top to bottom, and a
// new entry lengthens the scrolled content by itself.
const std::vector<RowSpec>& rowSpecs() {
    static const std::vector<RowSpec> rows = {
        {"Quality", "GRAPHICS", {"LOW", "MEDIUM", "HIGH"}, &gameSettings::qualtyToggle},
        {"AutoQuality", "AUTO QUALITY", {"ON", "OFF"}, &gameSettings::autoQualtyToggle},
        {"Sounds", "SOUND", {"ON", "OFF"}, &gameSettings::soundsToggle},
        {"Music", "MUSIC", {"ON", "OFF"}, &gameSettings::musicToggle},
        {"Copilot", "CO-DRIVER", {"VOICE A", "VOICE B", "OFF"}, &gameSettings::copilotToggle},
        {"Controls", "CONTROLS", {"BUTTONS", "WHEEL", "TILT"}, &gameSettings::controlsToggle},
        {"Camera", "CAMERA", {"CHASE", "INTERIOR", "WHEEL"}, &gameSettings::cameraToggle},
        {"Sensitivity", "SENSITIVITY", {"LOW", "MEDIUM", "HIGH"}, &gameSettings::sensitivityToggle},
        {"AutoBrake", "AUTO BRAKE", {"ON", "OFF"}, &gameSettings::autoBrakeToggle},
        {"Gear", "GEARBOX", {"AUTOMATIC", "MANUAL"}, &gameSettings::gearToggle},
    };
    return rows;
}

// Finds a row by comparing member pointers. A member without an entry falls back to the first row,
// GRAPHICS, so the result is a usable reference in either case.
const RowSpec& rowOf(gameSettings::ToggleRow gameSettings::*row) {
    for (const RowSpec& r : rowSpecs())
        if (r.row == row) return r;
    return rowSpecs().front();
}

/// One option of a row: its background, the accent bar shown while it is on, and its label.
engine::Toggle* optionToggle(const std::string& name, Transform* row, const std::string& label, float x,
                             engine::ToggleGroup* group) {
    engine::Image* back = kit::image(name, row, kRaised, {.pos = {x, 0}, .size = {176, 72}});
    look::rounded(back, kRaised);
    auto* toggle = back->gameObject()->AddComponent<engine::Toggle>();
    toggle->setTargetGraphic(back);
    engine::Image* mark =
        kit::image("Checkmark", back->transform(), kAccent, {.pos = {0, -30}, .size = {136, 6}});
    // The bar lies over the background, so it is kept out of pointer hits and a press there still
    // reaches the toggle.
    mark->setRaycastTarget(false);
    toggle->setGraphic(mark);
    look::style(kit::text("Label", back->transform(), label, {.size = {160, 60}}), look::kCaption,
                look::kText, true);
    toggle->setGroup(group);
    return toggle;
}

/// The panel with its rows, click sound and scrolling content, hidden by its own Start.
gameSettings* buildPanel() {
    GameObject* canvas = kit::canvas("SettingsCanvas");
    canvas->GetComponent<engine::Canvas>()->setSortingOrder(kSettingsCanvasOrder);
    look::scaleCanvas(canvas);
    GameObject* panel = kit::rect("SettingPanel", canvas->transform(), {.size = {kPanelWidth, 960}});
    // Created first on the panel, so its Start runs before the rows' groups start.
    auto* settings = panel->AddComponent<gameSettings>();
    look::rounded(panel->AddComponent<engine::Image>(),
                  Color(look::kBackground.r, look::kBackground.g, look::kBackground.b, 0.97f));
    Transform* p = panel->transform();
    look::style(kit::text("Title", p, "SETTINGS", {.pos = {0, 420}, .size = {600, 72}}), look::kScreenTitle,
                look::kText, true);
    settings->aSources = kit::audio("Click", p, "click");

    GameObject* view = kit::rect("SettingsScroll", p, {.pos = {0, 20}, .size = {kRowWidth, 680}});
    view->AddComponent<engine::RectMask2D>();
    GameObject* content =
        kit::rect("Content", view->transform(),
                  {.size = {kRowWidth, kRowHeight * static_cast<float>(rowSpecs().size())}});
    auto* contentRect = content->GetComponent<engine::RectTransform>();
    // Anchor and pivot both sit at the top centre, so position 0 puts the first row against the
    // top of the view and the extra height, 960 - 680 = 280, hangs below for scrolling.
    contentRect->setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    contentRect->setPivot({0.5f, 1.0f});
    contentRect->setAnchoredPosition({0, 0});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->setContent(contentRect);
    scroll->setViewport(view->GetComponent<engine::RectTransform>());
    scroll->setHorizontal(false);
    settings->content = contentRect;

    // y marks the middle of a row: -48, -144, -240 and so on down to -912, which ends the tenth
    // row at -960, the bottom of the content.
    float y = -kRowHeight / 2;
    for (const RowSpec& spec : rowSpecs()) {
        GameObject* row = kit::rect(std::string(spec.name) + "Row", content->transform(),
                                    {.size = {kRowWidth, kRowHeight}});
        // Rows hang from the top of the content, one under the other.
        auto* rowRect = row->GetComponent<engine::RectTransform>();
        rowRect->setAnchors({0.5f, 1}, {0.5f, 1});
        rowRect->setAnchoredPosition({0, y});
        auto* group = row->AddComponent<engine::ToggleGroup>();
        look::style(kit::text("Title", row->transform(), spec.title, {.pos = {-326, 0}, .size = {280, 72}}),
                    look::kCaption, kMuted, true, engine::TextAnchor::MiddleLeft);
        // A reference, not a copy: the push_back calls below must land in the component's own
        // list.
        gameSettings::ToggleRow& toggles = settings->*spec.row;
        // Options start at -86 and step by 188, giving -86, 102 and 290; with a width of 176 that
        // leaves gaps of 12. The object name joins row and index, as in Quality0.
        for (size_t i = 0; i < spec.options.size(); ++i)
            toggles.push_back(optionToggle(std::string(spec.name) + std::to_string(i), row->transform(),
                                           spec.options[i], -86.0f + 188.0f * static_cast<float>(i), group));
        y -= kRowHeight;
    }
    return settings;
}

// Takes a handle instead of a raw pointer: if the panel is gone by the time of the press, get()
// gives null and nothing happens.
void hidePanel(const engine::Ref<gameSettings>& s) {
    if (gameSettings* g = s.get()) g->gameObject()->SetActive(false);
}

void showPanel(const engine::Ref<gameSettings>& s) {
    if (gameSettings* g = s.get()) g->gameObject()->SetActive(true);
}

// Adds a callback to a button that was built elsewhere. A null object or one without a Button
// component is passed over silently, so a race with fewer buttons still builds.
void onClick(const engine::Ref<GameObject>& buttonObject, std::function<void()> fn) {
    if (GameObject* go = buttonObject.get())
        if (auto* b = go->GetComponent<engine::Button>()) b->onClick().Subscribe(std::move(fn));
}

}  // namespace

// The open button lives on the garage panel, outside the settings panel, because it must stay
// reachable while that is hidden; the close button goes inside and disappears with it.
gameSettings* buildGarageSettings(Transform* garagePanel) {
    gameSettings* settings = buildPanel();
    engine::Ref<gameSettings> ref(settings);
    Transform* p = settings->transform();
    look::styleButton(
        kit::button(
            "CloseButton", p, "CLOSE",
            {.pos = {0, -400}, .size = {300, look::kButtonHeight}, .onClick = [ref] { hidePanel(ref); }}),
        look::ButtonKind::Primary);

    // The music object is created without a parent, so hiding the panel leaves it alone.
    engine::AudioSource* music =
        kit::audio("GarageMusic", nullptr, "garage_music", {.clipLength = 120, .playOnAwake = true});
    music->loop = true;
    settings->musicObj = music->gameObject();

    engine::Button* open = look::styleButton(
        kit::button("SettingsButton", garagePanel, "", {.onClick = [ref] { showPanel(ref); }}),
        look::ButtonKind::Quiet);
    look::place(open->gameObject(), {1, 1}, {-look::kEdge, -look::kEdge}, {88, 88});
    look::icon("GearIcon", open->transform(), look::Art::Gear, look::kText, {0, 0}, 56);
    return settings;
}

// Expects a non-null rig whose race components exist already, since they are looked up once, here.
// Without RallyProgress there is no music reference and RETRY does nothing; without rallyManager
// the race's own buttons stay unconnected.
gameSettings* buildRaceSettings(GameObject* carRig) {
    gameSettings* settings = buildPanel();
    engine::Ref<gameSettings> ref(settings);
    Transform* p = settings->transform();
    settings->car = carRig;

    auto* progress = carRig->GetComponent<RallyProgress>();
    engine::Ref<RallyProgress> race(progress);
    settings->musicObj = progress ? progress->backMusicInGame : engine::Ref<GameObject>();

    look::styleButton(kit::button("ResumeButton", p, "RESUME",
                                  {.pos = {310, -400},
                                   .size = {300, look::kButtonHeight},
                                   .onClick =
                                       [ref] {
                                           // Hides the panel first, then resumes. The handle is
                                           // tested again because hidePanel makes its own check
                                           // and reports nothing back.
                                           hidePanel(ref);
                                           if (gameSettings* s = ref.get()) s->resumeGame();
                                       }}),
                      look::ButtonKind::Primary);
    settings->retryBtn = kit::button("SettingsRetryButton", p, "RETRY",
                                     {.pos = {0, -400},
                                      .size = {280, look::kButtonHeight},
                                      .onClick =
                                          [race] {
                                              if (RallyProgress* r = race.get()) r->retrytScene(2);
                                          }})
                             ->gameObject();
    settings->garageButton = kit::button("SettingsGarageButton", p, "GARAGE",
                                         {.pos = {-310, -400},
                                          .size = {280, look::kButtonHeight},
                                          .onClick =
                                              [race] {
                                                  // Leaving a paused game.
                                                  engine::Time::setTimeScale(1.0f);
                                                  // The time scale is a static engine setting, reset
                                                  // before this check, so it goes back to 1 even if
                                                  // the race component is gone.
                                                  if (RallyProgress* r = race.get()) r->Garage_Btn();
                                              }})
                                 ->gameObject();

    look::styleButton(settings->retryBtn->GetComponent<engine::Button>(), look::ButtonKind::Secondary);
    look::styleButton(settings->garageButton->GetComponent<engine::Button>(), look::ButtonKind::Secondary);

    // The notices outside the panel: the resume notice and the quality watcher's.
    Transform* canvas = p->parent();
    settings->readyText = look::style(kit::text("ReadyText", canvas, "GET READY",
                                                {.pos = {0, 80}, .size = {700, 96}, .active = false}),
                                      look::kScreenTitle, look::kAccent, true)
                              ->gameObject();
    engine::Text* fps = look::style(kit::text("FpsText", canvas, "", {.size = {200, 40}}), look::kCaption,
                                    kMuted, false, engine::TextAnchor::MiddleLeft);
    look::place(fps->gameObject(), {0, 0}, {look::kEdge, look::kEdge}, {200, 40});
    auto* watcher = fps->gameObject()->AddComponent<FPSCounter>();
    watcher->gameSttngs = settings;
    engine::Text* alert = look::style(kit::text("QualityAlert", canvas, "GRAPHICS QUALITY ADJUSTED",
                                                {.pos = {0, 300}, .size = {900, 64}, .active = false}),
                                      look::kBody, look::kAccent, true);
    kit::animator(alert->gameObject());
    // The notice is built inactive and hides itself after each showing, so whatever shows it need
    // not switch it off.
    alert->gameObject()->AddComponent<TimedNotice>();
    watcher->alertText = alert->gameObject();

    // The race's own buttons.
    if (auto* mgr = carRig->GetComponent<rallyManager>()) {
        // The cinematic camera is optional: with no object the settings keep their cinematicCam as
        // it was.
        if (GameObject* cine = mgr->cinematicCam.get())
            settings->cinematicCam = cine->GetComponent<engine::Camera>();
        onClick(mgr->pauseBttn, [ref] {
            showPanel(ref);
            if (gameSettings* s = ref.get()) s->pauseGame();
        });
        onClick(mgr->controlBttn, [ref] {
            if (gameSettings* s = ref.get()) s->cameraControlButton();
        });
        onClick(mgr->cameraBttn, [ref] {
            if (gameSettings* s = ref.get()) s->cameraChangeButton();
        });
    }
    return settings;
}

// Lays out three rows of plain buttons in place of toggles: a press reports the option index to
// openFirstScene. Titles and options come from the panel's table, so wording and numbering agree
// in both places.
void buildIntroChoices(Transform* tutoPanel, openFirstScene* first) {
    engine::Ref<openFirstScene> ref(first);
    // Ties a table row to the member function that takes its choice, plus the row's height on the
    // panel; 170, 70 and -30 are 100 apart.
    struct Choice {
        gameSettings::ToggleRow gameSettings::*row;
        void (openFirstScene::*select)(int);
        float y;
    };
    const Choice choices[] = {
        {&gameSettings::cameraToggle, &openFirstScene::cameraSelectTutorial, 170},
        {&gameSettings::copilotToggle, &openFirstScene::copilotSelectTutorial, 70},
        {&gameSettings::autoBrakeToggle, &openFirstScene::brakeAssistSelectTutorial, -30},
    };
    for (const Choice& c : choices) {
        const RowSpec& spec = rowOf(c.row);
        look::style(kit::text(std::string(spec.name) + "Title", tutoPanel, spec.title,
                              {.pos = {-360, c.y}, .size = {220, 64}}),
                    look::kCaption, kMuted, true, engine::TextAnchor::MiddleLeft);
        for (size_t i = 0; i < spec.options.size(); ++i) {
            const int no = static_cast<int>(i);
            // Copied out of the loop variable because the callback runs after `choices` has gone;
            // capturing `c` by reference would leave it dangling.
            const auto select = c.select;
            // For the camera row, i = 2 gives x = -110 + 400 = 290 and a press calls
            // cameraSelectTutorial(2), the WHEEL option. Buttons are 184 wide and 200 apart, so 16
            // stays free between them.
            look::styleButton(
                kit::button(std::string(spec.name) + std::to_string(no), tutoPanel, spec.options[i],
                            {.pos = {-110.0f + 200.0f * static_cast<float>(i), c.y},
                             .size = {184, 72},
                             .onClick =
                                 [ref, select, no] {
                                     if (openFirstScene* f = ref.get()) (f->*select)(no);
                                 }}),
                look::ButtonKind::Quiet, look::kCaption);
        }
    }
}

}  // namespace game::content
