#pragma once
// The race progress of the player's car rig: the race clock (up in rally levels and free ride,
// down from the level's drift time in drift levels), the checkpoint board against five
// simulated rivals, the end of the race with rank and result table, the mission outcome and
// the result-screen buttons. Single instance `Instance` (the last one created).

#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {
class Text;
class Image;
class Animator;
class Camera;
class Collider;
class GameObject;
}  // namespace engine

namespace game {

class DriftRaceController;

class RallyProgress : public engine::Component {
public:
    static engine::Ref<RallyProgress> Instance;

    // ---- clock --------------------------------------------------------------------------------
    float raceTime = 0.0f;
    engine::Ref<engine::Text> raceTimeText, raceSplitSecondsTimeText;
    std::string minutes = "00", seconds = "00", splitSeconds = "000";

    // ---- rivals -------------------------------------------------------------------------------
    float raceBestTime = 0.0f;
    std::array<float, 5> racerfakeTime{0, 0, 0, 0, 0};
    float playerCheckpointTime = 0.0f;
    int playerRank = 1;
    int playerDriftScore = 0;
    std::string minutesForRival = "00", secondsForRival = "00", splitSecondsForRival = "000";
    int checkpointCount = 0, checkpointShowCount = 0;
    int currentCheckpoint = 0;
    int checkpointX = 1;

    // ---- checkpoint board and result table ------------------------------------------------------
    std::array<engine::Ref<engine::Text>, 3> panelPlayerName, panelPlayerRank, panelPlayerTime;
    std::array<engine::Ref<engine::Text>, 6> finalListName, finalListRank, finalListTime;
    std::array<std::string, 5> playerNameList;
    std::vector<std::string> nameListMain;  // setting: pool of rival names
    engine::Color youColor, failColor, failPanelColor, completePanelColor, defaultColor, rivalNameBack,
        finalBackgroundFail;
    /// The yellow of ranks 3 and 4 on the checkpoint board.
    static constexpr engine::Color kBoardYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    engine::Ref<engine::GameObject> timeBoardPanel;
    // Result panel parts that take the outcome's colours and header text.
    engine::Ref<engine::Image> finalHeaderImage;
    engine::Ref<engine::Text> finalHeaderText;
    engine::Ref<engine::Image> finalBackgroundImage;

    // ---- end of race ----------------------------------------------------------------------------
    engine::Ref<engine::Camera> finalCam;
    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::Animator> canvasAnim;
    bool finish = false;
    engine::Ref<engine::Text> playButton;
    engine::Ref<engine::GameObject> retryButton;
    engine::Ref<engine::Text> rankText, rankText2;
    engine::Ref<engine::GameObject> carSoundOff, carSoundOffOther;
    bool missionComplete = true;
    engine::Ref<engine::GameObject> backMusicInGame;
    engine::Ref<engine::Text> nextLevelText, nextLevelText2;
    engine::Ref<engine::GameObject> driftTutorialPnl;
    engine::Ref<engine::GameObject> lastTenSec;
    engine::Ref<engine::GameObject> tutorialCompletePanel;
    int listOfset = 0;
    bool submittedScore = false;
    int selectedLevelNo = 0;
    std::string selectedSceneName;
    float tourneyScore = 0.0f;

    /// The race controller on the same rig (found at Awake when not set).
    engine::Ref<DriftRaceController> raceController;
    /// Set by the start countdown when the race begins (the car's game-started flag).
    bool raceStarted() const;

    // ---- operations ---------------------------------------------------------------------------
    /// Called by the route at each waypoint (not in free ride) and once at the finish line.
    void checkPointControl();
    /// The end of the race: rank, result table, outcome.
    void finishLevel();
    /// Progression after a won race (nothing when `complete` is false).
    void missionCheck(bool complete);
    void nextLevel(int sceneIndex);
    void retrytScene(int sceneIndex);
    void Garage_Btn();
    void tutorialOkButton();
    void mainTutorialOkButton();
    void SkipLvlReward();
    void Retry_Btn() {}

    /// "{0}:{1}" of minutes and seconds followed by "." and the milliseconds, as the clock shows.
    static std::string clockMinutesSeconds(float t);
    static std::string clockMilliseconds(float t);

    // ---- engine callbacks ------------------------------------------------------------------------
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void showClock();
    void checkpointBoard(int c);
    void driftEnd();
    bool tournamentRun() const;
    void keepCarForNextScene();
    void announceResult();
    engine::Routine interstitialWait();
    bool finishCounted_ = false;  // the finish line's checkpoint has been counted
};

}  // namespace game
