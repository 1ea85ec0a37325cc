/*
 * Builds the garage and the first start screen in code: objects and widgets are created, placed,
 * styled and connected to the components that react to them. Two controllers share most of the
 * garage's clicks: carSelectButton takes cars, skins, purchases and quitting, while the
 * levelButton of the play frame takes the level strip, its arrows and the start. cars() and
 * levels() set how many rows, light objects and level buttons there are. The garage builder makes
 * its controller first, then the dialogs, then the car list, then the daily timers that look up
 * that list by path.
 */
#include "game/content/GarageScene.h"

#include <memory>

#include "game/content/DailyTimers.h"
#include "game/content/GameContent.h"
#include "game/content/GameData.h"
#include "game/content/HudWidgets.h"
#include "game/content/InterfaceStyle.h"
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
#include "platform/ui/AnimatorController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "ui/toolkit/SceneKit.h"

namespace game::content {

namespace kit = ui::kit;
namespace look = game::content::look;

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

namespace {

constexpr int kDialogCanvasOrder = 10;  // over the garage, under the settings
// Sizes of a skin button in canvas units. Buttons are 80 wide and 86 apart, which leaves a gap of
// 6 between neighbours.
constexpr float kSkinWidth = 80.0f, kSkinPitch = 86.0f, kSkinHeight = 88.0f;
// 8 * 86 + 40 = 728. The first skin starts 20 inside the left edge, so its centre is -364 + 20 +
// 40 = -304. The eighth is centred at -304 + 7 * 86 = 298 and ends at 338, inside the half width
// of 364. A ninth would end at 424 and be cut by the list's mask, so a car with more skins needs a
// wider list.
constexpr float kListWidth = 8 * kSkinPitch + 40.0f;  // the longest row: eight skins

/// A placement of a rectangle for the Responsive component (anchors and offsets).
Responsive::Placement at(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& offsetMin,
                         const Vector2& offsetMax) {
    Responsive::Placement p;
    p.anchorMin = anchorMin;
    p.anchorMax = anchorMax;
    p.offsetMin = offsetMin;
    p.offsetMax = offsetMax;
    return p;
}

// Adds the component that holds one placement for each screen orientation. Both placements are
// stored before apply() is called, because apply() has nothing useful to lay out from until they
// are filled in.
void responsive(GameObject* go, const Responsive::Placement& landscape,
                const Responsive::Placement& portrait) {
    auto* r = go->AddComponent<Responsive>();
    r->landscape = landscape;
    r->portrait = portrait;
    r->apply();
}

// Makes one row per car with one button per skin, and sends the clicks to `ctl`. Rows are placed
// by c.id, while the height of the list comes from cars().size(). The ids must therefore run from
// 0 without gaps: a repeated id would put two rows on top of each other, and an id beyond the
// count would put its row below the end of the list, out of reach of scrolling. A car without
// skins gets a row with just its title.
void buildCarList(Transform* panel, carSelectButton* ctl) {
    // The list: a masked, scrolling column at the left in landscape, above the levels in
    // portrait.
    GameObject* view = kit::rect("CarListView", panel);
    look::rounded(view->AddComponent<engine::Image>(), look::kPanel);
    view->AddComponent<engine::RectMask2D>();
    // Landscape stretches along the left edge and keeps the top 224 units free for the coins and
    // buttons there. Portrait spans the width between heights 440 and 1000. The level area below
    // it ends at kEdge + 376, so the two would overlap if kEdge grew beyond 64.
    responsive(view, at({0, 0}, {0, 1}, {look::kEdge, look::kEdge}, {look::kEdge + kListWidth, -224}),
               at({0, 0}, {1, 0}, {look::kEdge, 440}, {-look::kEdge, 1000}));
    const float rows = static_cast<float>(cars().size());
    GameObject* list =
        kit::rect("CarList", view->transform(), {.size = {kListWidth, carButtons::kRowHeight * rows}});
    auto* listRect = list->GetComponent<engine::RectTransform>();
    // Anchor and pivot are both the top centre, so position 0 lines the top of the list up with
    // the top of the window. Rows that do not fit hang out below and are reached by scrolling.
    listRect->setAnchors({0.5f, 1}, {0.5f, 1});
    listRect->setPivot({0.5f, 1});
    listRect->setAnchoredPosition({0, 0});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->setContent(listRect);
    scroll->setViewport(view->GetComponent<engine::RectTransform>());
    scroll->setHorizontal(false);
    for (const CarRecord& c : cars()) {
        GameObject* row = kit::rect("Car" + std::to_string(c.id + 1), list->transform(),
                                    {.size = {kListWidth, carButtons::kRowHeight - 7}});
        auto* rowRect = row->GetComponent<engine::RectTransform>();
        rowRect->setAnchors({0.5f, 1}, {0.5f, 1});
        // Row centres are measured down from the top of the list: car 0 lies half a row down, car
        // 2 lies 2.5 rows down. Rows are 7 units less high than their spacing, which is the gap
        // between them.
        rowRect->setAnchoredPosition({0, -carButtons::kRowHeight * (static_cast<float>(c.id) + 0.5f)});
        const float left = -kListWidth / 2 + 20 + kSkinWidth / 2;
        for (int m = 0; m < static_cast<int>(c.skins.size()); ++m) {
            const std::string model = selectedCarOpen::modelName(c.id, m);
            engine::Image* img = kit::image(
                model, row->transform(), look::kRaised,
                {.pos = {left + kSkinPitch * static_cast<float>(m), -14}, .size = {kSkinWidth, kSkinHeight}});
            look::rounded(img, look::kRaised);
            GameObject* b = img->gameObject();
            auto* btn = b->AddComponent<engine::Button>();
            btn->setTargetGraphic(img);
            auto icon = engine::Resources::Load<engine::Sprite>(selectedCarOpen::iconName(c.id, m));
            // Children in the order the car button reads them: icon, name, state label, tick.
            engine::Image* pic =
                kit::image("Icon", b->transform(), Color::white(), {.pos = {0, 14}, .size = {76, 40}});
            pic->setSprite(icon);
            pic->setPreserveAspect(true);
            pic->setRaycastTarget(false);
            const int price = c.skins[static_cast<size_t>(m)].price;
            // Hidden at once, but still needed: the car button reads its children by position, so
            // leaving this one out would move the state label and the tick up by one place. A
            // price of 500 reads "500", a price of 0 reads "FREE".
            look::style(kit::text("Name", b->transform(), price > 0 ? std::to_string(price) : "FREE",
                                  {.pos = {0, 38}, .size = {kSkinWidth - 8, 20}}),
                        16, look::kMuted)
                ->gameObject()
                ->SetActive(false);
            look::style(
                kit::text("Label", b->transform(), "", {.pos = {0, -24}, .size = {kSkinWidth - 8, 30}}),
                look::kCaption - 4, look::kText, true);
            look::icon("Tick", b->transform(), look::Art::Tick, look::kSuccess,
                       {kSkinWidth / 2 - 12, kSkinHeight / 2 - 12}, 28);
            // carNo and skinNo count from 0, as do the numbers sent to the controller on a click.
            // Only the row's object name counts from 1, so carNo 0 is found in "Car1".
            auto* cb = b->AddComponent<carButtons>();
            cb->carNo = c.id;
            cb->skinNo = m;
            cb->carPrice = price;
            cb->selectedImageColor = look::kLive;
            cb->openImageColor = look::kRaised;
            cb->selectedTextColor = look::kBackground;
            cb->openTextColor = look::kText;
            engine::Ref<carSelectButton> ref(ctl);
            const int car = c.id;
            // The car is selected before the skin, because a skin number only has a meaning within
            // one car's skins. The car, skin and icon are captured by value since the click comes
            // long after this loop has ended. The controller is held as a Ref and tested, so a
            // click without a controller does nothing.
            btn->onClick().Subscribe([ref, car, m, icon] {
                if (carSelectButton* s = ref.get()) {
                    s->selectCar(car);
                    s->selectSkin(m);
                    s->sendSprite(icon);
                }
            });
        }
        // The car's name over its skins.
        look::style(kit::text("Title", row->transform(), c.name,
                              {.pos = {0, carButtons::kRowHeight / 2 - 22}, .size = {kListWidth - 40, 32}}),
                    look::kCaption, look::kText, true, engine::TextAnchor::MiddleLeft);
    }
}

// Builds the scrolling strip, the fixed play frame over its middle and the buttons around them.
// The frame's levelButton is the hub: it is given the strip, the list of level buttons and the
// drift panel, and the arrows, PLAY, OK and the level buttons all call methods on it. The level
// buttons carry a levelButton of their own, but their clicks go to the frame and not to
// themselves.
void buildLevelStrip(Transform* panel) {
    // Bottom centre of the space beside the car list in landscape, across the bottom in portrait.
    GameObject* area = kit::rect("LevelArea", panel);
    look::rounded(area->AddComponent<engine::Image>(), look::kPanel);
    // In landscape the area is 800 wide and its centre lies 384 right of the middle of the screen:
    // 364 is half of the car list's 728, and the other 20 makes up for the list's margin. If
    // kListWidth changes, this shift has to follow.
    responsive(area, at({0.5f, 0}, {0.5f, 0}, {-400 + 384, look::kEdge}, {400 + 384, look::kEdge + 360}),
               at({0, 0}, {1, 0}, {look::kEdge, look::kEdge}, {-look::kEdge, look::kEdge + 376}));
    // The strip scrolls inside a window under the play frame; its anchor is the window's
    // bottom, so the strip's height keeps it in the window's middle.
    GameObject* window =
        kit::rect("LevelWindow", area->transform(),
                  {.pos = {0, 30}, .size = {5 * levelButton::kButtonSpacing, 2 * levelButton::kStripY}});
    // The mask cuts off what lies more than kStripY above or below the window's middle. The season
    // captions reach 58 + 14 = 72 above the middle of their buttons, so a kStripY under 72 would
    // clip them.
    window->AddComponent<engine::RectMask2D>();
    // Scaled up, the window takes 5 * 1.25 = 6.25 button spacings of the area's width. The inner
    // edges of the arrows lie 296 to either side, 592 apart, so a spacing of 94 still fits (587.5)
    // and one of 95 does not (593.75).
    window->transform()->setLocalScale({1.25f, 1.25f, 1});
    GameObject* strip =
        kit::rect("LevelsPanel", window->transform(),
                  {.pos = {0, levelButton::kStripY},
                   .size = {levelButton::kButtonSpacing * static_cast<float>(levels().size()), 80}});
    auto* stripRect = strip->GetComponent<engine::RectTransform>();
    stripRect->setAnchors({0.5f, 0}, {0.5f, 0});
    // The play frame first, so it is the first levelButton of the scene.
    engine::Image* frameImg =
        kit::image("PlayFrame", window->transform(), look::kAccent, {.pos = {0, 0}, .size = {80, 80}});
    frameImg->setSprite(look::sprite(look::Art::PillOutline));
    frameImg->setType(engine::Image::Type::Sliced);
    auto* frame = frameImg->gameObject()->AddComponent<levelButton>();
    // This flag tells the frame apart from the level buttons made further down, which use the same
    // component type.
    frame->isPlayButton = true;
    frame->levelsPanel = stripRect;
    frame->frameImage = frameImg;
    frame->selectedLevelTxt =
        look::style(kit::text("SelectedLevel", frameImg->transform(), "1", {.size = {72, 72}}),
                    look::kCardTitle, look::kAccent, true);
    frame->selectedLevelImg = kit::image("SelectedHighlight", frameImg->transform(),
                                         Color(1, 0.706f, 0, 0.25f), {.pos = {0, 0}, .size = {72, 72}});
    look::rounded(frame->selectedLevelImg.get(), Color(1, 0.706f, 0, 0.25f), look::Art::Pill);
    // The highlight lies over the middle of the frame, so it must not catch clicks meant for what
    // is beneath it.
    frame->selectedLevelImg->setRaycastTarget(false);
    frame->audSources = kit::audio("Click", frameImg->transform(), "click");
    frame->lastLevelColor = look::kLive;
    look::style(
        kit::text("LevelsTitle", area->transform(), "LEVELS", {.pos = {-270, 150}, .size = {200, 40}}),
        look::kCaption, look::kMuted, true, engine::TextAnchor::MiddleLeft);

    // Made inactive and handed to the frame's levelButton; nothing in this function shows it. It
    // is a child of the garage panel and not of the level area, so it keeps its centred place when
    // the area changes its placement.
    GameObject* tut = kit::rect("DriftTutorialPanel", panel, {.size = {900, 520}, .active = false});
    look::rounded(tut->AddComponent<engine::Image>(), look::kDialog);
    look::style(kit::text("Title", tut->transform(), "DRIFT LEVELS", {.pos = {0, 170}, .size = {820, 72}}),
                look::kCardTitle, look::kText, true);
    engine::Text* body = look::style(
        kit::text("Body", tut->transform(),
                  "Slide through the corners to score before the time runs out. Longer slides raise the "
                  "multiplier; touching a wall loses the slide.",
                  {.pos = {0, 30}, .size = {800, 180}}),
        look::kBody, look::kMuted);
    // Switched off after styling, so that this longer paragraph keeps the body size and wraps
    // within its rectangle instead of being resized to fit it.
    body->setResizeTextForBestFit(false);
    frame->driftTutorialPanel = tut;
    // The handlers below share this Ref and test it on each click, so none of them depends on the
    // frame still being there.
    engine::Ref<levelButton> fref(frame);
    look::styleButton(kit::button("DriftTutorialOk", tut->transform(), "OK",
                                  {.pos = {0, -170}, .size = {280, look::kButtonHeight}}),
                      look::ButtonKind::Primary)
        ->onClick()
        .Subscribe([fref] {
            if (levelButton* f = fref.get()) f->timescaleReset();
        });
    look::styleButton(kit::button("Play", area->transform(), "PLAY",
                                  {.pos = {0, -116}, .size = {360, look::kButtonHeight}}),
                      look::ButtonKind::Primary, look::kCardTitle)
        ->onClick()
        .Subscribe([fref] {
            if (levelButton* f = fref.get()) f->play();
        });
    // Makes one arrow button and returns it, so that the caller can attach the click. The caption
    // is empty because the icon takes its place. At x 340 the 88 wide button covers 296 to 384,
    // inside the area's half width of 400.
    auto arrow = [&](const char* name, look::Art art, float x) {
        engine::Button* b =
            look::styleButton(kit::button(name, area->transform(), "", {.pos = {x, 40}, .size = {88, 88}}),
                              look::ButtonKind::Quiet);
        look::icon("Arrow", b->transform(), art, look::kText, {0, 0}, 56);
        return b;
    };
    arrow("Right", look::Art::ArrowRight, 340)->onClick().Subscribe([fref] {
        if (levelButton* f = fref.get()) f->rightArrow();
    });
    arrow("Left", look::Art::ArrowLeft, -340)->onClick().Subscribe([fref] {
        if (levelButton* f = fref.get()) f->leftArrow();
    });

    kit::object("LevelSelector")->AddComponent<LevelSelector>();
    // Only the number of levels is used here, so the ids in the data must be 1 to levels().size()
    // without gaps. Level 1 stands at x 0 and level 5 at four spacings: with the strip at its
    // starting position level 1 is in the frame, and moving the strip left by one spacing brings
    // in level 2. A season is eight levels long: id 9 gives 8 % 8 = 0, so it gets a caption, and 8
    // / 8 + 1 = 2 is its number.
    for (int id = 1; id <= static_cast<int>(levels().size()); ++id) {
        engine::Image* img = kit::image(
            "Level" + std::to_string(id), strip->transform(), look::kMuted,
            {.pos = {levelButton::kButtonSpacing * static_cast<float>(id - 1), 0}, .size = {70, 70}});
        img->setSprite(look::sprite(look::Art::PillOutline));
        img->setType(engine::Image::Type::Sliced);
        look::style(kit::text("Number", img->transform(), std::to_string(id), {.size = {64, 64}}),
                    look::kBody, look::kMuted, true);
        // The first level of each season carries the season's name above it.
        if ((id - 1) % 8 == 0)
            look::style(kit::text("Season", img->transform(), "SEASON " + std::to_string((id - 1) / 8 + 1),
                                  {.pos = {45, 58}, .size = {160, 28}}),
                        18, look::kLive, true, engine::TextAnchor::MiddleLeft);
        auto* lb = img->gameObject()->AddComponent<levelButton>();
        lb->lvlId = id;
        lb->lastLevelColor = look::kLive;
        auto* lock = img->gameObject()->AddComponent<LevelLock>();
        lock->level = lb;
        lock->frame = frame;
        lock->icon =
            look::icon("Lock", img->transform(), look::Art::Lock, look::kMuted, {24, -24}, 28)->gameObject();
        // Added in order of id, so the button of level n is at index n - 1.
        frame->stripButtons.push_back(lb);
        auto* btn = img->gameObject()->AddComponent<engine::Button>();
        btn->setTargetGraphic(img);
        btn->onClick().Subscribe([fref, id] {
            if (levelButton* f = fref.get()) f->levelSelect(id);
        });
    }
}

}  // namespace

// Creates the garage in order of dependency. The controller exists before the widgets, so their
// handlers can hold a Ref to it and its fields can be filled in as the widgets are made. The
// new-car button must be stored in the controller before the daily timers are built, since they
// are given it from there.
void buildGarageScene() {
    kit::object("TourneyManager")->AddComponent<TourneyManager>();
    GameObject* camObj = kit::object("GarageCamera", nullptr, {.pos = {0, 2, -7}});
    camObj->AddComponent<engine::Camera>();
    // In landscape the car sits right of the centre, clear of the car list; in portrait it is
    // seen from further back and higher on the screen, clear of the list and the levels.
    auto* framing = camObj->AddComponent<CameraFraming>();
    // A negative yaw turns the view to the left, which moves the car at the origin to the right on
    // the screen.
    framing->landscapeYaw = -9.0f;
    framing->portraitBack = 1.0f;
    // Tilting the camera further down raises the car on the screen, which frees the lower part for
    // the list and the levels.
    framing->portraitPitch = 14.0f;
    framing->portraitFieldOfView = 64.0f;
    kit::object("Sun")->AddComponent<engine::Light>()->type = engine::LightType::Directional;

    GameObject* canvas = kit::canvas("GarageCanvas");
    look::scaleCanvas(canvas);
    GameObject* garagePanel = kit::rect("GaragePanel", canvas->transform());
    // The panel fills the canvas, so children anchored to its corners follow the corners of the
    // screen. The dialogs are not among its children, so they do not disappear when this panel is
    // hidden.
    look::stretch(garagePanel, {0, 0}, {1, 1});
    GameObject* ctlObj = kit::object("GarageController");
    auto* ctl = ctlObj->AddComponent<carSelectButton>();
    ctl->garagePanel = garagePanel;
    Transform* gp = garagePanel->transform();
    engine::Ref<carSelectButton> cref(ctl);

    // Top left: the coin balance, and under it the cars button with the new-car notice.
    engine::Image* coins = kit::image("Coins", gp, look::kPanel);
    look::rounded(coins, look::kPanel, look::Art::Pill);
    look::place(coins->gameObject(), {0, 1}, {look::kEdge, -look::kEdge}, {300, 88});
    look::icon("CoinIcon", coins->transform(), look::Art::Coin, Color::white(), {-106, 0}, 60);
    engine::Text* balance =
        look::style(kit::text("Balance", coins->transform(), "0", {.pos = {34, 0}, .size = {200, 64}}),
                    look::kValue, look::kAccent, true, engine::TextAnchor::MiddleLeft);
    coins->gameObject()->AddComponent<CoinBalance>()->text = balance;

    engine::Button* carsButton =
        look::styleButton(kit::button("CarsButton", gp, "CARS"), look::ButtonKind::Secondary, look::kCaption);
    // The items at the top left form one row with gaps of 16: the balance is 300 wide, so this
    // button starts at 316, and 316 + 200 + 16 = 532 is the start of the new-car button. Both are
    // 72 high beside a balance of 88, and the extra 8 downwards centres them on it.
    look::place(carsButton->gameObject(), {0, 1}, {look::kEdge + 316, -look::kEdge - 8}, {200, 72});
    carsButton->onClick().Subscribe([cref] {
        if (auto* c = cref.get()) c->carsButtonClick();
    });
    engine::Button* newCar = look::styleButton(kit::button("NewCarButton", gp, "NEW CAR!", {.active = false}),
                                               look::ButtonKind::Primary, look::kCaption);
    look::place(newCar->gameObject(), {0, 1}, {look::kEdge + 532, -look::kEdge - 8}, {220, 72});
    newCar->gameObject()->AddComponent<Pulse>()->low = 0.6f;
    ctl->newCarButton = newCar->gameObject();

    // Top right: the tournaments (the settings button joins it from the settings builder).
    engine::Button* tourney = look::styleButton(kit::button("OpenTournaments", gp, "TOURNAMENTS"),
                                                look::ButtonKind::Secondary, look::kCaption);
    look::place(tourney->gameObject(), {1, 1}, {-look::kEdge - 120, -look::kEdge}, {340, 88});
    look::icon("TrophyIcon", tourney->transform(), look::Art::Trophy, look::kAccent, {-128, 0}, 48);
    // The left inset makes room for the trophy. The button is 340 wide, so its left edge is at
    // -170; the icon covers -152 to -104, which is 18 to 66 from that edge, and the label begins
    // at 72.
    look::stretch(kit::label(tourney)->gameObject(), {0, 0}, {1, 1}, {72, 4}, {24, 4});
    // No click handler is attached here, unlike the cars button; the controller is given the
    // button itself.
    ctl->OpenTolvyn = tourney;

    // The dialogs over the garage, on a canvas of their own drawn after it.
    GameObject* dialogs = kit::canvas("GarageDialogCanvas");
    look::scaleCanvas(dialogs);
    dialogs->GetComponent<engine::Canvas>()->setSortingOrder(kDialogCanvasOrder);

    // The purchase panel of a locked skin, and its refusal when the coins are short.
    GameObject* buy = kit::rect("SkinBuyPanel", dialogs->transform(), {.size = {760, 600}, .active = false});
    look::rounded(buy->AddComponent<engine::Image>(), look::kDialog);
    ctl->skinBuyPanel = buy;
    ctl->notEnoughAnim = kit::animator(buy);
    ctl->buywithCoinsSprite =
        kit::image("SkinIcon", buy->transform(), Color::white(), {.pos = {0, 130}, .size = {440, 220}});
    ctl->buywithCoinsSprite->setPreserveAspect(true);
    look::style(kit::text("BuyTitle", buy->transform(), "NEW PAINT", {.pos = {0, 256}, .size = {600, 56}}),
                look::kCardTitle, look::kText, true);
    look::icon("PriceCoin", buy->transform(), look::Art::Coin, Color::white(), {-84, -24}, 56);
    ctl->carPricetxt =
        look::style(kit::text("Price", buy->transform(), "0", {.pos = {50, -24}, .size = {200, 64}}),
                    look::kValue, look::kAccent, true, engine::TextAnchor::MiddleLeft);
    look::styleButton(kit::button("BuyWithCoins", buy->transform(), "BUY",
                                  {.pos = {-170, -176}, .size = {300, look::kButtonHeight}}),
                      look::ButtonKind::Primary)
        ->onClick()
        .Subscribe([cref] {
            if (auto* c = cref.get()) c->BuyWithcoins();
        });
    look::styleButton(kit::button("BuyWithAds", buy->transform(), "WATCH AD",
                                  {.pos = {170, -176}, .size = {300, look::kButtonHeight}}),
                      look::ButtonKind::Secondary)
        ->onClick()
        .Subscribe([cref] {
            if (auto* c = cref.get()) c->BuyWithadss();
        });
    engine::Ref<GameObject> buyRef(buy);
    look::styleButton(kit::button("BuyClose", buy->transform(), "X", {.pos = {316, 236}, .size = {88, 88}}),
                      look::ButtonKind::Quiet, look::kCardTitle)
        ->onClick()
        .Subscribe([buyRef] {
            // Closing changes nothing but the panel, so the handler hides it directly, while the
            // two purchase buttons go through the controller.
            if (GameObject* b = buyRef.get()) b->SetActive(false);
        });
    look::style(kit::text("NotEnoughText", buy->transform(), "NOT ENOUGH COINS",
                          {.pos = {0, -96}, .size = {600, 48}}),
                look::kBody, look::kDanger, true);
    // Two states switch the refusal text off and on. The one transition leads from
    // "NotEnoughCoins" back to "Idle" without a condition, so the text goes away by itself once
    // the state has run its 1.5 seconds. No transition leads the other way: the refusal has to be
    // started by playing its state by name. The states address the text by its object name, so
    // "NotEnoughText" must match the child made just above.
    ctl->notEnoughAnim->setController([] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->name = "SkinBuyPanel";
        c->AddState("Idle")
            .SetsActive("NotEnoughText", false)
            .AddState("NotEnoughCoins", 1.5f)
            .SetsActive("NotEnoughText", true);
        c->AddTransition({"NotEnoughCoins", "Idle", {}, true, 1, true});
        return c;
    }());

