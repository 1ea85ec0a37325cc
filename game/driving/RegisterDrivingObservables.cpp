/*
 * Gives ObservableFields one table of named readers per driving component class, so that the state
 * of the race, the route, the cameras, the level and the weather can be read from outside as JSON.
 * A table entry is either a member passed through RALLY_OBSERVE or a pair written by hand: a key
 * and a lambda that takes the component by const reference and returns a JSON value. The
 * hand-written pairs cover what a plain member doesn't give, such as the size of a list, a value
 * behind a reference, or the entry of the level list that levelNo selects. No component has to
 * exist when the tables are set up, because the instance reaches a reader as its argument.
 */
#include "game/driving/RegisterDrivingObservables.h"

#include "game/common/ObservableFields.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/FloatingOrigin.h"
#include "game/driving/LevelManager.h"
#include "game/driving/RallyProgress.h"
#include "game/driving/camRotDetect.h"
#include "game/driving/cameraOrbit.h"
#include "game/driving/driftWayFollow.h"
#include "game/driving/mobileCameraAxisInput.h"
#include "game/driving/navigatorColliderControl.h"
#include "game/driving/rallyManager.h"
#include "game/driving/waypointPath.h"
#include "game/driving/weatherManager.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

// Turns a scene object into its name for a reader that would otherwise have to return the object
// itself. The LevelManager table uses it for the map of the selected level.
nlohmann::json nameOf(const engine::GameObject* go) {
    // A null pointer becomes JSON null, which keeps "no object" apart from an object with some
    // name. It also makes the function fit for the raw result of get() on a reference that was not
    // set.
    if (!go) return nullptr;
    // The name converts implicitly to the declared JSON return type, as nullptr does above. With a
    // deduced return type the two returns would disagree and not compile.
    return go->name();
}

}  // namespace

