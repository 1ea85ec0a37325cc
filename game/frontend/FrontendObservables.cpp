/*
 * One function binds text names to getters, so that the state of front-end components and a few
 * engine values can be read as JSON without knowing the C++ types. Component entries are grouped
 * by type and read from an instance or a static member; engine values are registered under a full
 * dotted name with a getter that takes no object. Plain members go through the observe macros,
 * while values that need a pointer followed or a call made have their own lambda. The names are
 * what readers look up, so renaming a member here also changes its observable name.
 */
#include "game/frontend/FrontendObservables.h"

#include "game/common/ObservableFields.h"
#include "game/frontend/DailyGameTimerService.h"
#include "game/frontend/FPSCounter.h"
#include "game/frontend/LevelSelector.h"
#include "game/frontend/LoadTheLevel.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/carButtons.h"
#include "game/frontend/carSelectButton.h"
#include "game/frontend/gameSettings.h"
#include "game/frontend/levelButton.h"
#include "game/frontend/newSkinControl.h"
#include "game/frontend/openFirstScene.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/ICarController.h"

namespace game {

namespace {

// Gives JSON null for a missing object, so a reader can tell "nothing assigned" from an object
// whose name is empty.
nlohmann::json nameOf(const engine::GameObject* go) {
    if (!go) return nullptr;
    return go->name();
}

}  // namespace

void RegisterFrontendObservables() {
    using nlohmann::json;
    // The unlocked level is a static member and so has the same value whichever button is read.
    // The strip position belongs to another object and needs the lambda to reach it.
    ObservableFields::Register<levelButton>(
        "levelButton", {
                           RALLY_OBSERVE(levelButton, lvlId),
                           RALLY_OBSERVE(levelButton, isPlayButton),
                           RALLY_OBSERVE(levelButton, lastLevel),
                           RALLY_OBSERVE(levelButton, closeTrigger),
                           RALLY_OBSERVE(levelButton, selectedLevelTxt),
                           RALLY_OBSERVE(levelButton, driftTutorialPanel),
                           RALLY_OBSERVE_STATIC(levelButton, LastUnlockedLvl),
                           {"stripPosition",
                            [](const levelButton& b) -> json {
                                // Both arms are JSON values, so a button without a levels panel
                                // reads as null and the pointer is not followed.
                                return b.levelsPanel ? ObserveValue(b.levelsPanel->anchoredPosition())
                                                     : json(nullptr);
                            }},
                       });
    // This list holds the ids of buttons found locked, so a check for an unlocked level must
    // expect its id to be absent.
    ObservableFields::Register<LevelSelector>("LevelSelector", {
                                                                   RALLY_OBSERVE(LevelSelector, UnlockedLvls),
                                                               });
    // The id is one-based: after a launch of level 16 this reads 16, while the stored selected
    // level reads 15.
    ObservableFields::Register<LoadTheLevel>("LoadTheLevel", {
                                                                 RALLY_OBSERVE(LoadTheLevel, lvlId),
                                                             });
    ObservableFields::Register<openFirstScene>("openFirstScene", {
                                                                     RALLY_OBSERVE(openFirstScene, tutoPanel),
                                                                     RALLY_OBSERVE(openFirstScene, m_Text),
                                                                 });
    // Panels and texts are bound as members, but the "not enough" animation is reported by the
    // state its animator is in, which shows whether the warning was played.
    ObservableFields::Register<carSelectButton>(
        "carSelectButton", {
                               RALLY_OBSERVE(carSelectButton, carCod),
                               RALLY_OBSERVE(carSelectButton, skinCod),
                               RALLY_OBSERVE(carSelectButton, carPrice),
                               RALLY_OBSERVE(carSelectButton, carPricetxt),
                               RALLY_OBSERVE(carSelectButton, skinOpenPanel),
                               RALLY_OBSERVE(carSelectButton, skinBuyPanel),
                               RALLY_OBSERVE(carSelectButton, newCarButton),
                               RALLY_OBSERVE(carSelectButton, loadinPanel),
                               RALLY_OBSERVE(carSelectButton, garagePanel),
                               RALLY_OBSERVE(carSelectButton, ExistPanel),
                               {"notEnoughAnim",
                                [](const carSelectButton& c) -> json {
                                    // The animator is optional; without one the entry is null, not
                                    // an empty state name.
                                    return c.notEnoughAnim ? json(c.notEnoughAnim->currentStateName())
                                                           : json(nullptr);
                                }},
                           });
    // The label is reached through a method, so it has a lambda that returns the text itself, or
    // null when the button has no label.
    ObservableFields::Register<carButtons>(
        "carButtons",
        {
            RALLY_OBSERVE(carButtons, carNo),
            RALLY_OBSERVE(carButtons, skinNo),
            RALLY_OBSERVE(carButtons, selectedCar),
            {"label",
             [](const carButtons& b) -> json { return b.label() ? json(b.label()->text()) : json(nullptr); }},
        });
    // The selected car and skin numbers are static and outlive any one instance. The car, light
    // and sound entries report the name of the object currently referenced, which tells a reader
    // which model was picked; the two shadows go through the general value conversion instead.
    ObservableFields::Register<selectedCarOpen>(
        "selectedCarOpen",
        {
            RALLY_OBSERVE_STATIC(selectedCarOpen, selectedCarNo),
            RALLY_OBSERVE_STATIC(selectedCarOpen, selectedSkinNo),
            RALLY_OBSERVE(selectedCarOpen, kirOpen),
            RALLY_OBSERVE(selectedCarOpen, sceneName),
            {"car", [](const selectedCarOpen& s) { return nameOf(s.car.get()); }},
            {"lightOn", [](const selectedCarOpen& s) { return nameOf(s.lightOn.get()); }},
            {"soundTemp", [](const selectedCarOpen& s) { return nameOf(s.soundTemp.get()); }},
            {"shadowHb", [](const selectedCarOpen& s) { return ObserveValue(s.shadowHb); }},
            {"shadowSedan", [](const selectedCarOpen& s) { return ObserveValue(s.shadowSedan); }},
        });
    ObservableFields::Register<newSkinControl>(
        "newSkinControl", {
                              RALLY_OBSERVE(newSkinControl, carCod),
                              RALLY_OBSERVE(newSkinControl, skinCod),
                              RALLY_OBSERVE(newSkinControl, raceStatus),
                              RALLY_OBSERVE(newSkinControl, deleteOldCar),
                              RALLY_OBSERVE(newSkinControl, rewardedWatch),
                              RALLY_OBSERVE(newSkinControl, openedButton),
                              RALLY_OBSERVE(newSkinControl, offlinePnl),
                              {"skinSprite",
                               [](const newSkinControl& n) -> json {
                                   // Only the sprite's name is published, enough to tell which
                                   // skin picture is set; no sprite reads as null.
                                   return n.skinSprite ? json(n.skinSprite->name) : json(nullptr);
                               }},
                          });
    // The "race" entry is the metadata text that launchLevel compares with its tables, so it shows
    // which map the last match asked for. It is taken from the stored match and keeps its value
    // until another match is played.
    ObservableFields::Register<TourneyManager>(
        "TourneyManager",
        {
            RALLY_OBSERVE(TourneyManager, isTounery),
            RALLY_OBSERVE(TourneyManager, matchType),
            RALLY_OBSERVE(TourneyManager, backfromGamePlay),
            {"race", [](const TourneyManager& t) { return json(t.fianlmatchData.meta("Race")); }},
        });
    // The screen size values and their "set" flag are static, shared by every panel instance,
    // while the other entries belong to the panel that is read.
    ObservableFields::Register<gameSettings>(
        "gameSettings",
        {
            RALLY_OBSERVE(gameSettings, loadedLevelName),
            RALLY_OBSERVE(gameSettings, autoQualty),
            RALLY_OBSERVE(gameSettings, readyText),
            RALLY_OBSERVE(gameSettings, retryBtn),
            RALLY_OBSERVE(gameSettings, garageButton),
            RALLY_OBSERVE(gameSettings, musicObj),
            RALLY_OBSERVE_STATIC(gameSettings, screenSizeWidth),
            RALLY_OBSERVE_STATIC(gameSettings, screenSizeHeight),
            RALLY_OBSERVE_STATIC(gameSettings, isResSet),
            // The panel itself is shown.
            {"shown", [](const gameSettings& g) { return json(g.gameObject()->activeSelf()); }},
        });
    // The current FPS follows each finished sample, used or not, while the sum and the count move
    // only with used ones. Three used samples of 40 read as 120 and 3. The count is seen from 0 to
    // 15, because the sixteenth sample clears both within the same call.
    ObservableFields::Register<FPSCounter>("FPSCounter", {
                                                             RALLY_OBSERVE(FPSCounter, m_Text),
                                                             RALLY_OBSERVE(FPSCounter, m_CurrentFps),
                                                             RALLY_OBSERVE(FPSCounter, fpsAvarage),
                                                             RALLY_OBSERVE(FPSCounter, fpsRecSec),
                                                             RALLY_OBSERVE(FPSCounter, alertText),
                                                         });
    // The car number here is the one that RewardTimer puts into its storage keys, so it tells
    // which stored timer a service works with.
    ObservableFields::Register<DailyGameTimerService>(
        "DailyGameTimerService", {
                                     RALLY_OBSERVE(DailyGameTimerService, carNo),
                                     RALLY_OBSERVE(DailyGameTimerService, unlockTime),
                                     RALLY_OBSERVE(DailyGameTimerService, isStart),
                                     RALLY_OBSERVE(DailyGameTimerService, dailyRewardTimer),
                                     RALLY_OBSERVE(DailyGameTimerService, TimeLock),
                                 });
    // The engine values the settings panel writes.
    ObservableFields::RegisterStatic("Time.timeScale", [] { return json(engine::Time::timeScale()); });
    // The volume is global and not tied to a component, so it is registered by its full name. The
    // lambda reads it on each call, so a later change is seen without registering again.
    ObservableFields::RegisterStatic("AudioListener.volume",
                                     [] { return json(engine::AudioListener::volume()); });
    // Width and height are those the engine reports, which can be compared with the static sizes
    // kept by the settings panel.
    ObservableFields::RegisterStatic("Screen.width", [] { return json(engine::Screen::width()); });
    ObservableFields::RegisterStatic("Screen.height", [] { return json(engine::Screen::height()); });
    using engine::vehicle::CarSettings;
    // The settings object is fetched inside the lambda, so registering does not touch it. The
    // controller goes through the general conversion, while the two values below turn into JSON
    // directly.
    ObservableFields::RegisterStatic("CarSettings.mobileController",
                                     [] { return ObserveValue(CarSettings::Instance().mobileController); });
    ObservableFields::RegisterStatic("CarSettings.useAutomaticGear",
                                     [] { return json(CarSettings::Instance().useAutomaticGear); });
    ObservableFields::RegisterStatic("CarSettings.UIButtonSensitivity",
                                     [] { return json(CarSettings::Instance().UIButtonSensitivity); });
}

}  // namespace game