    GameObject* opened =
        kit::rect("SkinOpenPanel", dialogs->transform(), {.size = {760, 420}, .active = false});
    look::rounded(opened->AddComponent<engine::Image>(), look::kDialog);
    look::style(kit::text("Title", opened->transform(), "PAINT OPENED", {.pos = {0, 120}, .size = {640, 64}}),
                look::kCardTitle, look::kSuccess, true);
    look::icon("Tick", opened->transform(), look::Art::Tick, look::kSuccess, {0, 10}, 96);
    engine::Ref<GameObject> openedRef(opened);
    look::styleButton(kit::button("SkinOpenOk", opened->transform(), "OK",
                                  {.pos = {0, -130}, .size = {280, look::kButtonHeight}}),
                      look::ButtonKind::Primary)
        ->onClick()
        .Subscribe([openedRef] {
            if (GameObject* o = openedRef.get()) o->SetActive(false);
        });
    ctl->skinOpenPanel = opened;

    GameObject* loading = kit::rect("LoadingPanel", dialogs->transform(), {.active = false});
    // Stretched to the canvas and not given a fixed size like the other dialogs, so that it covers
    // the garage in landscape and in portrait.
    look::stretch(loading, {0, 0}, {1, 1});
    loading->AddComponent<engine::Image>()->setColor(look::kBackground);
    look::style(kit::text("LoadingText", loading->transform(), "Loading...", {.size = {800, 80}}),
                look::kScreenTitle, look::kText, true);
    look::style(
        kit::text("LoadingTip", loading->transform(), "Tip: a slide held longer raises the drift multiplier.",
                  {.pos = {0, -120}, .size = {1000, 60}}),
        look::kBody, look::kMuted);
    ctl->loadinPanel = loading;

