/*
 * Builds the whole race scene for the level the player has stored as selected: world, weather,
 * car, interface, level objects and the manager that runs them. buildMapScene is the entry point;
 * it generates one track layout and hands it to the car, the scenery and the level, so spawn
 * point, route and triggers agree. The helpers pass a CarRig along: buildCarRig fills it, then
 * buildHud and buildLevel read it and write pointers into its components. That fixes the order:
 * rig before interface and level, and the level's map object before fitMapCar. The lists at the
 * top are shared tables, among them the co-driver limits indexed by call code.
 */
#include "game/content/MapScene.h"

#include <memory>

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/content/DrivePathAnchor.h"
#include "game/content/GameData.h"
#include "game/content/HudWidgets.h"
#include "game/content/InterfaceStyle.h"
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
#include "platform/ui/AnimatorController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarWheel.h"
#include "platform/vehicle/PlayerCarInput.h"
#include "platform/vehicle/ScriptedCar.h"
#include "ui/toolkit/SceneKit.h"

namespace game::content {

namespace kit = ui::kit;
namespace look = game::content::look;

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// Rows hold the scene name, a number that runs from 2 to 9 in row order, the season, and whether
// the scene is a drift map. The four rally scenes come first and the four drift scenes follow,
// both in season order, so season 3 is at index 2 for rally and at index 6 for drift.
const std::vector<MapSceneInfo>& mapScenes() {
    // A function-local static is built on the first call and lives until the program ends, so
    // callers may keep the returned reference.
    static const std::vector<MapSceneInfo> all = {
        {"Sezon_1_RallyMap", 2, 1, false}, {"Sezon_2_RallyMap", 3, 2, false},
        {"Sezon_3_RallyMap", 4, 3, false}, {"Sezon_4_RallyMap", 5, 4, false},
        {"Sezon_1_DriftMap", 6, 1, true},  {"Sezon_2_DriftMap", 7, 2, true},
        {"Sezon_3_DriftMap", 8, 3, true},  {"Sezon_4_DriftMap", 9, 4, true}};
    return all;
}

// Limits are looked up by the same call code that selects the card and the voice clip. Left and
// right use equal values for equal grades: code 2 and code 8 both give 110, and callCard prints
// grade 3 for both. A change to one half normally needs the same change in the other.
const std::vector<int>& coDriverBrakeLimits() {
    // Left grades 0..5, right grades 0..5, 12 unused, 13 the finish call (no braking).
    static const std::vector<int> limits = {160, 130, 110, 90, 70, 50, 160, 130, 110, 90, 70, 50, 1000, 1000};
    // Returned by reference, but buildHud assigns it to the navigator's own member, brakeLimits.
    return limits;
}

namespace {

// Six left grades, six right grades, code 12 and the finish call at 13 make fourteen. The loop in
// buildHud fills the card and voice lists up to this count, and coDriverBrakeLimits has to hold as
// many entries, because they share the index.
constexpr int kCallCodes = 14;

// Turns about the vertical axis alone, so cars, triggers and start objects placed with it stand
// upright whatever the slope of the road.
engine::Quaternion yawRotation(float yaw) {
    return engine::math::Euler(Vector3(0, yaw, 0));
}

// Makes a box that reports contact without blocking the car. The position is the middle of its
// base and not its centre, so callers can pass points on the road surface directly.
GameObject* trigger(const std::string& name, Transform* parent, const Vector3& pos, float yaw,
                    const Vector3& size) {
    GameObject* go = kit::object(name, parent);
    go->transform()->SetPositionAndRotation(pos, yawRotation(yaw));
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->setSize(size);
    // The box is raised by half its height to stand on the given position. A call trigger of
    // height 4 gets its centre at 2 and covers 0 to 4 above the road; with the centre at 0, half
    // of it would lie underground.
    box->setCenter({0, size.y / 2, 0});
    box->setIsTrigger(true);
    return go;
}

// Plain pointers to the car object and its main components, which owns none of them: the
// components belong to the game object. buildCarRig fills every field before it returns, and the
// later builders dereference them without a null check. The wheel models are in the order front
// left, front right, rear left, rear right.
struct CarRig {
    GameObject* root = nullptr;
    engine::vehicle::ICarController* car = nullptr;
    std::array<Transform*, 4> wheelMeshes{};
    DriftRaceController* race = nullptr;
    RallyProgress* progress = nullptr;
};

// Twelve names for a table of six rows and a checkpoint board of three. The list is handed to
// RallyProgress as nameListMain.
std::vector<std::string> rivalNames() {
    return {"Aksel", "Brenna", "Corvin", "Dalia", "Emrik",   "Fenna",
            "Goran", "Hilde",  "Ivo",    "Jorun", "Kasimir", "Lumi"};
}

/// The controller of the race canvas: the result table hidden while racing, shown when the
/// race raises "finish".
std::shared_ptr<engine::AnimatorController> raceCanvasController() {
    // Both states switch the same child, so the name "FinalPanel" has to match the object that
    // buildResultTable creates under the canvas. The one transition leads to "Finish" and none
    // leads back: once the table is shown, this controller does not hide it again.
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "RaceCanvas";
    c->AddParameter("finish", engine::AnimatorParameterType::Trigger)
        .AddState("Racing")
        .SetsActive("FinalPanel", false)
        .AddState("Finish")
        .SetsActive("FinalPanel", true);
    // The condition refers to the trigger by its text, so "finish" here and in AddParameter above
    // must stay the same word.
    c->AddTransition({"", "Finish", {{engine::AnimatorCondition::Mode::If, "finish", 0}}, false, 1, false});
    return c;
}

/// A notice that a state shows for `seconds` and the idle state hides again: `child` under the
/// animator's object.
std::shared_ptr<engine::AnimatorController> flashController(const std::string& state,
                                                            const std::string& child, float seconds) {
    // The state name doubles as the controller's name. The drift notice, for example, passes
    // "driftFailed", "Text" and 1.2, so the child called "Text" is active for 1.2 seconds. The way
    // back to "Idle" has no conditions and depends on the state having played to its end, so no
    // one has to reset it.
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = state;
    c->AddState("Idle").SetsActive(child, false).AddState(state, seconds).SetsActive(child, true);
    c->AddTransition({state, "Idle", {}, true, 1, true});
    return c;
}

/// A text of the HUD in the interface's type.
engine::Text* hudText(const std::string& name, Transform* parent, const std::string& value,
                      const Vector2& pos, const Vector2& size, int fontSize, const Color& colour,
                      bool bold = true, engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    return look::style(kit::text(name, parent, value, {.pos = pos, .size = size}), fontSize, colour, bold,
                       align);
}

/// A rounded panel image of the HUD.
engine::Image* hudPanel(const std::string& name, Transform* parent, const Vector2& pos, const Vector2& size,
                        const Color& colour = look::kPanel, bool active = true) {
    engine::Image* img = kit::image(name, parent, colour, {.pos = pos, .size = size, .active = active});
    look::rounded(img, colour);
    return img;
}

/// One co-driver call picture: a rounded card with an arrow for the side and the grade on it,
/// or a tick for the finish call.
GameObject* callCard(int code, Transform* parent, float size, const Color& ink) {
    // Cards are created inactive because all fourteen of a slot lie on top of each other at its
    // centre. Showing a call means activating the card at that index and deactivating the one
    // before it.
    GameObject* card =
        hudPanel("Call" + std::to_string(code), parent, {0, 0}, {size, size}, look::kPanel, false)
            ->gameObject();
    // Codes 6 to 11 are right-hand calls and 13 is the tick; everything else falls through to the
    // left arrow. Code 12 therefore gets a left arrow without a grade, and its card keeps the list
    // position so that code 13 stays at index 13.
    const bool right = code >= 6 && code < 12;
    const look::Art art = code == 13 ? look::Art::Tick : right ? look::Art::ArrowRight : look::Art::ArrowLeft;
    // Arrow and grade sit on opposite sides of the card and scale with it. On the large card of
    // 144, a right call has its arrow 17.28 right of centre and 115.2 wide, with the grade 36 left
    // of centre. Code 9 prints 9 % 6 + 1 = 4. The finish tick takes the left-hand offset and has
    // no grade.
    look::icon("Arrow", card->transform(), art, ink, {right ? size * 0.12f : -size * 0.12f, 0}, size * 0.8f);
    if (code < 12)
        hudText("Grade", card->transform(), std::to_string(code % 6 + 1),
                {right ? -size * 0.25f : size * 0.25f, 0}, {size * 0.45f, size * 0.6f},
                static_cast<int>(size * 0.4f), look::kAccent);
    return card;
}

/// The on-screen pedals, handbrake, steering buttons and wheel of the touch control types,
/// in screen areas clear of the speed display and the checkpoint board.
void buildTouchControls(CarRig& rig, Transform* h) {
    using engine::vehicle::PlayerCarInput;
    // Null unless the car was built with the Player driver, since addMapCar adds this component in
    // that case alone. The pads are still created, and TouchControls is then given a null input.
    auto* input = rig.root->GetComponent<PlayerCarInput>();
    if (input) {
        // The entries are x, y, width and height as fractions of the screen, in the order gas,
        // brake, left, right, handbrake. Gas spans 0.87 to 0.98 and brake 0.75 to 0.86, which
        // leaves a gap of 0.01 between them; the handbrake starts at 0.46, above the gas pedal's
        // end at 0.44.
        input->areas = {
            engine::Vector4(0.87f, 0.24f, 0.11f, 0.2f),   // gas
            engine::Vector4(0.75f, 0.24f, 0.11f, 0.2f),   // brake
            engine::Vector4(0.02f, 0.03f, 0.11f, 0.2f),   // left
            engine::Vector4(0.14f, 0.03f, 0.11f, 0.2f),   // right
            engine::Vector4(0.87f, 0.46f, 0.11f, 0.12f),  // handbrake
        };
        // This area spans 0.02 to 0.28 across and so covers both steering buttons, which end at
        // 0.25. Wheel and buttons are alternatives for the same corner, and showing both would
        // stack them.
        input->wheelArea = engine::Vector4(0.02f, 0.03f, 0.26f, 0.4f);
    }
    GameObject* group = kit::rect("TouchControls", h);
    look::stretch(group, {0, 0}, {1, 1});
    auto* view = group->AddComponent<TouchControls>();
    view->input = input;
    struct Pad {
        const char* name;
        const char* label;
        look::Art art;
        Color colour;
    };
    // The order repeats that of the input areas above, because view->buttons is filled from it and
    // the two lists are matched by index. A pad added or moved here needs the same change there.
    const Pad pads[] = {{"GasPedal", "GAS", look::Art::Round, look::kSuccess},
                        {"BrakePedal", "BRAKE", look::Art::Round, look::kDanger},
                        {"SteerLeft", "", look::Art::Round, look::kText},
                        {"SteerRight", "", look::Art::Round, look::kText},
                        {"Handbrake", "HAND", look::Art::Round, look::kAccent}};
    for (const Pad& pad : pads) {
        // Every pad starts hidden; TouchControls holds the list of them and of the wheel. The
        // position is not set here, since the areas live in the input component.
        engine::Image* img = kit::image(pad.name, group->transform(), pad.colour, {.active = false});
        look::rounded(img, pad.colour, pad.art);
        img->setRaycastTarget(false);  // the input source reads the pointer in the area itself
        if (*pad.label)
            hudText("Text", img->transform(), pad.label, {0, 0}, {120, 48}, look::kCaption,
                    look::kBackground);
        view->buttons.emplace_back(img);
    }
    // Indices 2 and 3 are the SteerLeft and SteerRight entries of the pad list; they carry an
    // arrow in place of a caption. Reordering the list without changing these two lines would put
    // the arrows on other pads.
    look::icon("Arrow", view->buttons[2]->transform(), look::Art::ArrowLeft, look::kBackground, {0, 0}, 72);
    look::icon("Arrow", view->buttons[3]->transform(), look::Art::ArrowRight, look::kBackground, {0, 0}, 72);
    engine::Image* wheel = kit::image("SteeringWheel", group->transform(), look::kText, {.active = false});
    wheel->setSprite(look::sprite(look::Art::PillOutline));
    wheel->setPreserveAspect(true);
    wheel->setRaycastTarget(false);
    view->wheel = wheel;
}

/// The result table, hidden until the race raises "finish": header, the rank, the six drivers,
/// the next level, the skin offer and the buttons; and the panels of the tutorial's end.
void buildResultTable(CarRig& rig, Transform* h, engine::Camera* mainCam, engine::Camera* finalCam) {
    RallyProgress& p = *rig.progress;
    // The name is looked up by the canvas controller, and the panel must stay directly under the
    // canvas for that. It starts inactive, yet its children can be built and wired as usual.
    GameObject* finalPanel = kit::rect("FinalPanel", h, {.size = {1000, 960}, .active = false});
    p.finalBackgroundImage = finalPanel->AddComponent<engine::Image>();
    look::rounded(p.finalBackgroundImage.get(), look::kPanel);
    Transform* f = finalPanel->transform();
    // Shown by the canvas's "finish" state, and at once when the race announces its result.
    h->gameObject()->AddComponent<ShowOnRaceResult>()->target = finalPanel;
    // Flush with the top edge of the panel: the centre at 424 plus half the height of 112 gives
    // 480, which is half of the panel's 960.
    p.finalHeaderImage = kit::image("Header", f, look::kSuccess, {.pos = {0, 424}, .size = {1000, 112}});
    look::rounded(p.finalHeaderImage.get(), look::kSuccess);
    p.finalHeaderText = hudText("HeaderText", p.finalHeaderImage->transform(), "MISSION COMPLETE", {0, 0},
                                {900, 96}, look::kScreenTitle, look::kText);
    // The rank, large, with its suffix.
    p.rankText = hudText("RankText", f, "", {-380, 300}, {140, 120}, 96, look::kAccent, true,
                         engine::TextAnchor::MiddleRight);
    p.rankText2 = hudText("RankText2", f, "", {-270, 320}, {80, 60}, look::kCardTitle, look::kAccent, true,
                          engine::TextAnchor::MiddleLeft);
    hudText("RankCaption", f, "RANK", {-330, 244}, {240, 36}, look::kCaption, look::kMuted);
    // The column captions and the six rows.
    hudText("RankColumn", f, "#", {-420, 196}, {80, 36}, look::kCaption, look::kMuted);
    hudText("NameColumn", f, "DRIVER", {-200, 196}, {340, 36}, look::kCaption, look::kMuted, false,
            engine::TextAnchor::MiddleLeft);
    hudText("TimeColumn", f, "TIME", {290, 196}, {300, 36}, look::kCaption, look::kMuted, false,
            engine::TextAnchor::MiddleRight);
    // Rows are 68 high at a step of 74, so 6 remain between them. Row 0 has its centre at 150 and
    // row 5 at -220, ending at -254, just above the next-level text, whose box begins at -270. A
    // seventh row would run into it.
    for (int i = 0; i < 6; ++i) {
        const float y = 150.0f - 74.0f * static_cast<float>(i);
        GameObject* row = kit::rect("Row" + std::to_string(i), f, {.pos = {0, y}, .size = {920, 68}});
        // Builds one cell and returns its text, with 16 of padding at either side. The three cells
        // fill the row's width of 920: rank covers -460 to -360, name -340 to 140 and time 160 to
        // 460, so 20 separates neighbours. Widening one means moving the others.
        auto cell = [&](const char* back, const char* text, float x, float w, engine::TextAnchor align) {
            engine::Image* img = hudPanel(back, row->transform(), {x, 0}, {w, 68}, Color(0, 0, 0, 0.5f));
            return hudText(text, img->transform(), "", {0, 0}, {w - 32, 60}, look::kBody, look::kText, true,
                           align);
        };
        p.finalListName[static_cast<size_t>(i)] =
            cell("NameBack", "Name", -100, 480, engine::TextAnchor::MiddleLeft);
        p.finalListRank[static_cast<size_t>(i)] =
            cell("RankBack", "Rank", -410, 100, engine::TextAnchor::MiddleCenter);
        p.finalListTime[static_cast<size_t>(i)] =
            cell("TimeBack", "Time", 310, 300, engine::TextAnchor::MiddleRight);
    }
    // The result screen's buttons: the main button ("Next", or "Retry" after a lost race), a
    // separate retry, the garage; each loads its scene through RallyProgress.
    engine::Ref<RallyProgress> rp(&p);
    // A click handler that calls `action` on the rig's RallyProgress while it lives.
    auto onRace = [rp](void (*action)(RallyProgress&)) {
        // The action is a plain function pointer, so the lambdas passed in cannot capture anything
        // and must work from the RallyProgress they receive. The Ref is captured by value, because
        // the handler runs long after this function has returned.
        return [rp, action] {
            if (RallyProgress* r = rp.get()) action(*r);
        };
    };
    engine::Button* play =
        look::styleButton(kit::button("PlayButton", f, "Next",
                                      {.pos = {300, -400},
                                       .size = {300, look::kButtonHeight},
                                       .onClick = onRace([](RallyProgress& r) { r.nextLevel(2); })}),
                          look::ButtonKind::Primary, look::kCardTitle);
    // RallyProgress receives the caption alone, not the button. The click stays bound to
    // nextLevel(2) whatever the caption says, so a difference between "Next" and "Retry" has to be
    // made inside nextLevel.
    p.playButton = kit::label(play);
    p.retryButton =
        look::styleButton(kit::button("RetryButton", f, "Retry",
                                      {.pos = {0, -400},
                                       .size = {260, look::kButtonHeight},
                                       .onClick = onRace([](RallyProgress& r) { r.retrytScene(2); })}),
                          look::ButtonKind::Secondary)
            ->gameObject();
    look::styleButton(kit::button("GarageButton", f, "Garage",
                                  {.pos = {-300, -400},
                                   .size = {260, look::kButtonHeight},
                                   .onClick = onRace([](RallyProgress& r) { r.Garage_Btn(); })}),
                      look::ButtonKind::Secondary);
    engine::Button* skip = look::styleButton(
        kit::button("SkipLevelButton", f, "SKIP LEVEL", {.pos = {-300, -300}, .size = {260, 60}}),
        look::ButtonKind::Quiet, look::kCaption);
    skip->gameObject()->AddComponent<SkipLvlBtn>();
    auto* skipAd = skip->gameObject()->AddComponent<SkipLvlAd>();
    engine::Ref<SkipLvlAd> adRef(skipAd);
    // This button goes through SkipLvlAd and not through RallyProgress as its neighbours do.
    // Subscribing after creation is needed because the component sits on the button itself and
    // does not exist when the button is made; the Ref turns a late click into nothing.
    skip->onClick().Subscribe([adRef] {
        if (SkipLvlAd* a = adRef.get()) a->SkipLvl();
    });
    p.nextLevelText2 = hudText("NextLevelText2", f, "", {180, -300}, {200, 48}, look::kCaption, look::kMuted,
                               false, engine::TextAnchor::MiddleRight);
    p.nextLevelText = hudText("NextLevelText", f, "", {360, -300}, {160, 60}, look::kValue, look::kAccent,
                              true, engine::TextAnchor::MiddleLeft);

    // End-of-race skin offer, inside the table (hidden by the offer when there is none).
    auto* offer = rig.root->GetComponent<newSkinControl>();
    // The offer component was added to the car by buildCarRig and is used here unchecked, so the
    // rig has to be complete before the table is built.
    engine::Image* offerPanel = hudPanel("SkinOfferPanel", f, {250, 290}, {420, 136}, look::kRaised);
    offer->skinImage = kit::image("SkinImage", offerPanel->transform(), Color::white(),
                                  {.pos = {-90, 0}, .size = {220, 110}});
    offer->skinImage->setPreserveAspect(true);
    hudText("OfferText", offerPanel->transform(), "NEW PAINT", {110, 0}, {180, 60}, look::kCaption,
            look::kAccent);
    offer->openedButton =
        hudPanel("OpenedButton", offerPanel->transform(), {110, -40}, {160, 40}, look::kSuccess, false)
            ->gameObject();
    hudText("Text", offer->openedButton->transform(), "OPENED", {0, 0}, {150, 36}, look::kCaption,
            look::kBackground);
    // Parented to the canvas and not to the result table, so it can be shown whether or not the
    // table is active.
    GameObject* offline = hudPanel("OfflinePanel", h, {0, 0}, {640, 240}, look::kDialog, false)->gameObject();
    hudText("Text", offline->transform(), "NO CONNECTION", {0, 0}, {600, 80}, look::kCardTitle,
            look::kDanger);
    offer->offlinePnl = offline;
    // One entry per car in the order of cars(), so the index is the car's index in the data.
    // Entries are appended, which is right for a freshly added component; running this twice on
    // the same offer would double the list.
    for (const CarRecord& c : cars()) offer->skinCounts.push_back(static_cast<int>(c.skins.size()));

    // Returns the panel hidden, with title and text but without a button. Each caller adds its own
    // OK button at -170, below the body text, whose box ends at -60.
    auto dialog = [&](const char* name, const char* title, const char* body) {
        GameObject* panel = hudPanel(name, h, {0, 0}, {900, 520}, look::kDialog, false)->gameObject();
        hudText("Title", panel->transform(), title, {0, 170}, {820, 72}, look::kCardTitle, look::kText);
        engine::Text* t =
            hudText("Body", panel->transform(), body, {0, 30}, {800, 180}, look::kBody, look::kMuted, false);
        // With best fit off, the body text keeps its set size however long it is, so the two
        // dialogs read alike. Longer text has to fit the 800 by 180 box by itself.
        t->setResizeTextForBestFit(false);
        return panel;
    };
    p.driftTutorialPnl = dialog("DriftTutorialPanel", "DRIFT",
                                "Slide the car through the corners to score. Longer slides raise the "
                                "multiplier; a crash loses the slide.");
    look::styleButton(kit::button("DriftTutorialOk", p.driftTutorialPnl->transform(), "OK",
                                  {.pos = {0, -170},
                                   .size = {280, look::kButtonHeight},
                                   .onClick = onRace([](RallyProgress& r) { r.tutorialOkButton(); })}),
                      look::ButtonKind::Primary);
    p.lastTenSec =
        hudText("LastTenSec", h, "LAST SECONDS", {0, 0}, {600, 72}, look::kCardTitle, look::kDanger)
            ->gameObject();
    look::place(p.lastTenSec.get(), {0.5f, 1}, {0, -272}, {600, 72});
    // hudText has no option to create a text inactive, so it is hidden once it has been placed.
    p.lastTenSec->SetActive(false);
    p.tutorialCompletePanel =
        dialog("TutorialCompletePanel", "WELL DRIVEN", "The garage is open: pick a car and the first level.");
    look::styleButton(kit::button("TutorialCompleteOk", p.tutorialCompletePanel->transform(), "OK",
                                  {.pos = {0, -170},
                                   .size = {280, look::kButtonHeight},
                                   .onClick = onRace([](RallyProgress& r) { r.mainTutorialOkButton(); })}),
                      look::ButtonKind::Primary);
    // The interface colours with an alpha of 0.85, so the table still shows through a tinted row a
    // little. defaultColor below equals the back colour the cells are built with; setting a row to
    // it restores the look it started with.
    p.youColor = Color(look::kSuccess.r, look::kSuccess.g, look::kSuccess.b, 0.85f);
    p.failColor = Color(look::kDanger.r, look::kDanger.g, look::kDanger.b, 0.85f);
    p.failPanelColor = look::kDanger;
    p.completePanelColor = look::kSuccess;
    p.defaultColor = Color(0, 0, 0, 0.5f);
    p.rivalNameBack = Color(0, 0, 0, 0.6f);
    p.finalBackgroundFail = Color(0.18f, 0.06f, 0.09f, 0.94f);
    p.nameListMain = rivalNames();
    p.mainCam = mainCam;
    p.finalCam = finalCam;
}

/// The interface of the race, wired into the rig's components.
void buildHud(CarRig& rig, engine::Camera* mainCam, engine::Camera* finalCam) {
    // The rig's components start with empty interface fields, and this function fills them.
    // Besides race and progress it fetches rallyManager and navigatorColliderControl from the car
    // object and uses them unchecked, so buildCarRig must have added them first.
    DriftRaceController& d = *rig.race;
    RallyProgress& p = *rig.progress;
    GameObject* hud = kit::canvas("RaceCanvas");
    look::scaleCanvas(hud);
    Transform* h = hud->transform();
    p.canvasAnim = kit::animator(hud);

    // Speed, gear and revs: bottom right.
    GameObject* speedUi = kit::rect("KmRpmUi", h);
    look::place(speedUi, {1, 0}, {-look::kEdge, look::kEdge}, {440, 176});
    look::rounded(speedUi->AddComponent<engine::Image>(), look::kPanel);
    d.kmRpmUi = speedUi;
    d.kmText =
        look::style(kit::text("KmText", speedUi->transform(), "0", {.pos = {-30, 20}, .size = {180, 96}}), 88,
                    look::kText, true, engine::TextAnchor::MiddleRight);
    hudText("KmUnit", speedUi->transform(), "km/h", {150, 0}, {100, 40}, look::kCaption, look::kMuted, false,
            engine::TextAnchor::LowerLeft);
    engine::Image* gearBack = hudPanel("GearBack", speedUi->transform(), {-170, 20}, {96, 96}, look::kRaised);
    d.gearText =
        hudText("GearText", speedUi->transform(), "1", {-170, 20}, {96, 96}, look::kValue, look::kText);
    gearBack->setRaycastTarget(false);
    // The bar consists of two images of the same place and size: this dark one stays whole and the
    // coloured one above it is filled in part.
    engine::Image* revBack =
        kit::image("RevBack", speedUi->transform(), look::kRaised, {.pos = {0, -56}, .size = {376, 20}});
    look::rounded(revBack, look::kRaised, look::Art::Pill);
    engine::Image* rev =
        kit::image("RevBar", speedUi->transform(), look::kLive, {.pos = {0, -56}, .size = {376, 20}});
    // A filled image draws only a fraction of its width, from 0 to 1, growing from one end. It
    // starts at 0 and RevBar, which gets the car and both colours below, drives it from there.
    rev->setType(engine::Image::Type::Filled);
    rev->setFillMethod(engine::Image::FillMethod::Horizontal);
    rev->setFillOrigin(0);
    rev->setFillAmount(0);
    auto* revBar = rev->gameObject()->AddComponent<RevBar>();
    revBar->car = rig.car;
    revBar->fill = rev;
    revBar->normal = look::kLive;
    revBar->red = look::kDanger;

    // The clock, top centre: minutes and seconds, then the thousandths smaller.
    engine::Image* clock = hudPanel("ClockPanel", h, {0, 0}, {420, 104});
    look::place(clock->gameObject(), {0.5f, 1}, {0, -look::kEdge}, {420, 104});
    // The clock is two texts that read as one number, "00:00." and "000". The first spans -174 to
    // 86 and is aligned right, the second spans 80 to 192 and is aligned left, so their digits
    // meet near 80. Changing a width or an alignment opens a gap or makes them overlap.
    p.raceTimeText =
        look::mono(kit::text("RaceTime", clock->transform(), "00:00.", {.pos = {-44, 0}, .size = {260, 88}}),
                   look::kClock, look::kText);
    p.raceTimeText->setAlignment(engine::TextAnchor::MiddleRight);
    p.raceSplitSecondsTimeText =
        look::mono(kit::text("RaceSplit", clock->transform(), "000", {.pos = {136, -6}, .size = {112, 64}}),
                   44, look::kMuted);
    p.raceSplitSecondsTimeText->setAlignment(engine::TextAnchor::MiddleLeft);

    // Start lights mirrored small under the clock: dark sockets, the lights that are on in red.
    GameObject* lights = kit::rect("StartLights", h);
    look::place(lights, {0.5f, 1}, {0, -152}, {7 * 48.0f, 48});
    auto* mgr = rig.root->GetComponent<rallyManager>();
    for (int i = 0; i < 7; ++i) {
        // Seven lights at a step of 48, centred: light 0 is at -144, light 3 at 0 and light 6 at
        // 144. Each has a dark socket that stays and a red image on top that is switched.
        const float x = -144.0f + 48.0f * static_cast<float>(i);
        look::icon("Socket" + std::to_string(i), lights->transform(), look::Art::Light,
                   Color(0.2f, 0.2f, 0.22f, 0.9f), {x, 0}, 40);
        mgr->startLights[static_cast<size_t>(i)] =
            look::icon("Light" + std::to_string(i), lights->transform(), look::Art::Light, look::kDanger,
                       {x, 0}, 40)
                ->gameObject();
        // Only the middle light is on when the scene opens. rallyManager holds the seven objects
        // in this order from then on.
        mgr->startLights[static_cast<size_t>(i)]->SetActive(i == 3);
    }
    // Mirrored for the countdown only: they leave the screen soon after the start.
    auto* lightsGroup = lights->AddComponent<engine::CanvasGroup>();
    auto* fade = lights->AddComponent<HideAfterStart>();
    fade->car = rig.car;
    fade->group = lightsGroup;

    // Drift score and multiplier under the clock, in the accent colour.
    GameObject* driftUi = kit::rect("DriftDisplay", h);
    // Takes the same strip under the clock as the start lights, at 160 against their 152 from the
    // top. The two do not collide in use because this display starts transparent and the lights
    // leave after the start.
    look::place(driftUi, {0.5f, 1}, {0, -160}, {520, 180});
    kit::animator(driftUi);
    // Transparent and not inactive, so the animator and texts below it stay alive and can be
    // updated before the display is first seen.
    driftUi->AddComponent<engine::CanvasGroup>()->setAlpha(0);
    d.driftText = hudText("DriftText", driftUi->transform(), "000", {-70, 40}, {300, 80}, 72, look::kAccent,
                          true, engine::TextAnchor::MiddleRight);
    d.driftXText = hudText("DriftXText", driftUi->transform(), "X1", {180, 40}, {140, 80}, look::kValue,
                           look::kAccent, true, engine::TextAnchor::MiddleLeft);
    d.driftSlider = kit::slider("DriftSlider", driftUi->transform(),
                                {.pos = {0, -30},
                                 .size = {440, 20},
                                 .maxValue = 140,
                                 .background = look::kRaised,
                                 .fill = Color::white(),
                                 .handle = Color::white()});
    // The controller gets the slider's parts one by one in addition to the slider, so it can
    // colour them apart from its value. Fill and handle start white, and the colours to choose
    // from are the seven of driftSliderColor.
    d.sliderBack = kit::sliderBackground(d.driftSlider.get());
    look::rounded(d.sliderBack.get(), look::kRaised, look::Art::Pill);
    d.SliderFront = kit::sliderFill(d.driftSlider.get());
    d.sliderHAndle = kit::sliderHandle(d.driftSlider.get());
    d.driftSliderColor = {look::kText,
                          look::kLive,
                          look::kSuccess,
                          look::kAccent,
                          Color(1, 0.5f, 0.1f, 1),
                          look::kDanger,
                          Color(0.8f, 0.3f, 1, 1)};
    engine::Text* total =
        hudText("DriftTotal", h, "", {0, 0}, {400, 48}, look::kCaption, look::kAccent, true);
    look::place(total->gameObject(), {0.5f, 1}, {0, -336}, {400, 48});
    auto* totalView = total->gameObject()->AddComponent<DriftTotal>();
    // The field is called race but takes the RallyProgress component, not the DriftRaceController
    // that other fields named race receive.
    totalView->race = rig.progress;
    totalView->text = total;
    GameObject* fail = kit::rect("DriftFailed", h);
    look::place(fail, {0.5f, 1}, {0, -396}, {520, 72});
    hudText("Text", fail->transform(), "DRIFT FAILED", {0, 0}, {520, 72}, look::kCardTitle, look::kDanger);
    d.driftFailObj = kit::animator(fail);
    // "Text" is the child created two lines up; renaming it there would leave the notice without
    // anything to switch.
    d.driftFailObj->setController(flashController("driftFailed", "Text", 1.2f));

    // Manual gearbox buttons on the right, the assists' lamps beside the speed.
    d.gearButtons = kit::rect("GearButtons", h, {.active = false});
    look::place(d.gearButtons.get(), {1, 0.5f}, {-look::kEdge, -40}, {120, 260});
    d.recoverButton = look::styleButton(kit::button("RecoverButton", h, "RECOVER", {.active = false}),
                                        look::ButtonKind::Primary)
                          ->gameObject();
    look::place(d.recoverButton.get(), {0.5f, 0}, {0, 160}, {360, look::kButtonHeight});
    // A child of the recover button, so it appears and disappears together with it. It runs up to
    // 4.
    d.recoSlider = kit::slider("RecoSlider", d.recoverButton->transform(),
                               {.pos = {0, -64}, .size = {320, 12}, .maxValue = 4});
    GameObject* wrong = hudPanel("WrongWay", h, {0, 0}, {560, 120}, look::kDanger, false)->gameObject();
    look::place(wrong, {0.5f, 0.5f}, {0, 140}, {560, 120});
    hudText("Text", wrong->transform(), "WRONG WAY", {0, 0}, {520, 100}, look::kScreenTitle, look::kText);
    wrong->AddComponent<Pulse>()->hertz = 2.0f;
    d.wrongWayObj = wrong;
    GameObject* black = kit::image("RecoBlackScreen", h, Color::black(), {.active = false})->gameObject();
    look::stretch(black, {0, 0}, {1, 1});
    black->AddComponent<FadeAway>()->seconds = 0.8f;
    d.recoBlackScreen = black;
    d.espOn = hudPanel("EspOn", h, {0, 0}, {96, 48}, look::kAccent, false)->gameObject();
    // The two lamps sit just above the speed panel, which is 176 high: an offset of 192 leaves 16
    // between them. ESP at 336 and BRAKE at 224 from the edge margin are 112 apart, which leaves
    // 16 between lamps that are 96 wide.
    look::place(d.espOn.get(), {1, 0}, {-look::kEdge - 336, look::kEdge + 192}, {96, 48});
    hudText("Text", d.espOn->transform(), "ESP", {0, 0}, {96, 48}, look::kCaption, look::kBackground);
    d.brakeOn = hudPanel("BrakeOn", h, {0, 0}, {96, 48}, look::kDanger, false)->gameObject();
    look::place(d.brakeOn.get(), {1, 0}, {-look::kEdge - 224, look::kEdge + 192}, {96, 48});
    hudText("Text", d.brakeOn->transform(), "BRAKE", {0, 0}, {96, 48}, look::kCaption, look::kText);

    // The checkpoint board on the left: rank, name and time of three drivers.
    GameObject* board = kit::rect("TimeBoard", h, {.active = false});
    look::place(board, {0, 0.5f}, {look::kEdge, 96}, {600, 3 * 72.0f});
    p.timeBoardPanel = board;
    for (int i = 0; i < 3; ++i) {
        // The middle row is at 0 and the others 72 above and below it. That suits exactly three
        // rows in a board of 216; a different count needs a new first offset as well as a new
        // height.
        const float y = 72.0f - 72.0f * static_cast<float>(i);
        GameObject* cell =
            kit::rect("Row" + std::to_string(i), board->transform(), {.pos = {0, y}, .size = {600, 64}});
        auto cellText = [&](const char* back, float x, float w, engine::TextAnchor align) {
            engine::Image* img = hudPanel(back, cell->transform(), {x, 0}, {w, 64}, Color(0, 0, 0, 0.5f));
            // Converting to std::string makes this compare the characters. Two plain character
            // pointers would be compared by address, and equal literals need not share one.
            return hudText(back == std::string("NameBack")   ? "Name"
                           : back == std::string("RankBack") ? "Rank"
                                                             : "Time",
                           img->transform(), "", {0, 0}, {w - 24, 56}, look::kBody, look::kText, true, align);
        };
        p.panelPlayerName[static_cast<size_t>(i)] =
            cellText("NameBack", -60, 272, engine::TextAnchor::MiddleLeft);
        p.panelPlayerRank[static_cast<size_t>(i)] =
            cellText("RankBack", -252, 88, engine::TextAnchor::MiddleCenter);
        p.panelPlayerTime[static_cast<size_t>(i)] =
            cellText("TimeBack", 200, 200, engine::TextAnchor::MiddleRight);
    }
    buildTouchControls(rig, h);
    buildResultTable(rig, h, mainCam, finalCam);
    // Attached last, when buildResultTable has already created the panel that both of its states
    // switch.
    p.canvasAnim->setController(raceCanvasController());

    // The race's own buttons, top right: they appear when the race begins.
    auto roundButton = [&](const char* name, const char* label, float y) {
        engine::Button* b =
            look::styleButton(kit::button(name, h, label), look::ButtonKind::Quiet, look::kCaption);
        look::place(b->gameObject(), {1, 1}, {-look::kEdge, y}, {220, 88});
        return b->gameObject();
    };
    // The buttons are 88 high at a step of 104, so 16 separates them.
    mgr->pauseBttn = roundButton("PauseButton", "II", -look::kEdge);
    mgr->controlBttn = roundButton("ControlButton", "CONTROL", -look::kEdge - 104);
    mgr->cameraBttn = roundButton("CameraButton", "CAMERA", -look::kEdge - 208);
    // A scale of zero makes the buttons invisible while they remain active objects. Whoever
    // reveals them has to restore the scale; activating them has no effect.
    for (auto* b : {mgr->pauseBttn.get(), mgr->controlBttn.get(), mgr->cameraBttn.get()})
        b->transform()->setLocalScale({0, 0, 0});

    // Co-driver call display, top left: the new call large, the one before it small beside it.
    auto* nav = rig.root->GetComponent<navigatorColliderControl>();
    GameObject* naviPanel = kit::rect("NaviPanel", h);
    look::place(naviPanel, {0, 1}, {look::kEdge, -look::kEdge}, {280, 176});
    nav->naviPanel = kit::animator(naviPanel);
    GameObject* newSlot = kit::rect("NewCall", naviPanel->transform(), {.pos = {-52, 0}, .size = {144, 144}});
    GameObject* oldSlot = kit::rect("OldCall", naviPanel->transform(), {.pos = {84, -20}, .size = {88, 88}});
    // The call code is the index into both card lists and both voice lists, so each pass adds
    // exactly one entry to all four. Skipping a code, even the unused 12, would shift every later
    // call onto the wrong card and clip.
    for (int c = 0; c < kCallCodes; ++c) {
        nav->newNaviImage.push_back(callCard(c, newSlot->transform(), 144, look::kText));
        nav->oldNaviImage.push_back(callCard(c, oldSlot->transform(), 88, look::kMuted));
        nav->naviSounds.push_back(std::make_shared<engine::AudioClip>("callB_" + std::to_string(c), 1.2f));
        nav->naviSoundsWoman.push_back(
            std::make_shared<engine::AudioClip>("callA_" + std::to_string(c), 1.2f));
    }
    nav->naviSources = kit::audio("CoDriverVoice", rig.root->transform(), "");
    nav->brakeLimits = coDriverBrakeLimits();
}

// Builds the cameras, the car and everything attached to it, and connects the components to each
// other. The cameras come back through the reference parameters, because the interface needs two
// of them and they are not part of the rig. Interface fields are left empty for buildHud.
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
    // Disabled so that the camera on the rig is the one that shows the race. This one waits beside
    // the spawn point until the result screen, where RallyProgress holds both.
    finalCam->setEnabled(false);