// Registers the tables one after the other. The calls don't use each other's results, so a new
// class can be added at any place. A member added to a component stays out of its table until it
// gets an entry here, and renaming a listed member means changing its entry as well. The local
// aliases merely shorten the entries; the string passed to Register is the class name in full.
void RegisterDrivingObservables() {
    using DRC = DriftRaceController;
    // These entries are per-instance state of the controller, such as speed, drift score, recovery
    // controls and helper settings. The drift mode flag is not among them, because it is a static
    // member with no instance to read it from; it is registered separately after this table.
    // isFreeRide, by contrast, belongs to the instance and stays here.
    ObservableFields::Register<DRC>("DriftRaceController", {
                                                               RALLY_OBSERVE(DRC, level),
                                                               RALLY_OBSERVE(DRC, siddet),
                                                               RALLY_OBSERVE(DRC, speed),
                                                               RALLY_OBSERVE(DRC, frameRate),
                                                               RALLY_OBSERVE(DRC, virajHelper),
                                                               RALLY_OBSERVE(DRC, torqueHelper),
                                                               RALLY_OBSERVE(DRC, steerAssistHelper),
                                                               RALLY_OBSERVE(DRC, steersemsvityHelper),
                                                               RALLY_OBSERVE(DRC, kmText),
                                                               RALLY_OBSERVE(DRC, gearText),
                                                               RALLY_OBSERVE(DRC, driftText),
                                                               RALLY_OBSERVE(DRC, driftXText),
                                                               RALLY_OBSERVE(DRC, driftSlider),
                                                               RALLY_OBSERVE(DRC, driftSliderColor),
                                                               RALLY_OBSERVE(DRC, driftCarpan),
                                                               RALLY_OBSERVE(DRC, driftScore),
                                                               RALLY_OBSERVE(DRC, sayac),
                                                               RALLY_OBSERVE(DRC, carGrounded),
                                                               RALLY_OBSERVE(DRC, jumpEffect),
                                                               RALLY_OBSERVE(DRC, backLight),
                                                               RALLY_OBSERVE(DRC, allLight),
                                                               RALLY_OBSERVE(DRC, carOnTampon),
                                                               RALLY_OBSERVE(DRC, carArkaTampon),
                                                               RALLY_OBSERVE(DRC, carOzelKaput),
                                                               RALLY_OBSERVE(DRC, kazaCount),
                                                               RALLY_OBSERVE(DRC, gearButtons),
                                                               RALLY_OBSERVE(DRC, groundControls),
                                                               RALLY_OBSERVE(DRC, recoverButton),
                                                               RALLY_OBSERVE(DRC, recoSlider),
                                                               RALLY_OBSERVE(DRC, wrongWayObj),
                                                               RALLY_OBSERVE(DRC, recoTime),
                                                               RALLY_OBSERVE(DRC, mountain),
                                                               RALLY_OBSERVE(DRC, brakeLimit),
                                                               RALLY_OBSERVE(DRC, timerCheck),
                                                               RALLY_OBSERVE(DRC, isAutoBrake),
                                                               RALLY_OBSERVE(DRC, tachoImages),
                                                               RALLY_OBSERVE(DRC, kmTextInside),
                                                               RALLY_OBSERVE(DRC, gearTextInside),
                                                               RALLY_OBSERVE(DRC, espOn),
                                                               RALLY_OBSERVE(DRC, brakeOn),
                                                               RALLY_OBSERVE(DRC, kmRpmUi),
                                                               RALLY_OBSERVE(DRC, isInterior),
                                                               RALLY_OBSERVE(DRC, recoBlackScreen),
                                                               RALLY_OBSERVE(DRC, isFreeRide),
                                                               RALLY_OBSERVE(DRC, virajHelperSure),
                                                               RALLY_OBSERVE(DRC, tourneyGameOver),
                                                           });
    // The reader takes no argument, since a static member has one value for the whole program. It
    // therefore captures nothing and looks the flag up when it is called, so a change of mode
    // shows at the next read. The class name is written into the key by hand because there is no
    // surrounding table to supply it.
    ObservableFields::RegisterStatic("DriftRaceController.isDriftMode",
                                     [] { return nlohmann::json(DRC::isDriftMode); });

    using RP = RallyProgress;
    // The table follows the race from the clock through the checkpoint board to the result and the
    // choice of the next level. The fixed-size arrays go in whole: five rival times and names,
    // three rows of the checkpoint board, six rows of the result table. The outcome colours, the
    // two result panel images, canvasAnim and raceController are left out. So is finishCounted_,
    // which is private and can't be named from here; a reader sees the end of the race through
    // finish, not through that flag.
    ObservableFields::Register<RP>("RallyProgress", {
                                                        RALLY_OBSERVE(RP, raceTime),
                                                        RALLY_OBSERVE(RP, raceTimeText),
                                                        RALLY_OBSERVE(RP, raceSplitSecondsTimeText),
                                                        RALLY_OBSERVE(RP, minutes),
                                                        RALLY_OBSERVE(RP, seconds),
                                                        RALLY_OBSERVE(RP, splitSeconds),
                                                        RALLY_OBSERVE(RP, raceBestTime),
                                                        RALLY_OBSERVE(RP, racerfakeTime),
                                                        RALLY_OBSERVE(RP, playerCheckpointTime),
                                                        RALLY_OBSERVE(RP, playerRank),
                                                        RALLY_OBSERVE(RP, playerDriftScore),
                                                        RALLY_OBSERVE(RP, minutesForRival),
                                                        RALLY_OBSERVE(RP, secondsForRival),
                                                        RALLY_OBSERVE(RP, splitSecondsForRival),
                                                        RALLY_OBSERVE(RP, checkpointCount),
                                                        RALLY_OBSERVE(RP, checkpointShowCount),
                                                        RALLY_OBSERVE(RP, currentCheckpoint),
                                                        RALLY_OBSERVE(RP, checkpointX),
                                                        RALLY_OBSERVE(RP, panelPlayerName),
                                                        RALLY_OBSERVE(RP, panelPlayerRank),
                                                        RALLY_OBSERVE(RP, panelPlayerTime),
                                                        RALLY_OBSERVE(RP, finalListName),
                                                        RALLY_OBSERVE(RP, finalListRank),
                                                        RALLY_OBSERVE(RP, finalListTime),
                                                        RALLY_OBSERVE(RP, playerNameList),
                                                        RALLY_OBSERVE(RP, nameListMain),
                                                        RALLY_OBSERVE(RP, timeBoardPanel),
                                                        RALLY_OBSERVE(RP, finalHeaderText),
                                                        RALLY_OBSERVE(RP, finalCam),
                                                        RALLY_OBSERVE(RP, mainCam),
                                                        RALLY_OBSERVE(RP, finish),
                                                        RALLY_OBSERVE(RP, playButton),
                                                        RALLY_OBSERVE(RP, retryButton),
                                                        RALLY_OBSERVE(RP, rankText),
                                                        RALLY_OBSERVE(RP, rankText2),
                                                        RALLY_OBSERVE(RP, carSoundOff),
                                                        RALLY_OBSERVE(RP, carSoundOffOther),
                                                        RALLY_OBSERVE(RP, missionComplete),
                                                        RALLY_OBSERVE(RP, backMusicInGame),
                                                        RALLY_OBSERVE(RP, nextLevelText),
                                                        RALLY_OBSERVE(RP, nextLevelText2),
                                                        RALLY_OBSERVE(RP, driftTutorialPnl),
                                                        RALLY_OBSERVE(RP, lastTenSec),
                                                        RALLY_OBSERVE(RP, tutorialCompletePanel),
                                                        RALLY_OBSERVE(RP, listOfset),
                                                        RALLY_OBSERVE(RP, submittedScore),
                                                        RALLY_OBSERVE(RP, selectedLevelNo),
                                                        RALLY_OBSERVE(RP, selectedSceneName),
                                                        RALLY_OBSERVE(RP, tourneyScore),
                                                    });

    using RM = rallyManager;
    // mainCam is also an entry of the RallyProgress table. The two don't clash, because the tables
    // are registered under different class names and read from different component types.
    ObservableFields::Register<RM>("rallyManager", {
                                                       RALLY_OBSERVE(RM, mainCam),
                                                       RALLY_OBSERVE(RM, cinematicCam),
                                                       RALLY_OBSERVE(RM, animCamFollow),
                                                       RALLY_OBSERVE(RM, countDown),
                                                       RALLY_OBSERVE(RM, startCd),
                                                       RALLY_OBSERVE(RM, startLights),
                                                       RALLY_OBSERVE(RM, pauseBttn),
                                                       RALLY_OBSERVE(RM, controlBttn),
                                                       RALLY_OBSERVE(RM, cameraBttn),
                                                   });

    using WP = waypointPath;
    // The "nodes" key holds the number of nodes, not the nodes themselves, so it reads as a plain
    // number. The count is wrapped with json(...) in parentheses on purpose: braces would make the
    // library build a one-element array, for example [12] instead of 12. It is asked for at each
    // read, so it can be compared with CurrentWayPointID from the same table.
    ObservableFields::Register<WP>("waypointPath",
                                   {
                                       RALLY_OBSERVE(WP, CurrentWayPointID),
                                       RALLY_OBSERVE(WP, reachDistance),
                                       RALLY_OBSERVE(WP, distance),
                                       RALLY_OBSERVE(WP, wrongPoints),
                                       RALLY_OBSERVE(WP, startRace),
                                       {"nodes", [](const WP& w) { return nlohmann::json(w.nodeCount()); }},
                                   });

    using DW = driftWayFollow;
    // Here points goes in as the member itself, while the waypointPath table gives just a count
    // for its nodes. A reader that handles both routes can't treat the two entries alike.
    ObservableFields::Register<DW>("driftWayFollow", {
                                                         RALLY_OBSERVE(DW, points),
                                                         RALLY_OBSERVE(DW, currentPoint),
                                                         RALLY_OBSERVE(DW, wrongFollow),
                                                         RALLY_OBSERVE(DW, isFlatWay),
                                                         RALLY_OBSERVE(DW, finishPointNo),
                                                         RALLY_OBSERVE(DW, finPoint),
                                                         RALLY_OBSERVE(DW, finObj),
                                                     });

    using NC = navigatorColliderControl;
    // The member names are case-sensitive and not uniform: newnaviIndex has a small n where
    // newNaviImage has a capital. An entry has to repeat the spelling of the class exactly.
    ObservableFields::Register<NC>("navigatorColliderControl", {
                                                                   RALLY_OBSERVE(NC, newNaviImage),
                                                                   RALLY_OBSERVE(NC, oldNaviImage),
                                                                   RALLY_OBSERVE(NC, newnaviIndex),
                                                                   RALLY_OBSERVE(NC, firstOpen),
                                                                   RALLY_OBSERVE(NC, finishTrigger),
                                                                   RALLY_OBSERVE(NC, womanSound),
                                                                   RALLY_OBSERVE(NC, brakeLimits),
                                                               });

    using FO = FloatingOrigin;
    // The entries are thresholds and nothing else, so this table tells which limits are in force
    // but holds no position to compare them with.
    ObservableFields::Register<FO>("FloatingOrigin", {
                                                         RALLY_OBSERVE(FO, threshold),
                                                         RALLY_OBSERVE(FO, physicsThreshold),
                                                         RALLY_OBSERVE(FO, defaultSleepThreshold),
                                                     });

    // The "cfl" entry doesn't return the object cfl refers to, but the orbitReset value inside it.
    // The key names the reference while the value comes from one step further on, so a reader must
    // not expect an object there.
    ObservableFields::Register<cameraOrbit>(
        "cameraOrbit", {
                           RALLY_OBSERVE(cameraOrbit, timer),
                           {"cfl",
                            [](const cameraOrbit& c) {
                                // The test comes first because orbitReset can only be read through
                                // a set reference; an unset one gives null, which stays distinct
                                // from any real orbitReset value. Both branches are wrapped in
                                // json so that the conditional has a single type, as a bare
                                // nullptr and a plain value would not combine.
                                return c.cfl ? nlohmann::json(c.cfl->orbitReset) : nlohmann::json(nullptr);
                            }},
                       });
    // With just two entries the class name is written out in place of a local alias, as it is for
    // the remaining tables.
    ObservableFields::Register<camRotDetect>("camRotDetect", {
                                                                 RALLY_OBSERVE(camRotDetect, rtrt),
                                                                 RALLY_OBSERVE(camRotDetect, lookatObj),
                                                             });
    // TouchSensitivity is the single value published for this class. Other members would need
    // their own entries before they could be observed.
    ObservableFields::Register<mobileCameraAxisInput>(
        "mobileCameraAxisInput", {
                                     RALLY_OBSERVE(mobileCameraAxisInput, TouchSensitivity),
                                 });
    // Level set-up and weather.
    using nlohmann::json;
    // levelNo is used as an index into the level list, and levelCount tells how far that index may
    // go. spawnPoint and map look the entry up anew at each read, so they follow a change of
    // levelNo. With levelCount 3, a levelNo of 2 reads the last entry, while 3 or -1 gives null
    // for both. The lambdas state their json return type because their return statements have
    // different types.
    ObservableFields::Register<LevelManager>(
        "LevelManager", {
                            RALLY_OBSERVE(LevelManager, levelNo),
                            RALLY_OBSERVE(LevelManager, tutorialFinish),
                            {"levelCount", [](const LevelManager& m) { return json(m.level.size()); }},
                            {"spawnPoint",
                             [](const LevelManager& m) -> json {
                                 // This has to stand before the indexing, since operator[] does no
                                 // range check of its own. Casting the size to int keeps the
                                 // comparison signed, like levelNo. An empty list is covered too:
                                 // with levelNo 0 the test is 0 >= 0 and the result is null.
                                 if (m.levelNo < 0 || m.levelNo >= static_cast<int>(m.level.size()))
                                     return nullptr;
                                 // The cast to size_t is sound here because negative numbers have
                                 // already returned. The entry is bound by reference, which avoids
                                 // a copy and holds for the whole call, as the list belongs to the
                                 // manager passed in.
                                 const auto& sp = m.level[static_cast<size_t>(m.levelNo)].spawnPoint;
                                 // What is read is the present position of the spawn object, not
                                 // that of the car. A level without a spawn point gives null, the
                                 // same as a levelNo out of range; comparing levelNo with
                                 // levelCount tells the two cases apart.
                                 return sp ? ObserveValue(sp->transform()->position()) : json(nullptr);
                             }},
                            {"map",
                             [](const LevelManager& m) -> json {
                                 // The range test is repeated rather than shared with spawnPoint,
                                 // because each reader is a separate call and can't rely on
                                 // another having run before it.
                                 if (m.levelNo < 0 || m.levelNo >= static_cast<int>(m.level.size()))
                                     return nullptr;
                                 // get() passes the plain pointer on without touching ownership,
                                 // and nameOf turns an unset map into null. The entry thus shows
                                 // which map object is selected by name, not whether it is active
                                 // or loaded.
                                 return nameOf(m.level[static_cast<size_t>(m.levelNo)].map.get());
                             }},
                        });
    // currentWeather is passed on as it is and not used to look anything up, so no range test is
    // needed as in the LevelManager table. weatherCount gives the size of weatherMode rather than
    // its contents, and reads 0 when the list is empty.
    ObservableFields::Register<weatherManager>(
        "weatherManager",
        {
            RALLY_OBSERVE(weatherManager, currentWeather),
            {"weatherCount", [](const weatherManager& w) { return json(w.weatherMode.size()); }},
        });
}

}  // namespace game