    GameObject* exitPanel =
        kit::rect("ExitPanel", dialogs->transform(), {.size = {760, 380}, .active = false});
    look::rounded(exitPanel->AddComponent<engine::Image>(), look::kDialog);
    look::style(
        kit::text("Title", exitPanel->transform(), "QUIT THE GAME?", {.pos = {0, 90}, .size = {640, 64}}),
        look::kCardTitle, look::kText, true);
    engine::Ref<GameObject> exitRef(exitPanel);
    look::styleButton(kit::button("ExitNo", exitPanel->transform(), "STAY",
                                  {.pos = {-170, -90}, .size = {300, look::kButtonHeight}}),
                      look::ButtonKind::Primary)
        ->onClick()
        .Subscribe([exitRef] {
            if (GameObject* e = exitRef.get()) e->SetActive(false);
        });
    look::styleButton(kit::button("ExitYes", exitPanel->transform(), "QUIT",
                                  {.pos = {170, -90}, .size = {300, look::kButtonHeight}}),
                      look::ButtonKind::Secondary)
        ->onClick()
        .Subscribe([cref] {
            if (auto* c = cref.get()) c->exitt();
        });
    ctl->ExistPanel = exitPanel;
    ctl->auSourves = kit::audio("Click", ctlObj->transform(), "click");

