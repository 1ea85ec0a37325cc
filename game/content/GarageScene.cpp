#include "game/content/GarageScene.h"

#include <memory>

#include "game/content/DailyTimers.h"
#include "game/content/GameContent.h"
#include "game/content/GameData.h"
#include "game/content/SettingsPanel.h"
#include "game/content/WorldDressing.h"
#include "game/frontend/LevelSelector.h"
#include "game/frontend/LoadTheLevel.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/carButtons.h"
#include "game/frontend/carSelectButton.h"
#include "game/frontend/levelButton.h"
#include "game/frontend/openFirstScene.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "ui/toolkit/SceneKit.h"

namespace game::content {

namespace kit = ui::kit;

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

namespace {

void buildCarList(Transform* panel, carSelectButton* ctl) {
    GameObject* view = kit::rect("CarListView", panel, {.pos = {-380, 0}, .size = {300, 500}});
    const float rows = static_cast<float>(cars().size());
    GameObject* list = kit::rect("CarList", view->transform(), {.pos = {0, 0}, .size = {300, 127.0f * rows}});
    view->AddComponent<engine::ScrollRect>();
    for (const CarRecord& c : cars()) {
        GameObject* row = kit::rect("Car" + std::to_string(c.id + 1), list->transform(),
                                    {.pos = {0, -127.0f * static_cast<float>(c.id)}, .size = {300, 120}});
        for (int m = 0; m < static_cast<int>(c.skins.size()); ++m) {
            const std::string model = selectedCarOpen::modelName(c.id, m);
            engine::Image* img =
                kit::image(model, row->transform(), Color(0.4f, 0.4f, 0.4f, 1),
                           {.pos = {-120.0f + 60.0f * static_cast<float>(m), 0}, .size = {56, 110}});
            GameObject* b = img->gameObject();
            auto* btn = b->AddComponent<engine::Button>();
            btn->setTargetGraphic(img);
            auto icon = engine::Resources::Load<engine::Sprite>(selectedCarOpen::iconName(c.id, m));
            kit::image("Icon", b->transform(), Color::white(), {.pos = {0, 20}, .size = {50, 30}})
                ->setSprite(icon);
            kit::text("Name", b->transform(), c.name, {.pos = {0, 45}});
            kit::text("Label", b->transform(), "", {.pos = {0, -30}});
            kit::image("Tick", b->transform(), Color(0.1f, 0.9f, 0.2f, 1),
                       {.pos = {20, -45}, .size = {16, 16}});
            auto* cb = b->AddComponent<carButtons>();
            cb->carNo = c.id;
            cb->skinNo = m;
            cb->carPrice = c.skins[static_cast<size_t>(m)].price;
            engine::Ref<carSelectButton> ref(ctl);
            const int car = c.id;
            btn->onClick().Subscribe([ref, car, m, icon] {
                if (carSelectButton* s = ref.get()) {
                    s->selectCar(car);
                    s->selectSkin(m);
                    s->sendSprite(icon);
                }
            });
        }
    }
}

void buildLevelStrip(Transform* panel) {
    GameObject* area = kit::rect("LevelArea", panel, {.pos = {0, -250}, .size = {800, 160}});
    GameObject* strip =
        kit::rect("LevelsPanel", area->transform(),
                  {.pos = {0, levelButton::kStripY},
                   .size = {levelButton::kButtonSpacing * static_cast<float>(levels().size()), 80}});
    // The play frame first, so it is the first levelButton of the scene.
    engine::Image* frameImg = kit::image("PlayFrame", area->transform(), Color(1, 1, 1, 0.3f),
                                         {.pos = {0, levelButton::kStripY}, .size = {80, 80}});
    auto* frame = frameImg->gameObject()->AddComponent<levelButton>();
    frame->isPlayButton = true;
    frame->levelsPanel = strip->GetComponent<engine::RectTransform>();
    frame->frameImage = frameImg;
    frame->selectedLevelTxt = kit::text("SelectedLevel", frameImg->transform(), "1");
    frame->selectedLevelImg = kit::image("SelectedHighlight", frameImg->transform(),
                                         Color(1, 0.8f, 0.1f, 0.5f), {.pos = {0, 0}, .size = {80, 80}});
    frame->audSources = kit::audio("Click", frameImg->transform(), "click");
    GameObject* tut =
        kit::rect("DriftTutorialPanel", panel, {.pos = {0, 0}, .size = {500, 300}, .active = false});
    frame->driftTutorialPanel = tut;
    engine::Ref<levelButton> fref(frame);
    kit::button("DriftTutorialOk", tut->transform(), "OK")->onClick().Subscribe([fref] {
        if (levelButton* f = fref.get()) f->timescaleReset();
    });
    kit::button("Play", area->transform(), "PLAY", {.pos = {0, -10}})->onClick().Subscribe([fref] {
        if (levelButton* f = fref.get()) f->play();
    });
    kit::button("Right", area->transform(), ">", {.pos = {120, levelButton::kStripY}})
        ->onClick()
        .Subscribe([fref] {
            if (levelButton* f = fref.get()) f->rightArrow();
        });
    kit::button("Left", area->transform(), "<", {.pos = {-120, levelButton::kStripY}})
        ->onClick()
        .Subscribe([fref] {
            if (levelButton* f = fref.get()) f->leftArrow();
        });

    kit::object("LevelSelector")->AddComponent<LevelSelector>();
    for (int id = 1; id <= static_cast<int>(levels().size()); ++id) {
        engine::Image* img = kit::image(
            "Level" + std::to_string(id), strip->transform(), Color(0.3f, 0.3f, 0.3f, 1),
            {.pos = {levelButton::kButtonSpacing * static_cast<float>(id - 1), 0}, .size = {70, 70}});
        kit::text("Number", img->transform(), std::to_string(id));
        auto* lb = img->gameObject()->AddComponent<levelButton>();
        lb->lvlId = id;
        frame->stripButtons.push_back(lb);
        auto* btn = img->gameObject()->AddComponent<engine::Button>();
        btn->setTargetGraphic(img);
        btn->onClick().Subscribe([fref, id] {
            if (levelButton* f = fref.get()) f->levelSelect(id);
        });
    }
}

}  // namespace

void buildGarageScene() {
    kit::object("TourneyManager")->AddComponent<TourneyManager>();
    GameObject* camObj = kit::object("GarageCamera", nullptr, {.pos = {0, 2, -7}});
    camObj->AddComponent<engine::Camera>();
    kit::object("Sun")->AddComponent<engine::Light>()->type = engine::LightType::Directional;

    GameObject* canvas = kit::canvas("GarageCanvas");
    GameObject* garagePanel =
        kit::rect("GaragePanel", canvas->transform(), {.pos = {0, 0}, .size = {1280, 720}});
    GameObject* ctlObj = kit::object("GarageController");
    auto* ctl = ctlObj->AddComponent<carSelectButton>();
    ctl->garagePanel = garagePanel;
    Transform* gp = garagePanel->transform();

    GameObject* buy =
        kit::rect("SkinBuyPanel", canvas->transform(), {.pos = {0, 0}, .size = {500, 300}, .active = false});
    ctl->skinBuyPanel = buy;
    ctl->notEnoughAnim = kit::animator(buy);
    ctl->buywithCoinsSprite =
        kit::image("SkinIcon", buy->transform(), Color::white(), {.pos = {0, 60}, .size = {200, 100}});
    ctl->carPricetxt = kit::text("Price", buy->transform(), "0", {.pos = {0, -20}});
    engine::Ref<carSelectButton> cref(ctl);
    kit::button("BuyWithCoins", buy->transform(), "BUY", {.pos = {-90, -100}})->onClick().Subscribe([cref] {
        if (auto* c = cref.get()) c->BuyWithcoins();
    });
    kit::button("BuyWithAds", buy->transform(), "WATCH AD", {.pos = {90, -100}})->onClick().Subscribe([cref] {
        if (auto* c = cref.get()) c->BuyWithadss();
    });
    ctl->skinOpenPanel =
        kit::rect("SkinOpenPanel", canvas->transform(), {.pos = {0, 0}, .size = {500, 300}, .active = false});
    ctl->newCarButton =
        kit::button("NewCarButton", gp, "NEW CAR!", {.pos = {-380, 300}, .active = false})->gameObject();
    kit::button("CarsButton", gp, "CARS", {.pos = {-380, 260}})->onClick().Subscribe([cref] {
        if (auto* c = cref.get()) c->carsButtonClick();
    });
    GameObject* loading =
        kit::rect("LoadingPanel", canvas->transform(), {.pos = {0, 0}, .size = {1280, 720}, .active = false});
    kit::text("LoadingText", loading->transform(), "Loading...");
    kit::image("LoadingTip", loading->transform(), Color(0, 0, 0, 0.5f));
    ctl->loadinPanel = loading;
    ctl->OpenTolvyn = kit::button("OpenTournaments", gp, "TOURNAMENTS", {.pos = {380, 300}});
    ctl->ExistPanel =
        kit::rect("ExitPanel", canvas->transform(), {.pos = {0, 0}, .size = {400, 200}, .active = false});
    ctl->auSourves = kit::audio("Click", ctlObj->transform(), "click");

    // Back from a scene that could not be built: say why.
    if (const std::string why = TakeSceneFailure(); !why.empty()) {
        GameObject* notice =
            kit::rect("NoticePanel", canvas->transform(), {.pos = {0, 0}, .size = {700, 260}});
        kit::image("NoticeBack", notice->transform(), Color(0.086f, 0.137f, 0.227f, 0.92f),
                   {.size = {700, 260}});
        kit::text("NoticeText", notice->transform(), why, {.pos = {0, 40}, .size = {640, 120}});
        engine::Ref<GameObject> noticeRef(notice);
        kit::button("NoticeOk", notice->transform(), "OK", {.pos = {0, -80}, .onClick = [noticeRef] {
                                                                if (GameObject* n = noticeRef.get())
                                                                    n->SetActive(false);
                                                            }});
    }

    buildCarList(gp, ctl);
    buildDailyTimers(gp->Find("CarListView/CarList"), ctl->newCarButton.get());
    buildLevelStrip(gp);
    buildGarageSettings(gp);
    kit::object("LevelLoader")->AddComponent<LoadTheLevel>();

    GameObject* turntable = kit::object("Turntable", nullptr, {.pos = {0, 0, 0}});
    auto* holder = turntable->AddComponent<selectedCarOpen>();
    GameObject* lights = kit::object("CarLights", turntable->transform());
    GameObject* front = kit::object("FrontLights", lights->transform());
    GameObject* rear = kit::object("RearLights", lights->transform());
    for (const CarRecord& c : cars()) {
        kit::object("Front" + std::to_string(c.id + 1), front->transform(),
                    {.pos = {0, 0.6f, c.length / 2}, .active = false});
        kit::object("Rear" + std::to_string(c.id + 1), rear->transform(),
                    {.pos = {0, 0.6f, -c.length / 2}, .active = false});
        holder->arkaTekerZPos.push_back(c.rearAxle);
    }
    holder->lights = lights;
    holder->shadowSedan = kit::object("ShadowSedan", turntable->transform());
    holder->shadowHb = kit::object("ShadowHb", turntable->transform(), {.pos = {0, 0, 0}, .active = false});
    dressGarage();
}

void buildStartupScene() {
    kit::object("TourneyManager")->AddComponent<TourneyManager>();
    kit::object("StartCamera")->AddComponent<engine::Camera>();
    GameObject* canvas = kit::canvas("StartCanvas");
    GameObject* go = kit::object("FirstScene");
    auto* first = go->AddComponent<openFirstScene>();
    GameObject* tuto =
        kit::rect("TutorialPanel", canvas->transform(), {.pos = {0, 0}, .size = {800, 500}, .active = false});
    first->tutoPanel = tuto;
    first->m_Text = kit::text("LoadingText", canvas->transform(), "", {.pos = {0, -300}});
    buildIntroChoices(tuto->transform(), first);
    engine::Ref<openFirstScene> ref(first);
    for (int no = 0; no < 3; ++no) {
        kit::button("Control" + std::to_string(no), tuto->transform(), "Control " + std::to_string(no + 1),
                    {.pos = {-200.0f + 200.0f * static_cast<float>(no), 150}})
            ->onClick()
            .Subscribe([ref, no] {
                if (auto* f = ref.get()) f->controlSelectTutorial(no);
            });
        kit::button("TestCar" + std::to_string(no), tuto->transform(), "Test car " + std::to_string(no + 1),
                    {.pos = {-200.0f + 200.0f * static_cast<float>(no), -150}})
            ->onClick()
            .Subscribe([ref, no] {
                if (auto* f = ref.get()) f->testCarSelectTutorial(no);
            });
    }
}

}  // namespace game::content
