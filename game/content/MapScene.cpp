#include "game/content/MapScene.h"

#include <memory>

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/content/DrivePathAnchor.h"
#include "game/content/GameData.h"
#include "game/content/MapCar.h"
#include "game/content/SettingsPanel.h"
#include "game/content/TrackGenerator.h"
#include "game/content/WorldDressing.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/FloatingOrigin.h"
#include "game/driving/LevelManager.h"
#include "game/driving/RallyProgress.h"
#include "game/driving/driftWayFollow.h"
#include "game/driving/navigatorColliderControl.h"
#include "game/driving/rallyManager.h"
#include "game/driving/waypointPath.h"
#include "game/driving/weatherManager.h"
#include "game/frontend/QuitAppplication.h"
#include "game/frontend/SkipLvlAd.h"
#include "game/frontend/SkipLvlBtn.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/gameSettings.h"
#include "game/frontend/newSkinControl.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Transform.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarWheel.h"
#include "platform/vehicle/ScriptedCar.h"
#include "ui/toolkit/SceneKit.h"

namespace game::content {

namespace kit = ui::kit;

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

const std::vector<MapSceneInfo>& mapScenes() {
    static const std::vector<MapSceneInfo> all = {
        {"Sezon_1_RallyMap", 2, 1, false}, {"Sezon_2_RallyMap", 3, 2, false},
        {"Sezon_3_RallyMap", 4, 3, false}, {"Sezon_4_RallyMap", 5, 4, false},
        {"Sezon_1_DriftMap", 6, 1, true},  {"Sezon_2_DriftMap", 7, 2, true},
        {"Sezon_3_DriftMap", 8, 3, true},  {"Sezon_4_DriftMap", 9, 4, true}};
    return all;
}

const std::vector<int>& coDriverBrakeLimits() {
    // Left grades 0..5, right grades 0..5, 12 unused, 13 the finish call (no braking).
    static const std::vector<int> limits = {160, 130, 110, 90, 70, 50, 160, 130, 110, 90, 70, 50, 1000, 1000};
    return limits;
}

namespace {

constexpr int kCallCodes = 14;

engine::Quaternion yawRotation(float yaw) {
    return engine::math::Euler(Vector3(0, yaw, 0));
}

GameObject* trigger(const std::string& name, Transform* parent, const Vector3& pos, float yaw,
                    const Vector3& size) {
    GameObject* go = kit::object(name, parent);
    go->transform()->SetPositionAndRotation(pos, yawRotation(yaw));
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->setSize(size);
    box->setCenter({0, size.y / 2, 0});
    box->setIsTrigger(true);
    return go;
}

struct CarRig {
    GameObject* root = nullptr;
    engine::vehicle::ICarController* car = nullptr;
    std::array<Transform*, 4> wheelMeshes{};
    DriftRaceController* race = nullptr;
    RallyProgress* progress = nullptr;
};

std::vector<std::string> rivalNames() {
    return {"Aksel", "Brenna", "Corvin", "Dalia", "Emrik",   "Fenna",
            "Goran", "Hilde",  "Ivo",    "Jorun", "Kasimir", "Lumi"};
}

/// The interface of the race, wired into the rig's components.
void buildHud(CarRig& rig, engine::Camera* mainCam, engine::Camera* finalCam) {
    DriftRaceController& d = *rig.race;
    RallyProgress& p = *rig.progress;
    GameObject* hud = kit::canvas("RaceCanvas");
    Transform* h = hud->transform();
    p.canvasAnim = kit::animator(hud);

    GameObject* speedUi = kit::rect("KmRpmUi", h, {.pos = {-300, -200}});
    d.kmRpmUi = speedUi;
    d.kmText = kit::text("KmText", speedUi->transform(), "0");
    d.gearText = kit::text("GearText", speedUi->transform(), "1", {.pos = {0, -40}});

    GameObject* driftUi = kit::rect("DriftDisplay", h, {.pos = {0, 200}});
    kit::animator(driftUi);
    driftUi->AddComponent<engine::CanvasGroup>()->setAlpha(0);
    d.driftText = kit::text("DriftText", driftUi->transform(), "000");
    d.driftXText = kit::text("DriftXText", driftUi->transform(), "X1", {.pos = {0, -40}});
    d.driftSlider = kit::slider("DriftSlider", driftUi->transform(), {.pos = {0, -70}});
    d.driftSlider->setMaxValue(140);
    d.sliderBack = kit::image("SliderBack", d.driftSlider->transform(), Color(0.2f, 0.2f, 0.2f, 1));
    d.SliderFront = kit::image("SliderFront", d.driftSlider->transform(), Color::white());
    d.sliderHAndle = kit::image("SliderHandle", d.driftSlider->transform(), Color::white());
    d.driftSliderColor = {Color(1, 1, 1, 1),       Color(0.3f, 0.8f, 1, 1), Color(0.3f, 1, 0.4f, 1),
                          Color(1, 0.9f, 0.2f, 1), Color(1, 0.5f, 0.1f, 1), Color(1, 0.2f, 0.2f, 1),
                          Color(0.8f, 0.2f, 1, 1)};
    GameObject* fail = kit::rect("DriftFailed", h, {.pos = {0, 150}});
    d.driftFailObj = kit::animator(fail);

    d.gearButtons = kit::rect("GearButtons", h, {.pos = {300, -150}, .size = {100, 100}, .active = false});
    d.recoverButton =
        kit::button("RecoverButton", h, "RECOVER", {.pos = {0, -100}, .active = false})->gameObject();
    d.recoSlider = kit::slider("RecoSlider", d.recoverButton->transform());
    d.recoSlider->setMaxValue(4);
    d.wrongWayObj = kit::text("WrongWay", h, "WRONG WAY", {.pos = {0, 120}, .active = false})->gameObject();
    d.recoBlackScreen = kit::image("RecoBlackScreen", h, Color::black(),
                                   {.pos = {0, 0}, .size = {2000, 2000}, .active = false})
                            ->gameObject();
    d.espOn = kit::rect("EspOn", h, {.pos = {-100, -250}, .size = {40, 40}, .active = false});
    d.brakeOn = kit::rect("BrakeOn", h, {.pos = {-50, -250}, .size = {40, 40}, .active = false});

    // The clock, the checkpoint board and the result table.
    p.raceTimeText = kit::text("RaceTime", h, "00:00.", {.pos = {-40, 300}});
    p.raceSplitSecondsTimeText = kit::text("RaceSplit", h, "000", {.pos = {60, 300}});
    GameObject* board = kit::rect("TimeBoard", h, {.pos = {300, 150}, .size = {300, 150}, .active = false});
    p.timeBoardPanel = board;
    for (int i = 0; i < 3; ++i) {
        const float y = -40.0f * static_cast<float>(i);
        GameObject* cell =
            kit::image("Row" + std::to_string(i), board->transform(), Color(0, 0, 0, 0.5f), {.pos = {0, y}})
                ->gameObject();
        p.panelPlayerName[static_cast<size_t>(i)] = kit::text(
            "Name",
            kit::image("NameBack", cell->transform(), Color(0, 0, 0, 0.5f), {.pos = {-100, 0}})->transform(),
            "");
        p.panelPlayerRank[static_cast<size_t>(i)] = kit::text(
            "Rank",
            kit::image("RankBack", cell->transform(), Color(0, 0, 0, 0.5f), {.pos = {0, 0}})->transform(),
            "");
        p.panelPlayerTime[static_cast<size_t>(i)] = kit::text(
            "Time",
            kit::image("TimeBack", cell->transform(), Color(0, 0, 0, 0.5f), {.pos = {100, 0}})->transform(),
            "");
    }
    GameObject* finalPanel = kit::rect("FinalPanel", h, {.pos = {0, 0}, .size = {600, 400}});
    p.finalBackgroundImage = finalPanel->AddComponent<engine::Image>();
    p.finalHeaderImage =
        kit::image("Header", finalPanel->transform(), Color(0.2f, 0.6f, 0.2f, 1), {.pos = {0, 180}});
    p.finalHeaderText = kit::text("HeaderText", p.finalHeaderImage->transform(), "");
    for (int i = 0; i < 6; ++i) {
        const float y = 120.0f - 40.0f * static_cast<float>(i);
        GameObject* row = kit::rect("Row" + std::to_string(i), finalPanel->transform(), {.pos = {0, y}});
        p.finalListName[static_cast<size_t>(i)] = kit::text(
            "Name",
            kit::image("NameBack", row->transform(), Color(0, 0, 0, 0.5f), {.pos = {-150, 0}})->transform(),
            "");
        p.finalListRank[static_cast<size_t>(i)] = kit::text(
            "Rank",
            kit::image("RankBack", row->transform(), Color(0, 0, 0, 0.5f), {.pos = {0, 0}})->transform(), "");
        p.finalListTime[static_cast<size_t>(i)] = kit::text(
            "Time",
            kit::image("TimeBack", row->transform(), Color(0, 0, 0, 0.5f), {.pos = {150, 0}})->transform(),
            "");
    }
    // The result screen's buttons: the main button ("Next", or "Retry" after a lost race), a
    // separate retry, the garage; each loads its scene through RallyProgress.
    engine::Ref<RallyProgress> rp(&p);
    // A click handler that calls `action` on the rig's RallyProgress while it lives.
    auto onRace = [rp](void (*action)(RallyProgress&)) {
        return [rp, action] {
            if (RallyProgress* r = rp.get()) action(*r);
        };
    };
    engine::Button* play =
        kit::button("PlayButton", finalPanel->transform(), "Next",
                    {.pos = {100, -170}, .onClick = onRace([](RallyProgress& r) { r.nextLevel(2); })});
    p.playButton = kit::label(play);
    p.retryButton =
        kit::button("RetryButton", finalPanel->transform(), "Retry",
                    {.pos = {-100, -170}, .onClick = onRace([](RallyProgress& r) { r.retrytScene(2); })})
            ->gameObject();
    kit::button("GarageButton", finalPanel->transform(), "Garage",
                {.pos = {-250, -170}, .onClick = onRace([](RallyProgress& r) { r.Garage_Btn(); })});
    engine::Button* skip =
        kit::button("SkipLevelButton", finalPanel->transform(), "SKIP LEVEL", {.pos = {0, -120}});
    skip->gameObject()->AddComponent<SkipLvlBtn>();
    auto* skipAd = skip->gameObject()->AddComponent<SkipLvlAd>();
    engine::Ref<SkipLvlAd> adRef(skipAd);
    skip->onClick().Subscribe([adRef] {
        if (SkipLvlAd* a = adRef.get()) a->SkipLvl();
    });
    p.rankText = kit::text("RankText", finalPanel->transform(), "", {.pos = {-200, 180}});
    p.rankText2 = kit::text("RankText2", finalPanel->transform(), "", {.pos = {-170, 180}});
    p.nextLevelText = kit::text("NextLevelText", finalPanel->transform(), "", {.pos = {200, -120}});
    p.nextLevelText2 = kit::text("NextLevelText2", finalPanel->transform(), "", {.pos = {200, -150}});
    p.driftTutorialPnl =
        kit::rect("DriftTutorialPanel", h, {.pos = {0, 0}, .size = {500, 300}, .active = false});
    kit::button("DriftTutorialOk", p.driftTutorialPnl->transform(), "OK",
                {.pos = {0, -100}, .onClick = onRace([](RallyProgress& r) { r.tutorialOkButton(); })});
    p.lastTenSec =
        kit::text("LastTenSec", h, "LAST SECONDS", {.pos = {0, 250}, .active = false})->gameObject();
    p.tutorialCompletePanel =
        kit::rect("TutorialCompletePanel", h, {.pos = {0, 0}, .size = {500, 300}, .active = false});
    kit::button("TutorialCompleteOk", p.tutorialCompletePanel->transform(), "OK",
                {.pos = {0, -100}, .onClick = onRace([](RallyProgress& r) { r.mainTutorialOkButton(); })});
    p.youColor = Color(0.1f, 0.7f, 0.2f, 1);
    p.failColor = Color(0.8f, 0.15f, 0.1f, 1);
    p.failPanelColor = Color(0.6f, 0.1f, 0.1f, 1);
    p.completePanelColor = Color(0.1f, 0.6f, 0.2f, 1);
    p.defaultColor = Color(0, 0, 0, 0.5f);
    p.rivalNameBack = Color(0, 0, 0, 0.6f);
    p.finalBackgroundFail = Color(0.3f, 0.05f, 0.05f, 0.9f);
    p.nameListMain = rivalNames();
    p.mainCam = mainCam;
    p.finalCam = finalCam;

    // Start lights and the buttons that appear when the race begins.
    auto* mgr = rig.root->GetComponent<rallyManager>();
    GameObject* lights = kit::rect("StartLights", h, {.pos = {0, 260}});
    for (int i = 0; i < 7; ++i)
        mgr->startLights[static_cast<size_t>(i)] =
            kit::image(
                "Light" + std::to_string(i), lights->transform(), Color(1, 0.1f, 0.1f, 1),
                {.pos = {-90.0f + 30.0f * static_cast<float>(i), 0}, .size = {24, 24}, .active = i == 3})
                ->gameObject();
    mgr->pauseBttn = kit::button("PauseButton", h, "II", {.pos = {350, 300}})->gameObject();
    mgr->controlBttn = kit::button("ControlButton", h, "Control", {.pos = {350, 240}})->gameObject();
    mgr->cameraBttn = kit::button("CameraButton", h, "Camera", {.pos = {350, 180}})->gameObject();
    for (auto* b : {mgr->pauseBttn.get(), mgr->controlBttn.get(), mgr->cameraBttn.get()})
        b->transform()->setLocalScale({0, 0, 0});

    // Co-driver call display.
    auto* nav = rig.root->GetComponent<navigatorColliderControl>();
    GameObject* naviPanel = kit::rect("NaviPanel", h, {.pos = {-300, 250}, .size = {120, 120}});
    nav->naviPanel = kit::animator(naviPanel);
    GameObject* newSlot = kit::rect("NewCall", naviPanel->transform());
    GameObject* oldSlot = kit::rect("OldCall", naviPanel->transform(), {.pos = {-80, 0}});
    for (int c = 0; c < kCallCodes; ++c) {
        nav->newNaviImage.push_back(kit::image("Call" + std::to_string(c), newSlot->transform(),
                                               Color::white(),
                                               {.pos = {0, 0}, .size = {100, 100}, .active = false})
                                        ->gameObject());
        nav->oldNaviImage.push_back(kit::image("Call" + std::to_string(c), oldSlot->transform(),
                                               Color(1, 1, 1, 0.5f),
                                               {.pos = {0, 0}, .size = {60, 60}, .active = false})
                                        ->gameObject());
        nav->naviSounds.push_back(std::make_shared<engine::AudioClip>("callB_" + std::to_string(c), 1.2f));
        nav->naviSoundsWoman.push_back(
            std::make_shared<engine::AudioClip>("callA_" + std::to_string(c), 1.2f));
    }
    nav->naviSources = kit::audio("CoDriverVoice", rig.root->transform(), "");
    nav->brakeLimits = coDriverBrakeLimits();

    // End-of-race skin offer.
    auto* offer = rig.root->GetComponent<newSkinControl>();
    GameObject* offerPanel = kit::rect("SkinOfferPanel", h, {.pos = {0, -150}, .size = {300, 150}});
    offer->skinImage = kit::image("SkinImage", offerPanel->transform(), Color::white(),
                                  {.pos = {0, 20}, .size = {200, 100}});
    offer->openedButton = kit::rect("OpenedButton", offerPanel->transform(),
                                    {.pos = {0, -50}, .size = {160, 40}, .active = false});
    offer->offlinePnl = kit::rect("OfflinePanel", h, {.pos = {0, 0}, .size = {400, 200}, .active = false});
    for (const CarRecord& c : cars()) offer->skinCounts.push_back(static_cast<int>(c.skins.size()));
}

CarRig buildCarRig(const Vector3& spawn, float spawnYaw, engine::vehicle::CarCamera*& camOut,
                   engine::Camera*& mainCamOut, engine::Camera*& finalCamOut) {
    CarRig rig;
    // The camera rig and the end-of-race camera.
    GameObject* camObj = kit::object("CameraRig");
    auto* cam = camObj->AddComponent<engine::vehicle::CarCamera>();
    auto* mainCam = camObj->AddComponent<engine::Camera>();
    kit::animator(camObj);
    GameObject* finalCamObj = kit::object("FinalCam", nullptr, {.pos = spawn + Vector3(8, 4, 8)});
    auto* finalCam = finalCamObj->AddComponent<engine::Camera>();
    finalCam->setEnabled(false);

    GameObject* root = kit::object("PlayerCar");
    root->setTag("Player");
    root->transform()->SetPositionAndRotation(spawn, yawRotation(spawnYaw));
    rig.root = root;
    rig.car = addMapCar(root);
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->setIsKinematic(true);
    body->setMass(1200);
    body->setUseGravity(false);
    auto* hull = root->AddComponent<engine::BoxCollider>();
    hull->setSize({1.8f, 1.3f, 4.4f});
    hull->setCenter({0, 0.75f, 0});
    rig.race = root->AddComponent<DriftRaceController>();
    rig.progress = root->AddComponent<RallyProgress>();
    auto* mgr = root->AddComponent<rallyManager>();
    auto* nav = root->AddComponent<navigatorColliderControl>();
    auto* offer = root->AddComponent<newSkinControl>();
    offer->setEnabled(false);
    root->AddComponent<FloatingOrigin>();

    cam->playerCar = root->transform();
    rig.car->cameraRig = cam;
    rig.race->carCntrl = rig.car;
    rig.race->RProgres = rig.progress;
    rig.race->rigCam = cam;
    rig.progress->raceController = rig.race;
    mgr->carCntrool = rig.car;
    mgr->mainCam = mainCam;
    nav->raceController = rig.race;

    // Wheels: four siblings under one object, in the order FL, FR, RL, RR.
    GameObject* wheels = kit::object("Wheels", root->transform());
    const Vector3 wheelPos[4] = {
        {-0.8f, 0.35f, 1.35f}, {0.8f, 0.35f, 1.35f}, {-0.8f, 0.35f, -1.35f}, {0.8f, 0.35f, -1.35f}};
    for (int i = 0; i < 4; ++i) {
        GameObject* w = kit::object("Wheel" + std::to_string(i), wheels->transform(), {.pos = wheelPos[i]});
        auto* cw = w->AddComponent<engine::vehicle::CarWheel>();
        cw->car = rig.car;
        rig.car->wheels[static_cast<size_t>(i)] = cw;
    }
    rig.car->groundControls = &rig.race->groundControls;
    GameObject* wheelMeshes = kit::object("WheelMeshes", root->transform());
    std::array<Transform*, 4> meshT{};
    for (int i = 0; i < 4; ++i)
        meshT[static_cast<size_t>(i)] =
            kit::object("WheelMesh" + std::to_string(i), wheelMeshes->transform(), {.pos = wheelPos[i]})
                ->transform();
    rig.wheelMeshes = meshT;

    // Lights, interior and sound objects.
    GameObject* allLight = kit::object("AllLight", root->transform());
    allLight->AddComponent<engine::Light>()->type = engine::LightType::Spot;
    rig.race->allLight = allLight;
    cam->hideInFirstPerson = allLight;
    rig.race->backLight =
        kit::object("BackLight", root->transform(), {.pos = {0, 0.6f, -2.2f}, .active = false});
    rig.race->driverHand =
        kit::object("DriverHand", root->transform(), {.pos = {-0.35f, 1.0f, 0.3f}})->transform();
    rig.race->wheelPivot =
        kit::object("WheelPivot", root->transform(), {.pos = {-0.35f, 1.0f, 0.35f}})->transform();
    rig.race->gearPivot = kit::object("GearPivot", root->transform(), {.pos = {0, 0.9f, 0.1f}})->transform();
    rig.race->kmTextInside = kit::text("KmTextInside", kit::canvas("InteriorCanvas")->transform(), "0");
    rig.race->gearTextInside =
        kit::text("GearTextInside", rig.race->kmTextInside->transform()->parent(), "1", {.pos = {0, -30}});
    for (int i = 0; i < 9; ++i)
        rig.race->tachoImages[static_cast<size_t>(i)] = kit::object(
            "Tacho" + std::to_string(i), root->transform(), {.pos = {0, 1, 0.5f}, .active = false});
    rig.progress->carSoundOffOther = kit::audio("RaceSounds", root->transform(), "crowd")->gameObject();
    rig.progress->backMusicInGame = kit::audio("RaceMusic", root->transform(), "race_music")->gameObject();

    // The cinematic rig of the roll-out.
    GameObject* cineRig = kit::object("CinematicRig", root->transform(), {.pos = {6, 2.5f, 10}});
    GameObject* cineCam = kit::object("CinematicCam", cineRig->transform());
    cineCam->AddComponent<engine::Camera>();
    kit::animator(cineCam);
    mgr->cinematicCam = cineCam;

    // The model holder with its per-car lights and engine sounds.
    GameObject* holder = kit::object("CarModel", root->transform());
    auto* sco = holder->AddComponent<selectedCarOpen>();
    sco->raceController = rig.race;
    GameObject* lightGroups = kit::object("CarLights", holder->transform());
    GameObject* front = kit::object("FrontLights", lightGroups->transform());
    GameObject* rear = kit::object("RearLights", lightGroups->transform());
    GameObject* sounds = kit::object("CarSounds", holder->transform());
    // One light pair and engine sound per car of the data.
    const int carCount = static_cast<int>(cars().size());
    for (int n = 0; n < carCount; ++n) {
        kit::object("Front" + std::to_string(n + 1), front->transform(),
                    {.pos = {0, 0.6f, 2.2f}, .active = false});
        kit::object("Rear" + std::to_string(n + 1), rear->transform(),
                    {.pos = {0, 0.6f, -2.2f}, .active = false});
        sco->carSound.push_back(kit::audio("Engine" + std::to_string(n + 1), sounds->transform(),
                                           "engine_" + std::to_string(n + 1), {.active = false})
                                    ->gameObject());
    }
    sco->lights = lightGroups;
    for (const CarRecord& c : cars()) sco->arkaTekerZPos.push_back(c.rearAxle);
    sco->wheelCol1 = wheels->transform()->GetChild(2);
    sco->wheelCol2 = wheels->transform()->GetChild(3);
    sco->wheelMesh1 = meshT[2];
    sco->wheelMesh2 = meshT[3];
    sco->kirSiyah = std::make_shared<engine::Texture>("dirt_dark", "", 512, 512);
    sco->kirBeyaz = std::make_shared<engine::Texture>("dirt_light", "", 512, 512);
    sco->shadowSedan = kit::object("ShadowSedan", holder->transform());
    sco->shadowHb = kit::object("ShadowHb", holder->transform(), {.pos = {0, 0, 0}, .active = false});

    camOut = cam;
    mainCamOut = mainCam;
    finalCamOut = finalCam;
    return rig;
}

std::shared_ptr<engine::Material> roadMaterial() {
    auto m = std::make_shared<engine::Material>("road");
    m->setColor(Color(0.25f, 0.25f, 0.27f, 1));
    return m;
}

/// The values of a level record (its objects are built separately).
Levels levelData(const LevelRecord& rec) {
    Levels L;
    L.levelWeather = rec.weather;
    L.isDriftMode = rec.drift;
    L.driftTime = rec.driftTime;
    L.finishPoint = rec.checkpoints;
    L.timeBoardShowCount = rec.boards;
    L.levelTime = rec.reference;
    L.wrongWayPoint = rec.backwards;
    L.startPoint = rec.startPoint;
    return L;
}

/// The objects of one level (all under its map object) and its record.
Levels buildLevel(const LevelRecord& rec, const TrackLayout& t, CarRig& rig) {
    Levels L = levelData(rec);

    GameObject* map =
        kit::object("Map_L" + std::to_string(rec.id), nullptr, {.pos = {0, 0, 0}, .active = false});
    L.map = map;
    Transform* m = map->transform();

    GameObject* road = kit::object("Road", m);
    auto mesh = t.ribbonMesh("road_L" + std::to_string(rec.id));
    road->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
    road->AddComponent<engine::MeshRenderer>()->setSharedMaterial(roadMaterial());
    road->AddComponent<engine::MeshCollider>()->setSharedMesh(mesh);

    GameObject* spawn = kit::object("SpawnPoint", m);
    spawn->transform()->SetPositionAndRotation(t.spawnPosition, yawRotation(t.spawnYaw));
    L.spawnPoint = spawn;

    // The route.
    GameObject* routeObj = kit::object("Route", m);
    auto* route = routeObj->AddComponent<waypointPath>();
    const RouteNodes nodes = routeFor(t, rec.backwards);
    for (size_t i = 0; i < nodes.nodes.size(); ++i)
        route->nodes.push_back(
            kit::object("WP" + std::to_string(i), routeObj->transform(), {.pos = nodes.nodes[i]})
                ->transform());
    route->playerCar = rig.root->transform();
    route->reachDistance = 8.0f;
    route->rallyPro = rig.progress;
    route->raceController = rig.race;
    route->CurrentWayPointID = nodes.startPoint;
    L.wpoint = route;

    if (!rec.drift) {
        GameObject* start = kit::object("LevelStart", m, {.pos = {0, 0, 0}, .active = false});
        start->transform()->SetPositionAndRotation(t.spawnPosition, yawRotation(t.spawnYaw));
        kit::object("StartArch", start->transform(), {.pos = {0, 0, 6}});
        kit::object("StartCrowd", start->transform(), {.pos = {8, 0, 6}});
        L.levelStartObj = start;
        GameObject* calls = kit::object("NavigationColliders", m, {.pos = {0, 0, 0}, .active = false});
        for (size_t i = 0; i < t.calls.size(); ++i) {
            const TrackCall& c = t.calls[i];
            GameObject* tr =
                trigger("Call" + std::to_string(i), calls->transform(), c.position, c.yaw, {t.width, 4, 2});
            tr->setTag("NavigationObject");
            tr->AddComponent<naviMini>()->naviCode = c.code;
        }
        L.navgationColliders = calls;
        trigger("FinishCollider", m, t.finishPosition, t.finishYaw, {t.width + 4, 5, 2});
        if (rec.weather == lvlWeather::sunset1)
            L.skyFake = kit::object("SkyFake", m, {.pos = {0, 300, 0}, .active = false});
    } else {
        // The drift guide around the circuit; the finish shows after enough passes.
        GameObject* guideObj = kit::object("DriftGuide", m);
        auto* guide = guideObj->AddComponent<driftWayFollow>();
        guide->isFlatWay = rec.guideLoop;
        guide->finishPointNo = rec.guidePasses;
        for (size_t i = 0; i < t.guidePoints.size(); ++i) {
            const float d =
                t.length * static_cast<float>(i + 1) / static_cast<float>(t.guidePoints.size() + 1);
            GameObject* pt = trigger("GuidePoint" + std::to_string(i), guideObj->transform(),
                                     t.guidePoints[i], t.yawAt(d), {t.width + 6, 5, 3});
            auto* wp = pt->AddComponent<driftWayPoint>();
            wp->guide = guide;
            wp->index = static_cast<int>(i);
            if (i != 0) pt->SetActive(false);
            guide->points.push_back(pt);
        }
        GameObject* fin = kit::object("FinishObject", m, {.pos = {0, 0, 0}, .active = false});
        trigger("FinishCollider", fin->transform(), t.finishPosition, t.finishYaw, {t.width + 4, 5, 2});
        guide->finObj = fin;
    }
    dressLevel(rec, t, map, rig.root);
    return L;
}

/// The path the scripted car drives along: from the spawn point to past the finish, or
/// laps of a circuit.
std::vector<Vector3> drivePathOf(const TrackLayout& t) {
    std::vector<Vector3> path;
    if (t.circuit) {
        for (int lap = 0; lap < 40; ++lap)
            for (const Vector3& p : t.centreline) path.push_back(p);
        return path;
    }
    for (size_t i = 0; i < t.centreline.size(); ++i)
        if (t.distance[i] >= 10.0f) path.push_back(t.centreline[i]);
    return path;
}

std::vector<weather> weatherTable(engine::Light* sun) {
    // Index order: sunny1, sunny2, foggy1, cloudy1, sunset1, foggy2, sunny3.
    struct W {
        const char* sky;
        Vector3 rot;
        float intensity;
        Color sun, ambient, fog;
        float density;
    };
    const W table[7] = {
        {"sky_sunny1",
         {50, -30, 0},
         1.2f,
         Color(1, 0.96f, 0.9f),
         Color(0.55f, 0.58f, 0.62f),
         Color(0.75f, 0.8f, 0.85f),
         0.0015f},
        {"sky_sunny2",
         {40, 60, 0},
         1.1f,
         Color(1, 0.95f, 0.85f),
         Color(0.5f, 0.55f, 0.6f),
         Color(0.7f, 0.78f, 0.85f),
         0.002f},
        {"sky_foggy1",
         {35, 0, 0},
         0.6f,
         Color(0.85f, 0.85f, 0.9f),
         Color(0.5f, 0.5f, 0.55f),
         Color(0.6f, 0.62f, 0.65f),
         0.012f},
        {"sky_cloudy1",
         {45, 120, 0},
         0.7f,
         Color(0.8f, 0.82f, 0.88f),
         Color(0.45f, 0.47f, 0.5f),
         Color(0.55f, 0.57f, 0.6f),
         0.004f},
        {"sky_sunset1",
         {8, -80, 0},
         0.9f,
         Color(1, 0.6f, 0.35f),
         Color(0.5f, 0.38f, 0.35f),
         Color(0.8f, 0.55f, 0.4f),
         0.003f},
        {"sky_foggy2",
         {25, 200, 0},
         0.5f,
         Color(0.8f, 0.82f, 0.85f),
         Color(0.48f, 0.5f, 0.52f),
         Color(0.65f, 0.66f, 0.68f),
         0.018f},
        {"sky_sunny3",
         {65, 10, 0},
         1.3f,
         Color(1, 1, 0.95f),
         Color(0.6f, 0.62f, 0.65f),
         Color(0.8f, 0.85f, 0.9f),
         0.001f},
    };
    std::vector<weather> out;
    for (const W& w : table) {
        weather r;
        r.sun = sun;
        r.sunRot = w.rot;
        r.sunIntensty = w.intensity;
        r.sunColor = w.sun;
        r.ambientColor = w.ambient;
        r.fogColor = w.fog;
        r.fogDensity = w.density;
        r.sky = std::make_shared<engine::Material>(w.sky, "Skybox");
        r.cubemap = std::make_shared<engine::Texture>(std::string(w.sky) + "_cube");
        r.cubemap->isCubemap = true;
        out.push_back(r);
    }
    return out;
}

}  // namespace

void buildMapScene() {
    // The level the stored selection plays (past the last level: level 1, as LevelManager does).
    const auto& all = levels();
    int selected = Stored::GetInt(PrefKeys::kSelectedLevel);
    if (selected < 0 || selected >= static_cast<int>(all.size())) selected = 0;
    const LevelRecord& playing = all[static_cast<size_t>(selected)];
    const TrackLayout driven = generateTrack(trackParamsOf(playing));

    GameObject* world = kit::object("World");
    auto* anchor = world->AddComponent<DrivePathAnchor>();
    kit::object("TourneyManager")->AddComponent<TourneyManager>();

    GameObject* sunObj = kit::object("Sun");
    auto* sun = sunObj->AddComponent<engine::Light>();
    sun->type = engine::LightType::Directional;
    GameObject* weatherObj = kit::object("Weather");
    auto* wm = weatherObj->AddComponent<weatherManager>();
    wm->weatherMode = weatherTable(sun);
    dressMapWorld(driven, (playing.id - 1) / 8 + 1, wm->weatherMode, sun);  // the played level's season

    engine::vehicle::CarCamera* cam = nullptr;
    engine::Camera* mainCam = nullptr;
    engine::Camera* finalCam = nullptr;
    CarRig rig = buildCarRig(driven.spawnPosition, driven.spawnYaw, cam, mainCam, finalCam);
    if (auto* scripted = dynamic_cast<engine::vehicle::ScriptedCar*>(rig.car)) {
        scripted->drivePath = drivePathOf(driven);
        anchor->car = scripted;
    }
    buildHud(rig, mainCam, finalCam);
    // The settings and pause panel, which the back key and the application's pause also open.
    gameSettings* settings = buildRaceSettings(rig.root);
    kit::object("QuitAppplication")->AddComponent<QuitAppplication>()->SettingPanel = settings->gameObject();
    rig.race->mountain = kit::object("Mountain", nullptr, {.pos = driven.spawnPosition});

    GameObject* mgrObj = kit::object("LevelManager");
    auto* lm = mgrObj->AddComponent<LevelManager>();
    // The scene holds the record of every level, so whatever level the selection names (after
    // a retry past a season's last level, say) is set up and can be finished; the objects of a
    // level (track, route, triggers) are built for the one this load plays.
    lm->level.reserve(all.size());
    for (const LevelRecord& r : all)
        lm->level.push_back(&r == &playing ? buildLevel(r, driven, rig) : levelData(r));
    const Levels& playedLevel = lm->level[static_cast<size_t>(playing.id - 1)];
    fitMapCar(rig.root, rig.wheelMeshes, driven, playedLevel.map ? playedLevel.map->transform() : nullptr,
              playing.drift);
    lm->raceController = rig.race;
    lm->carController = rig.car;
    lm->weatherMgr = wm;
    lm->tutorialFinish =
        kit::rect("TutorialFinish", nullptr, {.pos = {0, 0}, .size = {400, 200}, .active = false});
}

}  // namespace game::content