    // Back from a scene that could not be built: say why.
    if (const std::string why = TakeSceneFailure(); !why.empty()) {
        // Unlike the other dialogs this one is left active, because the message has to be on the
        // screen as soon as the garage opens. With an empty reason the panel is not created at
        // all.
        GameObject* notice = kit::rect("NoticePanel", dialogs->transform(), {.size = {900, 400}});
        engine::Image* back =
            kit::image("NoticeBack", notice->transform(), look::kPanel, {.size = {900, 400}});
        look::rounded(back, look::kPanel);
        look::style(kit::text("NoticeText", notice->transform(), why, {.pos = {0, 60}, .size = {820, 200}}),
                    look::kBody, look::kText)
            ->setResizeTextForBestFit(false);
        engine::Ref<GameObject> noticeRef(notice);
        look::styleButton(kit::button("NoticeOk", notice->transform(), "OK",
                                      {.pos = {0, -120},
                                       .size = {280, look::kButtonHeight},
                                       .onClick =
                                           [noticeRef] {
                                               if (GameObject* n = noticeRef.get()) n->SetActive(false);
                                           }}),
                          look::ButtonKind::Primary);
    }

    buildCarList(gp, ctl);
    // Must come after buildCarList(): the path consists of the object names given there, so
    // renaming "CarListView" or "CarList" means changing it here too.
    buildDailyTimers(gp->Find("CarListView/CarList"), ctl->newCarButton.get());
    buildLevelStrip(gp);
    buildGarageSettings(gp);
    kit::object("LevelLoader")->AddComponent<LoadTheLevel>();