    GameObject* root = kit::object("PlayerCar");
    root->setTag("Player");
    root->transform()->SetPositionAndRotation(spawn, yawRotation(spawnYaw));
    rig.root = root;
    // The controller comes before the rigid body, as addMapCar expects. Its concrete type depends
    // on mapCarDriver(), so the code below uses the common interface and leaves what is special to
    // the physical car to fitMapCar.
    rig.car = addMapCar(root);
    auto* body = root->AddComponent<engine::Rigidbody>();
    // These settings suit the scripted car, which is moved by code. For a PhysicalCar, fitMapCar
    // later turns the body into a simulated one with gravity, so changing them here affects the
    // scripted car alone.
    body->setIsKinematic(true);
    body->setMass(1200);
    body->setUseGravity(false);
    auto* hull = root->AddComponent<engine::BoxCollider>();
    // The box reaches down to 0.75 - 0.65 = 0.10 above the car's origin. fitMapCar gives the
    // physical car a height of 1.0 centred at 0.85 instead, which lifts its underside to 0.35;
    // width and length stay as set here.
    hull->setSize({1.8f, 1.3f, 4.4f});
    hull->setCenter({0, 0.75f, 0});
    rig.race = root->AddComponent<DriftRaceController>();
    rig.progress = root->AddComponent<RallyProgress>();
    auto* mgr = root->AddComponent<rallyManager>();
    auto* nav = root->AddComponent<navigatorColliderControl>();
    auto* offer = root->AddComponent<newSkinControl>();
    // Starts switched off; its images and panels are still empty at this point and are filled in
    // by buildResultTable.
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
    // The index carries meaning beyond this table: 0 and 1 are the front wheels, 2 and 3 the rear.
    // The wheel objects, the wheel models and the rear-wheel lookups for selectedCarOpen further
    // down all rely on it.
    const Vector3 wheelPos[4] = {
        {-0.8f, 0.35f, 1.35f}, {0.8f, 0.35f, 1.35f}, {-0.8f, 0.35f, -1.35f}, {0.8f, 0.35f, -1.35f}};
    for (int i = 0; i < 4; ++i) {
        GameObject* w = kit::object("Wheel" + std::to_string(i), wheels->transform(), {.pos = wheelPos[i]});
        auto* cw = w->AddComponent<engine::vehicle::CarWheel>();
        cw->car = rig.car;
        rig.car->wheels[static_cast<size_t>(i)] = cw;
    }
    // The car gets the address of a member of the race component, not a copy, so it sees every
    // later change. Both components belong to the same object, and the race component must not be
    // removed while the car is in use.
    rig.car->groundControls = &rig.race->groundControls;
    GameObject* wheelMeshes = kit::object("WheelMeshes", root->transform());
    std::array<Transform*, 4> meshT{};
    for (int i = 0; i < 4; ++i)
        meshT[static_cast<size_t>(i)] =
            kit::object("WheelMesh" + std::to_string(i), wheelMeshes->transform(), {.pos = wheelPos[i]})
                ->transform();
    // Kept for fitMapCar, which hands them to a PhysicalCar. With the scripted car that function
    // returns early and does not touch them.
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
    GameObject* interior = kit::canvas("InteriorCanvas");
    look::scaleCanvas(interior);
    interior->AddComponent<InteriorOnly>()->race = rig.race;
    // The dashboard's speed and gear, low in the middle of the view.
    rig.race->kmTextInside =
        hudText("KmTextInside", interior->transform(), "0", {0, 0}, {240, 96}, 72, look::kText);
    look::place(rig.race->kmTextInside->gameObject(), {0.5f, 0}, {0, 120}, {240, 96});
    rig.race->gearTextInside =
        hudText("GearTextInside", interior->transform(), "1", {0, 0}, {120, 72}, look::kValue, look::kAccent);
    look::place(rig.race->gearTextInside->gameObject(), {0.5f, 0}, {0, 48}, {120, 72});
    // Nine objects at one and the same place, all inactive, so the dashboard can show one step of
    // the rev counter by activating one of them.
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
    // Names count from 1 while the lists count from 0: the car at index 0 gets Front1, Rear1 and
    // Engine1. Lights are reached as children in this order and sounds through carSound, so both
    // must follow the order of cars(). All start inactive, since only the chosen car's set is
    // wanted.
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
    // One rear axle position per car, in the same order as the engine sounds above.
    for (const CarRecord& c : cars()) sco->arkaTekerZPos.push_back(c.rearAxle);
    // Children 2 and 3 are the rear left and rear right wheels, by the order in which they were
    // created. Adding another child to the wheels object ahead of them would break this lookup.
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

// Each call makes a new material, so changing the colour on one road does not touch another.
std::shared_ptr<engine::Material> roadMaterial() {
    auto m = std::make_shared<engine::Material>("road");
    m->setColor(Color(0.25f, 0.25f, 0.27f, 1));
    return m;
}

/// The values of a level record (its objects are built separately).
Levels levelData(const LevelRecord& rec) {
    // Object fields such as the map, the spawn point and the route are left at their defaults
    // here. That is how a level that is only recorded differs from one that was built, and
    // buildMapScene tests the map for null before using it.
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
    // Starts from the plain record and adds the objects. Rally and drift levels share the road,
    // the spawn point and the route, then part ways: a rally level gets a start area, co-driver
    // triggers and an open finish, a drift level a chain of guide points with a finish that is
    // hidden at first.
    Levels L = levelData(rec);

    // Placed at the origin without rotation, so track coordinates can be used unchanged for
    // everything below it. It is created inactive, and nothing in this function activates it.
    GameObject* map =
        kit::object("Map_L" + std::to_string(rec.id), nullptr, {.pos = {0, 0, 0}, .active = false});
    L.map = map;
    Transform* m = map->transform();

    GameObject* road = kit::object("Road", m);
    auto mesh = t.ribbonMesh("road_L" + std::to_string(rec.id));
    // The same mesh is drawn and collided with, so the wheels meet exactly the road that is seen.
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
    // Route nodes become child objects in driving order; routeFor has already allowed for levels
    // that run backwards. The position in the list is the waypoint number, so the order must be
    // kept.
    for (size_t i = 0; i < nodes.nodes.size(); ++i)
        route->nodes.push_back(
            kit::object("WP" + std::to_string(i), routeObj->transform(), {.pos = nodes.nodes[i]})
                ->transform());
    route->playerCar = rig.root->transform();
    route->reachDistance = 8.0f;
    route->rallyPro = rig.progress;
    route->raceController = rig.race;
    // The first waypoint comes from the route just computed, while the startPoint field of the
    // level was copied from the record.
    route->CurrentWayPointID = nodes.startPoint;
    L.wpoint = route;

    if (!rec.drift) {
        GameObject* start = kit::object("LevelStart", m, {.pos = {0, 0, 0}, .active = false});
        start->transform()->SetPositionAndRotation(t.spawnPosition, yawRotation(t.spawnYaw));
        // Offsets from the start object, which has already been moved and turned to the spawn: the
        // arch stands 6 ahead of it along the road, and the crowd 8 to the side of the arch.
        kit::object("StartArch", start->transform(), {.pos = {0, 0, 6}});
        kit::object("StartCrowd", start->transform(), {.pos = {8, 0, 6}});
        L.levelStartObj = start;
        GameObject* calls = kit::object("NavigationColliders", m, {.pos = {0, 0, 0}, .active = false});
        for (size_t i = 0; i < t.calls.size(); ++i) {
            const TrackCall& c = t.calls[i];
            // As wide as the road, 4 high and 2 deep, so a car on the road cannot pass beside it.
            // The tag marks it for the navigator, and naviCode is the index into the cards, voices
            // and brake limits.
            GameObject* tr =
                trigger("Call" + std::to_string(i), calls->transform(), c.position, c.yaw, {t.width, 4, 2});
            tr->setTag("NavigationObject");
            tr->AddComponent<naviMini>()->naviCode = c.code;
        }
        L.navgationColliders = calls;
        // The finish reaches 2 beyond the road on either side, so a car partly off the road still
        // crosses it. In a rally level it sits directly under the map and needs no unlocking.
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
            // Distance along the track, used to turn the trigger across the road; its position
            // comes from guidePoints. It assumes the points are evenly spaced with neither at the
            // ends: four points on a track of 1000 lie at 200, 400, 600 and 800.
            const float d =
                t.length * static_cast<float>(i + 1) / static_cast<float>(t.guidePoints.size() + 1);
            GameObject* pt = trigger("GuidePoint" + std::to_string(i), guideObj->transform(),
                                     t.guidePoints[i], t.yawAt(d), {t.width + 6, 5, 3});
            auto* wp = pt->AddComponent<driftWayPoint>();
            wp->guide = guide;
            wp->index = static_cast<int>(i);
            // Only the first point is active at the start, so the guide can lead the car from one
            // to the next. The index stored in each point equals its place in guide->points.
            if (i != 0) pt->SetActive(false);
            guide->points.push_back(pt);
        }
        // The finish trigger is under an inactive parent and cannot be hit until that parent is
        // activated. The guide gets the parent for this purpose, along with the number of passes
        // required.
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
        // A scripted car on a circuit has no end point, so the path holds the centreline 40 times
        // over: 500 points become 20,000. After the last lap the path ends like any other.
        for (int lap = 0; lap < 40; ++lap)
            for (const Vector3& p : t.centreline) path.push_back(p);
        return path;
    }
    // Leaves out the first stretch so the path begins ahead of the start. Distances of 0, 5, 10
    // and 15 give a path that starts at the point at 10, which is included. distance and
    // centreline are read by the same index and must be equally long.
    for (size_t i = 0; i < t.centreline.size(); ++i)
        if (t.distance[i] >= 10.0f) path.push_back(t.centreline[i]);
    return path;
}

// Expands a compact table into the records that weatherManager keeps. A record's place in the
// result is its identity, so new weather belongs at the end; inserting a row in the middle would
// change what later indices mean.
std::vector<weather> weatherTable(engine::Light* sun) {
    // Index order: sunny1, sunny2, foggy1, cloudy1, sunset1, foggy2, sunny3.
    struct W {
        const char* sky;
        Vector3 rot;
        float intensity;
        Color sun, ambient, fog;
        float density;
    };
    // Fog density sets the kinds apart most clearly: the sunny rows stay between 0.001 and 0.002,
    // while the two foggy ones use 0.012 and 0.018. Sun strength goes the other way, from 1.3 for
    // the last row down to 0.5 for sky_foggy2.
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
        // All seven records point to the same light. They hold values to apply to it, so one
        // weather can be in force at a time.
        r.sun = sun;
        r.sunRot = w.rot;
        r.sunIntensty = w.intensity;
        r.sunColor = w.sun;
        r.ambientColor = w.ambient;
        r.fogColor = w.fog;
        r.fogDensity = w.density;
        r.sky = std::make_shared<engine::Material>(w.sky, "Skybox");
        // The cube map is named after the sky, for example sky_sunny1_cube, and has to be marked
        // as a cube map separately because the constructor is given only the name.
        r.cubemap = std::make_shared<engine::Texture>(std::string(w.sky) + "_cube");
        r.cubemap->isCubemap = true;
        out.push_back(r);
    }
    return out;
}

}  // namespace

