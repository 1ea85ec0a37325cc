/*
 * Assembles a race in memory so that a test can set a few fields, feed in a car state and read the
 * outcome. The options choose the variant, and the constructor works from stored values and random
 * seed to the engine, then the optional tournament run and route, then the car and displays,
 * because later parts point at earlier ones. Car states go in through the timeline driver, and
 * stepping the engine lets the race controller and rally progress react to them. Both write to
 * displays wired directly to their fields, so tests read results from texts, colours and active
 * flags.
 */
#pragma once
// A small hand-built player car for the driving tests: the scripted car with four wheels, the
// race controller, rally progress, a route and the displays they write, on a fresh engine with
// fresh stored values and a fixed random seed.

#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "TourneyProbe.h"
#include "game/common/GameLog.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/RaceFormat.h"
#include "game/driving/RallyProgress.h"
#include "game/driving/waypointPath.h"
#include "game/frontend/TourneyManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Animator.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"

namespace drivingtest {

using namespace engine;
namespace RaceFormat = game::RaceFormat;
using engine::vehicle::CarState;
using engine::vehicle::CarWheel;
using engine::vehicle::ScriptedCar;
using engine::vehicle::TimelineDriver;

/// A text whose parent carries an image (the cell background).
inline Text* makeCell(const std::string& name, Transform* parent = nullptr) {
    // The image sits on a parent named after the cell plus "Back", and the text is its child.
    // cellBack() relies on this nesting to get from a text to its background colour.
    GameObject* back = GameObject::Create(name + "Back", parent);
    back->AddComponent<Image>();
    GameObject* go = GameObject::Create(name, back->transform());
    return go->AddComponent<Text>();
}

// The active flag is applied after creation, so an object that should start hidden is created
// first and switched off at once.
inline GameObject* makeObject(const std::string& name, bool active = true, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetActive(active);
    return go;
}

// Reads the colour one level above the text. The text must have been built like makeCell() does
// it, since neither the parent nor its image is checked before use.
inline Color cellBack(const Ref<Text>& t) {
    return t->transform()->parent()->GetComponent<Image>()->color();
}

// The defaults give a drift race with no rigid body, route or tournament. Rally tests switch drift
// off and add just the parts they need.
struct RigOptions {
    bool drift = true;
    bool withBody = false;    // a rigid body (no gravity) on the car
    int waypointCount = 0;    // route nodes every 50 units along +z
    bool tournament = false;  // a TourneyManager in a tournament run
    game::EMatchType matchType = game::EMatchType::Tournament;
    std::vector<std::pair<std::string, int>> scenes;  // registered (empty builders)
    std::string startScene;                           // loaded before the rig is built
};

// The raw pointers are handles for the tests and the rig never deletes through them. Members are
// destroyed in reverse order of declaration, so eng, declared first, outlives the probe. Pointers
// to optional parts stay null when their option is off: route without waypoints, tm and probe
// without a tournament, body without withBody.
struct DrivingRig {
    std::unique_ptr<Engine> eng;
    GameObject* car = nullptr;
    ScriptedCar* ctrl = nullptr;
    TimelineDriver* driver = nullptr;
    game::DriftRaceController* rc = nullptr;
    game::RallyProgress* rp = nullptr;
    game::waypointPath* route = nullptr;
    game::TourneyManager* tm = nullptr;
    std::unique_ptr<gametest::TourneyProbe> probe;  // with a tournament run
    Rigidbody* body = nullptr;
    std::vector<Transform*> nodes;
    Animator* driftAnim = nullptr;
    CanvasGroup* driftGroup = nullptr;