    GameObject* turntable = kit::object("Turntable", nullptr, {.pos = {0, 0, 0}});
    auto* holder = turntable->AddComponent<selectedCarOpen>();
    GameObject* lights = kit::object("CarLights", turntable->transform());
    GameObject* front = kit::object("FrontLights", lights->transform());
    GameObject* rear = kit::object("RearLights", lights->transform());
    // Each car gets its own pair of light objects at its two ends, all inactive at first. A car of
    // length 4.5 has them at 2.25 and -2.25 along the forward axis. As in the car list, the names
    // count from 1, so car 0 owns "Front1" and "Rear1".
    for (const CarRecord& c : cars()) {
        kit::object("Front" + std::to_string(c.id + 1), front->transform(),
                    {.pos = {0, 0.6f, c.length / 2}, .active = false});
        kit::object("Rear" + std::to_string(c.id + 1), rear->transform(),
                    {.pos = {0, 0.6f, -c.length / 2}, .active = false});
        // The index in this list is the car's position in cars(), not its id. Looking an axle up
        // by id is right only while the records are stored in order of id from 0.
        holder->arkaTekerZPos.push_back(c.rearAxle);
    }
    holder->lights = lights;
    // The first shadow starts active and the second inactive, so just one of them shows before a
    // car has been chosen.
    holder->shadowSedan = kit::object("ShadowSedan", turntable->transform());
    holder->shadowHb = kit::object("ShadowHb", turntable->transform(), {.pos = {0, 0, 0}, .active = false});
    dressGarage();
}

