#include "game/content/SettingsPanel.h"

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

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

namespace {

// The interface palette.
const Color kPanel{0.086f, 0.137f, 0.227f, 0.92f};
const Color kRaised{0.122f, 0.192f, 0.314f, 1.0f};
const Color kAccent{1.0f, 0.706f, 0.0f, 1.0f};
const Color kMuted{0.604f, 0.655f, 0.722f, 1.0f};

constexpr float kRowHeight = 96.0f;
constexpr int kSettingsCanvasOrder = 50;

struct RowSpec {
    const char* name;
    const char* title;
    std::vector<const char*> options;
    gameSettings::ToggleRow gameSettings::*row;
};

const RowSpec& rowOf(gameSettings::ToggleRow gameSettings::*row);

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

const RowSpec& rowOf(gameSettings::ToggleRow gameSettings::*row) {
    for (const RowSpec& r : rowSpecs())
        if (r.row == row) return r;
    return rowSpecs().front();
}

/// One option of a row: its background, the accent bar shown while it is on, and its label.
engine::Toggle* optionToggle(const std::string& name, Transform* row, const std::string& label, float x,
                             engine::ToggleGroup* group) {
    engine::Image* back = kit::image(name, row, kRaised, {.pos = {x, 0}, .size = {184, 72}});
    auto* toggle = back->gameObject()->AddComponent<engine::Toggle>();
    toggle->setTargetGraphic(back);
    engine::Image* mark =
        kit::image("Checkmark", back->transform(), kAccent, {.pos = {0, -30}, .size = {160, 6}});
    mark->setRaycastTarget(false);
    toggle->setGraphic(mark);
    kit::text("Label", back->transform(), label, {.size = {184, 72}})->setRaycastTarget(false);
    toggle->setGroup(group);
    return toggle;
}

/// The panel with its rows, click sound and scrolling content, hidden by its own Start.
gameSettings* buildPanel() {
    GameObject* canvas = kit::canvas("SettingsCanvas");
    canvas->GetComponent<engine::Canvas>()->setSortingOrder(kSettingsCanvasOrder);
    GameObject* panel = kit::rect("SettingPanel", canvas->transform(), {.size = {1280, 720}});
    // Created first on the panel, so its Start runs before the rows' groups start.
    auto* settings = panel->AddComponent<gameSettings>();
    panel->AddComponent<engine::Image>()->setColor(kPanel);
    Transform* p = panel->transform();
    kit::text("Title", p, "SETTINGS", {.pos = {0, 310}, .size = {600, 64}});
    settings->aSources = kit::audio("Click", p, "click");

    GameObject* view = kit::rect("SettingsScroll", p, {.pos = {0, 10}, .size = {1180, 520}});
    view->AddComponent<engine::RectMask2D>();
    GameObject* content = kit::rect("Content", view->transform(),
                                    {.size = {1180, kRowHeight * static_cast<float>(rowSpecs().size())}});
    auto* contentRect = content->GetComponent<engine::RectTransform>();
    contentRect->setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    contentRect->setPivot({0.5f, 1.0f});
    contentRect->setAnchoredPosition({0, 0});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->setContent(contentRect);
    scroll->setViewport(view->GetComponent<engine::RectTransform>());
    scroll->setHorizontal(false);
    settings->content = contentRect;

    float y = -kRowHeight / 2;
    for (const RowSpec& spec : rowSpecs()) {
        GameObject* row = kit::rect(std::string(spec.name) + "Row", content->transform(),
                                    {.pos = {0, y}, .size = {1180, kRowHeight}});
        auto* group = row->AddComponent<engine::ToggleGroup>();
        kit::text("Title", row->transform(), spec.title, {.pos = {-430, 0}, .size = {300, 72}})
            ->setColor(kMuted);
        gameSettings::ToggleRow& toggles = settings->*spec.row;
        for (size_t i = 0; i < spec.options.size(); ++i)
            toggles.push_back(optionToggle(std::string(spec.name) + std::to_string(i), row->transform(),
                                           spec.options[i], -160.0f + 200.0f * static_cast<float>(i), group));
        y -= kRowHeight;
    }
    return settings;
}

void hidePanel(const engine::Ref<gameSettings>& s) {
    if (gameSettings* g = s.get()) g->gameObject()->SetActive(false);
}

void showPanel(const engine::Ref<gameSettings>& s) {
    if (gameSettings* g = s.get()) g->gameObject()->SetActive(true);
}

void onClick(const engine::Ref<GameObject>& buttonObject, std::function<void()> fn) {
    if (GameObject* go = buttonObject.get())
        if (auto* b = go->GetComponent<engine::Button>()) b->onClick().Subscribe(std::move(fn));
}

}  // namespace