    explicit DrivingRig(const RigOptions& o = {}) {
        // Stored values are reset before "first open" is written, otherwise the reset could take
        // the value away again. With "first open" at 0, finishLevel() shows the tutorial panel and
        // leaves the result table unfilled.
        gametest::freshGameState(o.drift);
        PlayerPrefs::SetInt("first open", 1);
        // Rival times and names are drawn at random, and the tests expect exact rows such as Cem
        // at 106.087 s. Seeding here gives each new rig the same sequence, but an extra random
        // draw added before the rivals' draws would shift those expected values.
        Random::InitState(1);
        eng = std::make_unique<Engine>();
        Log::setEnabled(true);
        // Scenes are registered before the start scene is loaded by name. Their builders do
        // nothing, so a test can check which scene became active without any content being set up.
        for (const auto& [name, index] : o.scenes) eng->registerScene(name, index, [] {});
        if (!o.startScene.empty()) eng->loadSceneNow(o.startScene);

        if (o.tournament) {
            probe = std::make_unique<gametest::TourneyProbe>();
            GameObject* tgo = GameObject::Create("TourneyManager");
            tm = tgo->AddComponent<game::TourneyManager>();
            // The match type is written both to the manager and to its final match data, and the
            // run is started with the same type, so the three agree.
            tm->isTounery = true;
            tm->matchType = o.matchType;
            tm->fianlmatchData.matchType = o.matchType;
            gametest::TourneyProbe::startRun(o.matchType);
            game::GameLog::setEnabled(true);
        }

        // The scope stays open until the constructor returns, so the route, car and display
        // references below are all assigned inside it. The tournament manager is created before it
        // opens.
        BuildScope scope;
        // Route.
        if (o.waypointCount > 0) {
            GameObject* routeGo = GameObject::Create("Route");
            for (int i = 0; i < o.waypointCount; ++i) {
                GameObject* n = GameObject::Create("wp" + std::to_string(i), routeGo->transform());
                n->transform()->setPosition(Vector3(0, 0, 50.0f * static_cast<float>(i)));
                nodes.push_back(n->transform());
            }
            route = routeGo->AddComponent<game::waypointPath>();
            for (Transform* t : nodes) route->nodes.push_back(t);
            route->reachDistance = 5.0f;
        }

        car = GameObject::Create("PlayerCar");
        car->setTag("Player");
        if (o.withBody) {
            body = car->AddComponent<Rigidbody>();
            // Without gravity the body does not fall, which matters because the rig builds no
            // ground under the car.
            body->setUseGravity(false);
            body->setMass(1200);
        }
        ctrl = car->AddComponent<ScriptedCar>();
        ctrl->moveWithSpeed = false;
        driver = car->AddComponent<TimelineDriver>();
        GameObject* wheels = GameObject::Create("Wheels", car->transform());
        const char* names[4] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create(names[i], wheels->transform());
            auto* wheel = w->AddComponent<CarWheel>();
            // The link is made in both directions, and the index fixes the wheel: 0 front left, 1
            // front right, 2 rear left, 3 rear right. Reordering the names would also reorder the
            // car's wheel slots.
            wheel->car = ctrl;
            ctrl->wheels[static_cast<size_t>(i)] = wheel;
        }
        rc = car->AddComponent<game::DriftRaceController>();
        rp = car->AddComponent<game::RallyProgress>();
        // Seven names for five rivals leave two spare, so five different names can be drawn
        // without repeating one.
        rp->nameListMain = {"Ana", "Bo", "Cem", "Dia", "Eli", "Fay", "Gus"};
        // The route was built before the car existed, so its references to the car and rally
        // progress are filled in here. Without waypoints this block is skipped and the controller
        // gets no route.
        if (route) {
            route->playerCar = car->transform();
            route->rallyPro = rp;
            rc->waypoints = route;
        }

        // Displays.
        GameObject* canvas = GameObject::Create("Canvas");
        GameObject* driftPanel = GameObject::Create("DriftPanel", canvas->transform());
        // The animator and canvas group sit on the panel above driftText. They are not assigned to
        // any controller field, so the rig keeps its own pointers to them for the tests.
        driftAnim = driftPanel->AddComponent<Animator>();
        driftGroup = driftPanel->AddComponent<CanvasGroup>();
        rc->driftText = GameObject::Create("driftText", driftPanel->transform())->AddComponent<Text>();
        rc->driftXText = GameObject::Create("driftXText", canvas->transform())->AddComponent<Text>();
        rc->kmText = GameObject::Create("kmText", canvas->transform())->AddComponent<Text>();
        rc->gearText = GameObject::Create("gearText", canvas->transform())->AddComponent<Text>();
        rc->kmTextInside = GameObject::Create("kmTextInside", canvas->transform())->AddComponent<Text>();
        rc->gearTextInside = GameObject::Create("gearTextInside", canvas->transform())->AddComponent<Text>();
        GameObject* slider = GameObject::Create("driftSlider", canvas->transform());
        rc->driftSlider = slider->AddComponent<Slider>();
        rc->sliderBack = GameObject::Create("back", slider->transform())->AddComponent<Image>();
        rc->SliderFront = GameObject::Create("fill", slider->transform())->AddComponent<Image>();
        rc->sliderHAndle = GameObject::Create("handle", slider->transform())->AddComponent<Image>();
        rc->cameraAnim = GameObject::Create("CameraFx")->AddComponent<Animator>();
        rc->driftFailObj = GameObject::Create("driftFail", canvas->transform())->AddComponent<Animator>();
        // Objects that the race is expected to reveal, such as the recover button, the wrong-way
        // sign and the lit tacho parts, start hidden. A test that finds one active then knows it
        // was switched on after the rig was built.
        rc->recoverButton = makeObject("recoverButton", false, canvas->transform());
        rc->recoSlider = GameObject::Create("recoSlider", canvas->transform())->AddComponent<Slider>();
        rc->recoSlider->setMaxValue(4.0f);
        rc->wrongWayObj = makeObject("wrongWay", false, canvas->transform());
        rc->backLight = makeObject("backLight", false, car->transform());
        rc->recoBlackScreen = makeObject("recoBlack", false, canvas->transform());
        rc->kmRpmUi = makeObject("kmRpmUi", true, canvas->transform());
        rc->espOn = makeObject("espOn", false, canvas->transform());
        rc->brakeOn = makeObject("brakeOn", false, canvas->transform());
        for (size_t k = 0; k < rc->tachoImages.size(); ++k)
            rc->tachoImages[k] = makeObject("tacho" + std::to_string(k), false, canvas->transform());