// Builds the first screen: a background, a line of text and a hidden setup panel. The
// openFirstScene component has its panel and text set before buildIntroChoices() receives it.
// Nothing here shows the panel or leads on to another scene; the buttons merely report the chosen
// numbers to that component.
void buildStartupScene() {
    kit::object("TourneyManager")->AddComponent<TourneyManager>();
    kit::object("StartCamera")->AddComponent<engine::Camera>();
    GameObject* canvas = kit::canvas("StartCanvas");
    look::scaleCanvas(canvas);
    engine::Image* back = kit::image("Background", canvas->transform(), look::kBackground);
    look::stretch(back->gameObject(), {0, 0}, {1, 1});
    GameObject* go = kit::object("FirstScene");
    auto* first = go->AddComponent<openFirstScene>();
    GameObject* tuto =
        kit::rect("TutorialPanel", canvas->transform(), {.size = {1000, 920}, .active = false});
    look::rounded(tuto->AddComponent<engine::Image>(), look::kPanel);
    look::style(
        kit::text("Title", tuto->transform(), "SET UP YOUR DRIVE", {.pos = {0, 392}, .size = {900, 72}}),
        look::kScreenTitle, look::kText, true);
    first->tutoPanel = tuto;
    first->m_Text = look::style(kit::text("LoadingText", canvas->transform(), "", {.size = {900, 48}}),
                                look::kBody, look::kMuted);
    // The text is a child of the canvas and not of the setup panel, so it can be seen while the
    // panel is hidden. It is placed at the bottom centre, one margin above the edge.
    look::place(first->m_Text->gameObject(), {0.5f, 0}, {0, look::kEdge}, {900, 48});
    buildIntroChoices(tuto->transform(), first);
    look::style(
        kit::text("ControlsTitle", tuto->transform(), "CONTROLS", {.pos = {-360, 270}, .size = {220, 64}}),
        look::kCaption, look::kMuted, true, engine::TextAnchor::MiddleLeft);
    look::style(kit::text("TestCarTitle", tuto->transform(), "PICK A CAR TO TRY",
                          {.pos = {0, -200}, .size = {800, 48}}),
                look::kBody, look::kText, true);
    engine::Ref<openFirstScene> ref(first);
    // One pass makes a control button and a test car button, two independent choices that happen
    // to have three options each. The order of the captions fixes what the component receives: 0
    // for buttons, 1 for wheel, 2 for tilt. The car captions count from 1 but report from 0, so
    // "TEST CAR 1" sends 0.
    for (int no = 0; no < 3; ++no) {
        // Gives -1, 0 and 1, which puts the test cars at -300, 0 and 300. At 280 wide they leave
        // gaps of 20 and end at 440, inside the panel's half width of 500. The control buttons do
        // not use it: they start at -110 and go on in steps of 200, to the right of their title,
        // which ends at -250.
        const float x = static_cast<float>(no - 1);
        look::styleButton(
            kit::button("Control" + std::to_string(no), tuto->transform(),
                        no == 0   ? "BUTTONS"
                        : no == 1 ? "WHEEL"
                                  : "TILT",
                        {.pos = {-110.0f + 200.0f * static_cast<float>(no), 270}, .size = {184, 72}}),
            look::ButtonKind::Quiet, look::kCaption)
            ->onClick()
            .Subscribe([ref, no] {
                if (auto* f = ref.get()) f->controlSelectTutorial(no);
            });
        look::styleButton(kit::button("TestCar" + std::to_string(no), tuto->transform(),
                                      "TEST CAR " + std::to_string(no + 1),
                                      {.pos = {300.0f * x, -320}, .size = {280, look::kButtonHeight}}),
                          look::ButtonKind::Primary, look::kCaption)
            ->onClick()
            .Subscribe([ref, no] {
                if (auto* f = ref.get()) f->testCarSelectTutorial(no);
            });
    }
}

}  // namespace game::content
