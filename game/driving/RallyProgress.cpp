/*
 * Runs the race from the start to the result screen. Update keeps the clock, checkPointControl
 * ranks a rally player against five computed rivals, and finishLevel stops the race, ranks a drift
 * player and fills the result table. The `finish` flag joins these paths, and on the finish line
 * it is set before both calls, with checkPointControl first because the rally table reads the time
 * and rank it stores. The buttons then load a scene, with `missionComplete` choosing between the
 * next level and a retry.
 */
#include "game/driving/RallyProgress.h"

#include <algorithm>
#include <cmath>

#include "game/common/GameLog.h"
#include "game/common/LevelProgress.h"
#include "game/common/PrefKeys.h"
#include "game/common/RaceEvents.h"
#include "game/common/StoredValues.h"
#include "game/common/TournamentLink.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/RaceFormat.h"
#include "game/driving/SceneRefs.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::vehicle::ICarController;

engine::Ref<RallyProgress> RallyProgress::Instance;

namespace {

/// The background of a cell: the image on the text's parent.
void setCellBack(const engine::Ref<engine::Text>& cell, const engine::Color& c) {
    engine::Text* t = cell.get();
    if (!t) return;
    if (engine::Transform* parent = t->transform()->parent())
        if (auto* img = parent->GetComponent<engine::Image>()) img->setColor(c);
}

void setImage(const engine::Ref<engine::Image>& img, const engine::Color& c) {
    if (engine::Image* p = img.get()) p->setColor(c);
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

void RallyProgress::Awake() {
    Instance = this;
    // Stays true unless finishLevel ranks the player below third; nextLevel reads it to choose
    // between the next level and a retry.
    missionComplete = true;
    if (!raceController) raceController = GetComponent<DriftRaceController>();

    // Rival names: each slot draws from the pool until the name is not already in the list.
    // A pool without a usable name leaves the slot as it is (instead of drawing for ever).
    for (size_t slot = 0; slot < playerNameList.size(); ++slot) {
        // The search covers the whole list, so a name preset in a later slot blocks a draw too.
        auto used = [&](const std::string& n) {
            return std::find(playerNameList.begin(), playerNameList.end(), n) != playerNameList.end();
        };
        const bool anyUsable = std::any_of(nameListMain.begin(), nameListMain.end(),
                                           [&](const std::string& n) { return !used(n); });
        if (!anyUsable) continue;
        std::string name;
        do {
            name = nameListMain[static_cast<size_t>(
                engine::Random::Range(0, static_cast<int>(nameListMain.size())))];
        } while (used(name));
        playerNameList[slot] = name;
    }
}

bool RallyProgress::tournamentRun() const {
    return TournamentLink::inTournamentRun();
}

// False without a controller or car, and again after finishLevel clears gameStarted. That change
// stops the clock in Update and keeps an expired countdown from ending the race over and over.
bool RallyProgress::raceStarted() const {
    DriftRaceController* rc = raceController.get();
    ICarController* car = rc ? rc->carCntrl.get() : nullptr;
    return car && car->gameStarted;
}

// ---- clock ----------------------------------------------------------------------------------

std::string RallyProgress::clockMinutesSeconds(float t) {
    return RaceFormat::MinutesPart(t) + ":" + RaceFormat::SecondsPart(t) + ".";
}

std::string RallyProgress::clockMilliseconds(float t) {
    return RaceFormat::MillisecondsPart(t);
}

// Splits the time once into three string fields; 83.456 gives "01", "23" and "456". The checkpoint
// board and the result table reuse these strings, so the player's time there matches the last
// clock drawn.
void RallyProgress::showClock() {
    // The countdown passes below 0 in its last frame; the clock shows no negative time.
    const float shown = std::max(raceTime, 0.0f);
    minutes = RaceFormat::MinutesPart(shown);
    seconds = RaceFormat::SecondsPart(shown);
    splitSeconds = RaceFormat::MillisecondsPart(shown);
    setText(raceTimeText, minutes + ":" + seconds + ".");
    setText(raceSplitSecondsTimeText, splitSeconds);
}

void RallyProgress::Update() {
    DriftRaceController* rc = raceController.get();
    ICarController* car = rc ? rc->carCntrl.get() : nullptr;
    const float dt = engine::Time::deltaTime();

    // 1. After the end the car is braked to a stop, then stops accepting control (whichever way
    // it rolls: the speed is a magnitude).
    if (finish && car) {
        // This braking sits above the raceStarted return because finishLevel clears gameStarted
        // while the car may still be rolling. In reverse (gear -1) the brake input is left alone
        // and just the torque is raised.
        if (std::abs(car->speed()) > 4.0f) {
            if (car->currentGear() != -1) car->brakeInput = 1.0f;
            car->brakeTorque = 100000.0f;
        } else {
            car->canControl = false;
        }
    }

    const bool freeRide = rc && rc->isFreeRide;
    if (!raceStarted()) return;
    if (DriftRaceController::isDriftMode && !freeRide) {
        // 2. Drift countdown.
        if (raceTime < 0.0f) {
            // The end comes one frame after the clock passes zero: with 0.01 left and a frame of
            // 0.016 the time becomes -0.006, shown as zero, and the next Update lands here.
            // raceTime stays negative, which is how finishLevel recognises a time-out.
            setText(raceTimeText, "00:00.");
            setText(raceSplitSecondsTimeText, "00");
            finish = true;
            finishLevel();
            setActive(lastTenSec, false);
        } else {
            raceTime -= dt;
            showClock();
            if (raceTime <= 11.0f && lastTenSec && !lastTenSec->activeSelf()) lastTenSec->SetActive(true);
        }
    } else {
        // 3. Rally clock (and free ride in any level).
        if (tournamentRun()) {
            // The tournament score here is elapsed seconds, cut to a whole number when sent: 83.9
            // goes out as 83. Live updates are skipped in duels and on drift levels driven as free
            // ride.
            tourneyScore += dt;
            if (!DriftRaceController::isDriftMode && TournamentLink::currentMatchType() != EMatchType::Duel)
                if (TournamentLink* link = TournamentLink::current())
                    link->UpdateLbScore(static_cast<long long>(tourneyScore), "");
        }
        raceTime += dt;
        showClock();
    }
}

// ---- checkpoints ----------------------------------------------------------------------------

void RallyProgress::checkPointControl() {
    if (DriftRaceController::isDriftMode) return;
    // The finish line counts the last checkpoint once; after it the race has ended.
    if (finishCounted_) return;
    // Works as a one-shot latch: the call that first sees `finish` still counts and shows the
    // board, and later calls return above.
    if (finish) finishCounted_ = true;
    currentCheckpoint += 1;
    const int c = currentCheckpoint;
    if (!finish && c != checkpointCount) {
        // Without a show count the board waits for the last checkpoint and the finish.
        if (checkpointShowCount <= 0) return;
        // Integer division gives the spacing of the boards: 10 checkpoints with a show count of 3
        // give 3, so checkpoints 3, 6 and 9 match while checkpointX is 1, 2 and 3. A show count
        // above the checkpoint count gives spacing 0, which no checkpoint matches, leaving the
        // last checkpoint and the finish.
        if (c != (checkpointCount / checkpointShowCount) * checkpointX) return;
    }
    playerCheckpointTime = raceTime;
    checkpointX += 1;

    const float best = raceBestTime;
    const float count = static_cast<float>(std::max(1, checkpointCount));
    for (int i = 0; i < 5; ++i) {
        // Rival times are drawn anew for each board and scaled by the part of the race done. With
        // a best of 140, no random part and checkpoint 5 of 10, they are 75, 80, 85, 90 and 95.
        // The random part is at most a fiftieth of best either way and rivals are a fourteenth
        // apart, so for a positive best the times stay ascending, as the rank loop and the board
        // require.
        const float r = engine::Random::Range(-best / 50.0f, best / 50.0f);
        racerfakeTime[static_cast<size_t>(i)] =
            (best + r + best / 14.0f * static_cast<float>(i + 1)) / count * static_cast<float>(c);
    }
    for (int i = 0; i < 5; ++i) {
        // The last rival the player has not beaten sets the rank: 82 against 75, 80, 85, 90 and 95
        // gives 3. A tie counts for the rival.
        if (playerCheckpointTime >= racerfakeTime[static_cast<size_t>(i)])
            playerRank = i + 2;
        else if (i == 0)
            playerRank = 1;
    }
    checkpointBoard(c);
}

void RallyProgress::checkpointBoard(int /*c*/) {
    const auto& rival = racerfakeTime;
    const double player = playerCheckpointTime;
    const std::string clock = minutes + ":" + seconds + ":" + splitSeconds;
    auto row = [&](int r, const std::string& name, int rank, const std::string& time) {
        setText(panelPlayerName[static_cast<size_t>(r)], name);
        setText(panelPlayerRank[static_cast<size_t>(r)], std::to_string(rank));
        setText(panelPlayerTime[static_cast<size_t>(r)], time);
    };
    auto rivalTime = [&](double v, bool withMinutes, bool plus) {
        minutesForRival = RaceFormat::MinutesPart(v);
        secondsForRival = RaceFormat::SecondsPart(v);
        splitSecondsForRival = RaceFormat::MillisecondsPart(v);
        const std::string body = withMinutes
                                     ? minutesForRival + ":" + secondsForRival + ":" + splitSecondsForRival
                                     : secondsForRival + ":" + splitSecondsForRival;
        return plus ? "+" + body : body;
    };
    const bool rival0Long = rival[0] > 60.0f;

    const int k = playerRank;
    if (k == 1) {
        row(0, "YOU", 1, clock);
        row(1, playerNameList[0], 2, rivalTime(rival[0] - player, false, true));
        row(2, playerNameList[1], 3, rivalTime(rival[1] - player, false, true));
    } else if (k == 6) {
        row(0, playerNameList[3], 4, rivalTime(rival[3], rival0Long, false));
        row(1, playerNameList[4], 5, rivalTime(rival[4] - rival[3], rival0Long, false));
        row(2, "YOU", 6, rivalTime(player - rival[4], player - rival[0] > 60.0, true));
    } else {
        // Rival indexes start at 0 and ranks at 1, so k - 2 is the rival just ahead and k - 1 the
        // one just behind. With the player at 82 in rank 3 among 75, 80, 85, 90 and 95, the rows
        // read 01:20:000, +02:000 and +03:000.
        const size_t a = static_cast<size_t>(k - 2), b = static_cast<size_t>(k - 1);
        row(0, playerNameList[a], k - 1, rivalTime(rival[a], rival0Long, false));
        row(1, "YOU", k, rivalTime(player - rival[a], player - rival[a] > 60.0, true));
        row(2, playerNameList[b], k + 1, rivalTime(rival[b] - player, false, true));
    }

    // The player's row moves between boards, so the old highlight is cleared before the new one is
    // painted.
    for (size_t r = 0; r < 3; ++r) {
        setCellBack(panelPlayerName[r], rivalNameBack);
        setCellBack(panelPlayerRank[r], rivalNameBack);
        setCellBack(panelPlayerTime[r], rivalNameBack);
    }
    auto paintRow = [&](size_t r, const engine::Color& col) {
        setCellBack(panelPlayerName[r], col);
        setCellBack(panelPlayerRank[r], col);
        setCellBack(panelPlayerTime[r], col);
    };
    switch (k) {
        case 1:
            paintRow(0, youColor);
            break;
        case 2:
            paintRow(1, youColor);
            break;
        case 3:
        case 4:
            paintRow(1, kBoardYellow);
            break;
        case 5:
            paintRow(1, failColor);
            break;
        default:
            paintRow(2, failColor);
            break;
    }

    if (!tournamentRun()) {
        setActive(timeBoardPanel, true);
        // A board opened within six seconds of the last one must drop the pending hide, or the
        // older timer would close it early.
        CancelInvoke("hideBoard");
        engine::Ref<RallyProgress> self(this);
        Invoke(
            "hideBoard",
            [self] {
                if (RallyProgress* rp = self.get()) setActive(rp->timeBoardPanel, false);
            },
            6.0);
    }
}

// ---- trigger zones --------------------------------------------------------------------------

void RallyProgress::OnTriggerEnter(engine::Collider& other) {
    GameObject* zone = other.gameObject();
    if (zone->name() == "FinishCollider" && !finish) {
        const bool tour = tournamentRun();
        zone->SetActive(false);
        // Set before checkPointControl, which uses the flag to show the board whatever the
        // checkpoint number is.
        finish = true;
        checkPointControl();
        finishLevel();
        if (tour) {
            TournamentLink* tm = TournamentLink::current();
            if (DriftRaceController::isDriftMode) {
                if (tm) {
                    // Submitted after finishLevel, which first adds the unbanked drift to the
                    // total.
                    tm->SubmitScore(playerDriftScore, "");
                    tm->UpdateLbScore(playerDriftScore, "");
                }
            } else {
                std::string display;
                // The score is whole seconds, while the display text keeps the full clock, for
                // example 01:23.456.
                if (raceTimeText) display += raceTimeText->text();
                if (raceSplitSecondsTimeText) display += raceSplitSecondsTimeText->text();
                const long long score = static_cast<long long>(tourneyScore);
                if (tm) {
                    tm->SubmitScore(score, display);
                    tm->UpdateLbScore(score, display);
                }
            }
            if (tm) tm->StopRecording();
        }
    }
    if (other.CompareTag("directRecovery") && !finish)
        if (DriftRaceController* rc = raceController.get()) rc->recoButton();
}

// ---- end of the race ------------------------------------------------------------------------

engine::Routine RallyProgress::interstitialWait() {
    // An interstitial advert may be shown here; the game only waits.
    co_await engine::WaitForSeconds{3.5};
}

void RallyProgress::finishLevel() {
    DriftRaceController* rc = raceController.get();
    ICarController* car = rc ? rc->carCntrl.get() : nullptr;
    const bool drift = DriftRaceController::isDriftMode;
    // The drift countdown ends below zero while the rally clock counts up, so this marks a drift
    // level that ran out of time.
    const bool timeOut = raceTime < 0.0f;

    // 1.
    setActive(backMusicInGame, false);
    StartCoroutine(interstitialWait());

    // 2. Drift level: the total and the rivals' scores.
    if (drift) {
        if (timeOut && tournamentRun() && !submittedScore) {
            if (TournamentLink* tm = TournamentLink::current()) {
                tm->SubmitScore(playerDriftScore, "");
                tm->UpdateLbScore(playerDriftScore, "");
                tm->StopRecording();  // the run is over: its recording ends with it
            }
            GameLog::Info("Submitting Score");
            playerDriftScore = 0;
            // A timed-out tournament run passes through finishLevel twice. This first pass submits
            // the total and returns before gameStarted is cleared, so the next Update calls again;
            // with submittedScore set, that pass goes on to the result table with a score of 0.
            submittedScore = true;
            return;
        }
        if (timeOut)
            playerDriftScore = 0;
        else if (rc)
            playerDriftScore += rc->takeUnbankedDrift();

        const float best = raceBestTime;
        for (int a = 0; a < 5; ++a) {
            // Rival scores spread with a squared step: for a best of 1000 the centres are 35000,
            // 21000, 11000, 5000 and 3000 from index 0 to 4, each moved by up to 1000. They stay
            // in descending order, as the rank loop below and the table need.
            const float r = engine::Random::Range(-best, best);
            racerfakeTime[static_cast<size_t>(4 - a)] =
                best + r + 2.0f * best * static_cast<float>(a * a + 1);
        }
        for (int i = 0; i < 5; ++i) {
            // A score of 12500 against those centres stays below two rivals and ranks third. A tie
            // goes to the player here, unlike in the rally.
            if (racerfakeTime[static_cast<size_t>(i)] > static_cast<float>(playerDriftScore))
                playerRank = i + 2;
            else if (i == 0)
                playerRank = 1;
        }
    }

    // 3. The race is over.
    finish = true;
    listOfset = 0;
    // The time scale is global and stays at 0.6 until a handler such as nextLevel or Garage_Btn
    // sets it again.
    engine::Time::setTimeScale(0.6f);
    setText(rankText, std::to_string(playerRank));
    setText(rankText2, playerRank == 1 ? "ST" : playerRank == 2 ? "ND" : playerRank == 3 ? "RD" : "TH");
    if (engine::Camera* cam = mainCam.get()) cam->setEnabled(false);
    if (engine::Camera* cam = finalCam.get()) {
        cam->gameObject()->SetActive(true);
        cam->setEnabled(true);
    }
    if (engine::Animator* a = canvasAnim.get()) a->SetTrigger("finish");
    setActive(carSoundOff, false);
    if (GameObject* other = carSoundOffOther.get())
        other->transform()->setPosition(engine::Vector3(500, 500, 500));
    if (car) {
        if (engine::Rigidbody* body = car->rigid()) body->setDrag(1.6f);
        car->gasInput = 0.0f;
        car->steerInput = 0.0f;
        car->handbrakeInput = 0.0f;
        car->gameStarted = false;
        car->cinematicControl = true;
    }
    {
        engine::Ref<engine::Camera> camRef = finalCam;
        Invoke(
            [camRef] {
                if (engine::Camera* cam = camRef.get()) cam->cullingMask = 0;
            },
            2.0);
    }

    // 4. The introduction's own end.
    if (Stored::GetInt(PrefKeys::kFirstOpen) == 0) {
        // The first drive ends here, without a result table, stored progress or a finished event.
        setActive(tutorialCompletePanel, true);
        return;
    }

    // 5. Result table.
    const int rank = playerRank;
    const size_t playerRow = static_cast<size_t>(std::clamp(rank, 1, 6) - 1);
    auto cells = [&](size_t i, const std::string& time, const std::string& name, int shownRank) {
        setText(finalListTime[i], time);
        setText(finalListName[i], name);
        setText(finalListRank[i], std::to_string(shownRank));
    };
    auto paintRow = [&](size_t i, const engine::Color& col) {
        setCellBack(finalListTime[i], col);
        setCellBack(finalListName[i], col);
        setCellBack(finalListRank[i], col);
    };
    const auto& rival = racerfakeTime;
    const double player = playerCheckpointTime;
    if (drift) {
        for (size_t i = 0; i < 6; ++i) paintRow(i, defaultColor);
        for (size_t i = 0; i < 6; ++i) {
            if (i == playerRow) {
                cells(i, std::to_string(playerDriftScore), "YOU", static_cast<int>(i) + 1);
                listOfset = 1;
            } else {
                // listOfset is 0 above the player's row and 1 below it, so six rows map to five
                // rivals: with the player third, rows 0, 1, 3, 4 and 5 take rivals 0 to 4.
                const size_t j = i - static_cast<size_t>(listOfset);
                cells(i, std::to_string(static_cast<long long>(rival[j])), playerNameList[j],
                      static_cast<int>(i) + 1);
            }
        }
    } else {
        for (size_t i = 0; i < 6; ++i) {
            if (i == playerRow) {
                std::string time;
                if (rank == 1) {
                    time = minutes + ":" + seconds + ":" + splitSeconds;
                } else {
                    // Below first place the table shows gaps to the row above. Rivals at 150, 160,
                    // 170, 180 and 190 with the player at 165 read 02:30:000, +10:000, +05:000 for
                    // the player, then +05:000, +10:000 and +10:000.
                    const double gap = player - rival[static_cast<size_t>(rank - 2)];
                    time = RaceFormat::Gap(gap, gap > 60.0);
                }
                cells(i, time, "YOU", static_cast<int>(i) + 1);
                listOfset = 1;
                continue;
            }
            const size_t j = i - static_cast<size_t>(listOfset);
            std::string time;
            if (i == 0) {
                time = rival[0] > 60.0f ? RaceFormat::MinSecMs(rival[0]) : RaceFormat::SecMs(rival[0]);
            } else if (i == playerRow + 1) {
                time = RaceFormat::Gap(rival[j] - player, false);
            } else {
                time = RaceFormat::Gap(static_cast<double>(rival[j]) - rival[j - 1], false);
            }
            cells(i, time, playerNameList[j], static_cast<int>(i) + 1);
        }
    }

    if (rank <= 3) {
        paintRow(playerRow, youColor);
        missionCheck(true);
        if (drift) {
            setImage(finalHeaderImage, completePanelColor);
            setText(finalHeaderText, "MISSION COMPLETE");
            setText(playButton, "Next");
        }
    } else {
        paintRow(playerRow, failColor);
        setImage(finalHeaderImage, failPanelColor);
        setImage(finalBackgroundImage, finalBackgroundFail);
        setText(finalHeaderText, "MISSION FAILED");
        // nextLevel now turns into a retry, matching the new label of the play button, so the
        // separate retry button is hidden.
        missionComplete = false;
        setText(playButton, "Retry");
        setActive(retryButton, false);
        // Replaces the 0 written into the player's row by the table loop, so it has to come after
        // that loop.
        if (drift && timeOut) setText(finalListTime[playerRow], "TIME'S UP!");
    }

    // 6. The result is out: the end-of-race skin offer reacts to it.
    announceResult();
}

// Called at the very end of finishLevel, once the rank and missionComplete are final, so listeners
// get the settled result.
void RallyProgress::announceResult() {
    RaceResult result;
    result.won = missionComplete;
    result.rank = playerRank;
    result.drift = DriftRaceController::isDriftMode;
    result.timeOut = result.drift && raceTime < 0.0f;
    result.tournament = tournamentRun();
    RaceEvents::Finished().Invoke(result);
}

// ---- progression and buttons ------------------------------------------------------------------

void RallyProgress::missionCheck(bool complete) {
    if (!complete) return;
    const int before = Stored::GetInt(PrefKeys::kSelectedLevel);
    setText(nextLevelText, LevelProgress::nextLevelLabel(before));
    setText(nextLevelText2, "LEVEL");
    LevelProgress::missionCompleted();
}

void RallyProgress::keepCarForNextScene() {
    RaceEvents::LeavingForLevel().Invoke();
}

void RallyProgress::nextLevel(int sceneIndex) {
    if (!missionComplete) {
        retrytScene(sceneIndex);
        return;
    }
    const int n = Stored::GetInt(PrefKeys::kSelectedLevel);
    // The scene name is kept in a field because the tutorial branch below returns without loading;
    // tutorialOkButton loads it later.
    selectedSceneName = LevelProgress::sceneAfterRace(n);
    selectedLevelNo = n + 1;
    if (LevelProgress::driftTutorialBefore(n)) {
        setActive(driftTutorialPnl, true);
        engine::Time::setTimeScale(0.0f);
        return;
    }
    keepCarForNextScene();
    engine::Time::setTimeScale(1.0f);
    // An index of 2 stands for the chosen level's scene, loaded by name; other values are used as
    // build indexes.
    if (sceneIndex == 2) {
        engine::SceneManager::LoadScene(selectedSceneName);
        return;
    }
    if (TournamentLink* link = TournamentLink::current()) link->leavingRunByIndex();
    engine::SceneManager::LoadScene(sceneIndex);
}

void RallyProgress::retrytScene(int sceneIndex) {
    keepCarForNextScene();
    // Full volume comes back just while the stored sound setting is 0; other values leave the
    // listener's volume as it is.
    if (Stored::GetInt(PrefKeys::kSoundsSettings) == 0) engine::AudioListener::setVolume(1.0f);
    engine::Time::setTimeScale(1.0f);
    if (sceneIndex == 2) {
        engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
        return;
    }
    if (TournamentLink* link = TournamentLink::current()) link->leavingRunByIndex();
    engine::SceneManager::LoadScene(sceneIndex);
}

void RallyProgress::Garage_Btn() {
    if (TournamentLink* link = TournamentLink::current()) link->leavingRunByIndex();
    engine::Time::setTimeScale(1.0f);  // the finish's slow motion ends with the race, as for next and retry
    engine::SceneManager::LoadScene(LevelProgress::kGarageBuildIndex);
}

void RallyProgress::tutorialOkButton() {
    keepCarForNextScene();
    engine::Time::setTimeScale(1.0f);
    engine::SceneManager::LoadScene(selectedSceneName);
}

// Once kFirstOpen is 1, finishLevel goes on to the full result table and LevelManager::Awake no
// longer switches on tutorialFinish.
void RallyProgress::mainTutorialOkButton() {
    // The introduction's test drive is over: progress starts from the first level.
    PlayerPrefs::SetInt(PrefKeys::kFirstOpen, 1);
    PlayerPrefs::SetInt(PrefKeys::kLastLevel, 0);
    engine::Time::setTimeScale(1.0f);
    engine::SceneManager::LoadScene(LevelProgress::kGarageBuildIndex);
}

void RallyProgress::SkipLvlReward() {
    // The skip returns to the garage by build index, as the other result-screen buttons do.
    if (TournamentLink* link = TournamentLink::current()) link->leavingRunByIndex();
    LevelProgress::skipLevelReward();
}

}  // namespace game