// Runs once per scene load and takes its input from stored preferences. The level data must hold
// at least one record, since index 0 is the fallback for any selection out of range.
void buildMapScene() {
    // The level the stored selection plays (past the last level: level 1, as LevelManager does).
    const auto& all = levels();
    int selected = Stored::GetInt(PrefKeys::kSelectedLevel);
    // Out of range means back to the first level, not the nearest one: with 10 levels, a stored 10
    // or -1 plays index 0. addMapCar treats its stored car index differently and clamps it to the
    // range.
    if (selected < 0 || selected >= static_cast<int>(all.size())) selected = 0;
    // A reference into the level list and not a copy, because the loop at the end recognises the
    // played level by its address.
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
    // Eight levels make a season, and ids count from 1: id 8 gives 7 / 8 + 1 = 1, id 9 gives 8 / 8
    // + 1 = 2. The weather table must be filled before this call, which receives it.
    dressMapWorld(driven, (playing.id - 1) / 8 + 1, wm->weatherMode, sun);  // the played level's season

    engine::vehicle::CarCamera* cam = nullptr;
    engine::Camera* mainCam = nullptr;
    engine::Camera* finalCam = nullptr;
    CarRig rig = buildCarRig(driven.spawnPosition, driven.spawnYaw, cam, mainCam, finalCam);
    // The cast gives null for a PhysicalCar, which takes no drive path; if an autopilot drives it,
    // fitMapCar passes the centreline on. The anchor then keeps no car from here.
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
    // Records are appended in the order of levels(), so list positions match the stored selection.
    // Comparing addresses picks out exactly one record, and only that one has its objects built.
    for (const LevelRecord& r : all)
        lm->level.push_back(&r == &playing ? buildLevel(r, driven, rig) : levelData(r));
    // Looks the level up by id and not by position, which requires ids to run 1, 2, 3 and so on in
    // list order: the record at index 4 must have id 5. Otherwise this would name a level without
    // a map.
    const Levels& playedLevel = lm->level[static_cast<size_t>(playing.id - 1)];
    // Has to follow buildLevel, because the land beside the road is created under the map object
    // and the autopilot's path is given relative to it. With a null map no land is made, and with
    // the scripted car the call does nothing.
    fitMapCar(rig.root, rig.wheelMeshes, driven, playedLevel.map ? playedLevel.map->transform() : nullptr,
              playing.drift);
    // The manager is connected at the end, when the car, the weather and the level list it works
    // on are all complete.
    lm->raceController = rig.race;
    lm->carController = rig.car;
    lm->weatherMgr = wm;
    lm->tutorialFinish =
        kit::rect("TutorialFinish", nullptr, {.pos = {0, 0}, .size = {400, 200}, .active = false});
}

}  // namespace game::content