gameSettings* buildGarageSettings(Transform* garagePanel) {
    gameSettings* settings = buildPanel();
    engine::Ref<gameSettings> ref(settings);
    Transform* p = settings->transform();
    kit::button("CloseButton", p, "CLOSE", {.pos = {0, -300}, .onClick = [ref] { hidePanel(ref); }});

    engine::AudioSource* music =
        kit::audio("GarageMusic", nullptr, "garage_music", {.clipLength = 120, .playOnAwake = true});
    music->loop = true;
    settings->musicObj = music->gameObject();

    kit::button("SettingsButton", garagePanel, "SETTINGS",
                {.pos = {380, 240}, .onClick = [ref] { showPanel(ref); }});
    return settings;
}

gameSettings* buildRaceSettings(GameObject* carRig) {
    gameSettings* settings = buildPanel();
    engine::Ref<gameSettings> ref(settings);
    Transform* p = settings->transform();
    settings->car = carRig;

    auto* progress = carRig->GetComponent<RallyProgress>();
    engine::Ref<RallyProgress> race(progress);
    settings->musicObj = progress ? progress->backMusicInGame : engine::Ref<GameObject>();

    kit::button("ResumeButton", p, "RESUME", {.pos = {200, -300}, .onClick = [ref] {
                                                  hidePanel(ref);
                                                  if (gameSettings* s = ref.get()) s->resumeGame();
                                              }});
    settings->retryBtn = kit::button("SettingsRetryButton", p, "RETRY",
                                     {.pos = {0, -300},
                                      .onClick =
                                          [race] {
                                              if (RallyProgress* r = race.get()) r->retrytScene(2);
                                          }})
                             ->gameObject();
    settings->garageButton = kit::button("SettingsGarageButton", p, "GARAGE",
                                         {.pos = {-200, -300},
                                          .onClick =
                                              [race] {
                                                  // Leaving a paused game.
                                                  engine::Time::setTimeScale(1.0f);
                                                  if (RallyProgress* r = race.get()) r->Garage_Btn();
                                              }})
                                 ->gameObject();

    // The notices outside the panel: the resume notice and the quality watcher's.
    Transform* canvas = p->parent();
    settings->readyText =
        kit::text("ReadyText", canvas, "GET READY", {.pos = {0, 80}, .size = {600, 80}, .active = false})
            ->gameObject();
    engine::Text* fps = kit::text("FpsText", canvas, "", {.pos = {-560, 330}, .size = {160, 40}});
    auto* watcher = fps->gameObject()->AddComponent<FPSCounter>();
    watcher->gameSttngs = settings;
    engine::Text* alert = kit::text("QualityAlert", canvas, "GRAPHICS QUALITY ADJUSTED",
                                    {.pos = {0, 200}, .size = {700, 60}, .active = false});
    kit::animator(alert->gameObject());
    alert->gameObject()->AddComponent<TimedNotice>();
    watcher->alertText = alert->gameObject();

    // The race's own buttons.
    if (auto* mgr = carRig->GetComponent<rallyManager>()) {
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

void buildIntroChoices(Transform* tutoPanel, openFirstScene* first) {
    engine::Ref<openFirstScene> ref(first);
    struct Choice {
        gameSettings::ToggleRow gameSettings::*row;
        void (openFirstScene::*select)(int);
        float y;
    };
    const Choice choices[] = {
        {&gameSettings::cameraToggle, &openFirstScene::cameraSelectTutorial, 75},
        {&gameSettings::copilotToggle, &openFirstScene::copilotSelectTutorial, 0},
        {&gameSettings::autoBrakeToggle, &openFirstScene::brakeAssistSelectTutorial, -75},
    };
    for (const Choice& c : choices) {
        const RowSpec& spec = rowOf(c.row);
        kit::text(std::string(spec.name) + "Title", tutoPanel, spec.title,
                  {.pos = {-330, c.y}, .size = {200, 48}});
        for (size_t i = 0; i < spec.options.size(); ++i) {
            const int no = static_cast<int>(i);
            const auto select = c.select;
            kit::button(
                std::string(spec.name) + std::to_string(no), tutoPanel, spec.options[i],
                {.pos = {-150.0f + 170.0f * static_cast<float>(i), c.y}, .onClick = [ref, select, no] {
                     if (openFirstScene* f = ref.get()) (f->*select)(no);
                 }});
        }
    }
}

}  // namespace game::content