        rp->raceTimeText = GameObject::Create("raceTime", canvas->transform())->AddComponent<Text>();
        rp->raceSplitSecondsTimeText =
            GameObject::Create("raceSplit", canvas->transform())->AddComponent<Text>();
        GameObject* board = makeObject("timeBoard", false, canvas->transform());
        rp->timeBoardPanel = board;
        // The checkpoint board has three rows, the player with two rivals, while the final table
        // below has six for the player and all five rivals. Cells come from makeCell() so that
        // their backgrounds can be read.
        for (size_t r = 0; r < 3; ++r) {
            rp->panelPlayerName[r] = makeCell("bName" + std::to_string(r), board->transform());
            rp->panelPlayerRank[r] = makeCell("bRank" + std::to_string(r), board->transform());
            rp->panelPlayerTime[r] = makeCell("bTime" + std::to_string(r), board->transform());
        }
        GameObject* table = GameObject::Create("finalTable", canvas->transform());
        for (size_t r = 0; r < 6; ++r) {
            rp->finalListName[r] = makeCell("fName" + std::to_string(r), table->transform());
            rp->finalListRank[r] = makeCell("fRank" + std::to_string(r), table->transform());
            rp->finalListTime[r] = makeCell("fTime" + std::to_string(r), table->transform());
        }
        rp->finalHeaderImage = GameObject::Create("header", table->transform())->AddComponent<Image>();
        rp->finalHeaderText = GameObject::Create("headerText", table->transform())->AddComponent<Text>();
        rp->finalBackgroundImage =
            GameObject::Create("background", table->transform())->AddComponent<Image>();
        rp->playButton = GameObject::Create("playButton", table->transform())->AddComponent<Text>();
        rp->retryButton = makeObject("retryButton", true, table->transform());
        rp->rankText = GameObject::Create("rankText", table->transform())->AddComponent<Text>();
        rp->rankText2 = GameObject::Create("rankText2", table->transform())->AddComponent<Text>();
        rp->nextLevelText = GameObject::Create("nextLevelText", table->transform())->AddComponent<Text>();
        rp->nextLevelText2 = GameObject::Create("nextLevelText2", table->transform())->AddComponent<Text>();
        rp->lastTenSec = makeObject("lastTenSec", false, canvas->transform());
        rp->tutorialCompletePanel = makeObject("tutorialComplete", false, canvas->transform());
        rp->canvasAnim = canvas->AddComponent<Animator>();
        rp->mainCam = GameObject::Create("MainCamera")->AddComponent<Camera>();
        // The final camera starts on an inactive object and the main camera on an active one, so
        // the swap at the finish can be observed on both.
        GameObject* finalCamGo = makeObject("FinalCam", false);
        rp->finalCam = finalCamGo->AddComponent<Camera>();
        rp->carSoundOff = makeObject("engineSound", true, car->transform());
        // This object stands at the root, unlike the engine sound under the car. At the finish it
        // is moved to (500, 500, 500) rather than switched off.
        rp->carSoundOffOther = makeObject("otherSounds", true);
        rp->backMusicInGame = makeObject("music", true);
        // The colours all differ, even the three dark reds and greens from the bright ones, so
        // comparing a cell or panel colour tells which field it was taken from.
        rp->youColor = Color(0, 1, 0, 1);
        rp->failColor = Color(1, 0, 0, 1);
        rp->failPanelColor = Color(0.5f, 0, 0, 1);
        rp->completePanelColor = Color(0, 0.5f, 0, 1);
        rp->defaultColor = Color(0.2f, 0.2f, 0.2f, 1);
        rp->rivalNameBack = Color(0.1f, 0.1f, 0.1f, 1);
        rp->finalBackgroundFail = Color(0.3f, 0, 0, 1);
    }

    /// Applies a car state now.
    void set(const CarState& s) { driver->apply(s); }
    // Starts from a new CarState, so roll, direction and the other values are the defaults and not
    // those of the previous call.
    void drifting(bool on, float speed = 60.0f) {
        CarState s;
        s.drifting = on;
        s.speed = speed;
        set(s);
    }
    // Sets the flag directly and so skips the roll-out and countdown of the start sequence. The
    // race clock stands still until it is set.
    void started(bool on = true) { ctrl->gameStarted = on; }
    /// Runs `seconds` of frames of `dt` (default 1/64 s, exact in binary).
    void run(double seconds, double dt = 1.0 / 64.0) {
        // Adding 0.5 before the cast rounds to the nearest whole frame. At 1/64 s, 0.5 s gives
        // exactly 32 frames, while 0.6 s is 38.4 and becomes 38 frames, or 0.59375 s. Time scale
        // is not considered here, so slowed game time covers less than the requested seconds.
        const int frames = static_cast<int>(seconds / dt + 0.5);
        eng->step(frames, dt);
    }
};

}  // namespace drivingtest
