// The garage's level list: the one-time migration, unlocking from the season keys, the play
// frame's selection rules and the starting of levels.

#include "FrontendFixture.h"

#include "game/frontend/LevelSelector.h"
#include "game/frontend/LoadTheLevel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace fronttest {

using namespace game;
using engine::GameObject;

struct Strip {
    levelButton* frame = nullptr;
    // The list starts at index 0 and the ids at 1, so buttons[0] is level 1 and buttons[31] is
    // level 32.
    std::vector<levelButton*> buttons;  // ids 1..32
    LevelSelector* selector = nullptr;
    engine::RectTransform* panel = nullptr;
};

/// The strip as the garage builds it: selector, frame, then the 32 list buttons.
Strip buildStrip() {
    Strip s;
    // The scope lasts until the function returns. It therefore covers both the AddComponent calls
    // and the assignments after them, such as isPlayButton and lvlId, which the buttons' start-up
    // work depends on.
    engine::BuildScope scope;
    s.selector = GameObject::Create("LevelSelector")->AddComponent<LevelSelector>();
    GameObject* panelObj = GameObject::Create("LevelsPanel");
    s.panel = panelObj->AddComponent<engine::RectTransform>();
    GameObject* frameObj = GameObject::Create("Frame");
    s.frame = frameObj->AddComponent<levelButton>();
    // The frame is of the same class as the list buttons; this flag is what sets it apart and lets
    // it take selections.
    s.frame->isPlayButton = true;
    s.frame->levelsPanel = s.panel;
    s.frame->selectedLevelTxt =
        GameObject::Create("Number", frameObj->transform())->AddComponent<engine::Text>();
    s.frame->driftTutorialPanel = GameObject::Create("DriftTutorial");
    s.frame->driftTutorialPanel->SetActive(false);
    for (int id = 1; id <= 32; ++id) {
        GameObject* b = GameObject::Create("Level" + std::to_string(id), panelObj->transform());
        b->AddComponent<engine::RectTransform>();
        b->AddComponent<engine::Image>();
        GameObject::Create("Text", b->transform())->AddComponent<engine::Text>();
        // The button comes after its Image and its child Text, so both are there to be found from
        // the moment the component is added.
        auto* lb = b->AddComponent<levelButton>();
        lb->lvlId = id;
        s.buttons.push_back(lb);
        // The frame gets the same buttons in the same id order, which is how it can tell the
        // button that the strip has moved under it.
        s.frame->stripButtons.push_back(lb);
    }
    return s;
}

// The old single value is split over the four seasons. A season whose first value has been reached
// gets the old value, cut off at that season's last one: 16 becomes 7, 15, 16 and nothing for
// season 4.
TEST_F(FrontendTest, OneTimeMigrationFromTheOldProgressValue) {
    struct Case {
        int lastLevel;
        int s1, s2, s3, s4;
    };  // -1: "lastLevel" absent
    const Case cases[] = {{-1, 0, 0, 0, 0},    {0, 0, 0, 0, 0},    {5, 5, 0, 0, 0},    {7, 7, 0, 0, 0},
                          {8, 7, 8, 0, 0},     {15, 7, 15, 0, 0},  {16, 7, 15, 16, 0}, {23, 7, 15, 23, 0},
                          {24, 7, 15, 23, 24}, {30, 7, 15, 23, 30}};
    for (const auto& c : cases) {
        PlayerPrefs::UseMemory();
        // The row with -1 leaves the key out altogether and must give the same result as a stored
        // 0.
        if (c.lastLevel >= 0) set(PrefKeys::kLastLevel, c.lastLevel);
        levelButton::migrateOnce();
        EXPECT_EQ(get(PrefKeys::kOneTimeOnly), 1);
        EXPECT_EQ(get(PrefKeys::kSeason1Level), c.s1) << "lastLevel " << c.lastLevel;
        EXPECT_EQ(get(PrefKeys::kSeason2Level), c.s2) << "lastLevel " << c.lastLevel;
        EXPECT_EQ(get(PrefKeys::kSeason3Level), c.s3) << "lastLevel " << c.lastLevel;
        EXPECT_EQ(get(PrefKeys::kSeason4Level), c.s4) << "lastLevel " << c.lastLevel;
        // Reading a missing key gives 0 as well, so presence is checked separately: an old value
        // of 7 must leave season 2 without a key, while 8 creates it.
        EXPECT_EQ(PlayerPrefs::HasKey(PrefKeys::kSeason2Level), c.s2 != 0 || (c.lastLevel >= 8));
    }
    // It runs once: later progress is not overwritten by a later build of the list.
    PlayerPrefs::UseMemory();
    set(PrefKeys::kLastLevel, 0);
    levelButton::migrateOnce();
    set(PrefKeys::kSeason1Level, 4);
    levelButton::migrateOnce();
    EXPECT_EQ(get(PrefKeys::kSeason1Level), 4);
}

// A season value v inside its band unlocks the ids up to v + 1, because stored levels count from 0
// and the next level opens with the win. Values 7 and 8 for seasons 1 and 2 thus unlock ids 1 to
// 9. A value outside its band counts for nothing, so 7 and 3 stop at id 8.
TEST_F(FrontendTest, UnlockingFollowsTheSeasonKeysInTheirBands) {
    struct Case {
        int s1, s2, s3, s4;
        int lastUnlocked;           // LastUnlockedLvl after the build
        std::vector<int> unlocked;  // ids that take the unlocked colour
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, 0, {}},      // fresh install: nothing unlocked
        {1, 0, 0, 0, 1, {1, 2}},  // level 1 won
        {7, 8, 0, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {7, 15, 16, 0, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {7, 3, 0, 0, 7, {1, 2, 3, 4, 5, 6, 7, 8}},  // season 2 value outside its band: untouched
        {9, 0, 0, 0, 0, {}},                        // season 1 outside its band
        {7, 15, 23, 31, 31, {}},                    // everything (checked below)
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        // The previous case's strip goes with its engine; otherwise its buttons and selector would
        // still be around when the next strip is built.
        freshEngine();
        PlayerPrefs::UseMemory();
        set(PrefKeys::kOneTimeOnly, 1);
        // Zeros are not written, so a 0 in the table stands for a missing key.
        if (c.s1) set(PrefKeys::kSeason1Level, c.s1);
        if (c.s2) set(PrefKeys::kSeason2Level, c.s2);
        if (c.s3) set(PrefKeys::kSeason3Level, c.s3);
        if (c.s4) set(PrefKeys::kSeason4Level, c.s4);
        // This value is static and survives a new engine. Without the reset, the highest level of
        // one case would carry over into the next.
        levelButton::LastUnlockedLvl = 0;
        Strip s = buildStrip();
        EXPECT_EQ(levelButton::LastUnlockedLvl, c.lastUnlocked) << "case " << k;
        std::vector<int> expected = c.unlocked;
        // The final row leaves its list empty and is filled with ids 1 to 32 here. The check goes
        // by position, so a new case has to be put before that row.
        if (k == cases.size() - 1)
            for (int id = 1; id <= 32; ++id) expected.push_back(id);
        for (levelButton* b : s.buttons) {
            const bool shouldUnlock = std::find(expected.begin(), expected.end(), b->lvlId) != expected.end();
            const bool coloured = b->GetComponent<engine::Image>()->color() == b->lastLevelColor;
            EXPECT_EQ(coloured, shouldUnlock) << "case " << k << " id " << b->lvlId;
            // The button keeps its level counted from 0, one below its id: id 9 holds 8.
            if (shouldUnlock) {
                EXPECT_EQ(b->lastLevel, b->lvlId - 1);
            }
            // Locked buttons of a season whose key is in its band are listed as locked.
            const int season = (b->lvlId - 1) / 8 + 1;
            // Eight ids make a season: id 8 gives 7 / 8 + 1 = 1 and id 9 gives 8 / 8 + 1 = 2.
            const int key = get(PrefKeys::seasonLevel(season));
            const bool listed = s.selector->contains(b->lvlId);
            // With season 1 at 1, ids 3 to 8 are listed as locked. Ids 9 to 32 are locked too but
            // not listed, because the missing keys of their seasons read as 0, outside every band.
            EXPECT_EQ(listed, LevelProgress::inSeasonBand(season, key) && !shouldUnlock)
                << "case " << k << " id " << b->lvlId;
        }
    }
}

TEST_F(FrontendTest, FrameSettlesOnTheLevelAfterTheHighestUnlocked) {
    struct Case {
        int s1;
        int id;
        float x;
    };
    // The strip moves left by 80 for each id after the first, so x is -80 * (id - 1): id 6 gives
    // -400. The height stays at 80.
    const Case cases[] = {{0, 1, 0.0f}, {1, 2, -80.0f}, {5, 6, -400.0f}};
    for (const auto& c : cases) {
        freshEngine();
        PlayerPrefs::UseMemory();
        set(PrefKeys::kOneTimeOnly, 1);
        if (c.s1) set(PrefKeys::kSeason1Level, c.s1);
        levelButton::LastUnlockedLvl = 0;
        Strip s = buildStrip();
        // The two checks, at 0.4 s and 0.6 s, enclose the moment of settling. Until then the frame
        // stands on id 1, so for a fresh install the id is the same before and after.
        eng->stepSeconds(0.4, 0.02);
        EXPECT_EQ(s.frame->lvlId, 1);  // not yet settled
        eng->stepSeconds(0.2, 0.02);
        EXPECT_EQ(s.frame->lvlId, c.id);
        EXPECT_EQ(s.frame->lastLevel, c.s1);
        EXPECT_EQ(s.panel->anchoredPosition(), engine::Vector2(c.x, 80.0f));
        EXPECT_EQ(s.frame->selectedLevelTxt->text(), std::to_string(c.id));
    }
}

TEST_F(FrontendTest, SelectionRulesOfThePlayFrame) {
    set(PrefKeys::kOneTimeOnly, 1);
    set(PrefKeys::kSeason1Level, 3);  // levels 1..4 unlocked (0-based 0..3): ids up to 4 selectable
    Strip s = buildStrip();
    // The frame has to settle first, as it does so on its own and would override a selection made
    // earlier. The wait after it lets closeTrigger run out, which would otherwise block the
    // arrows.
    eng->stepSeconds(0.8, 0.02);
    ASSERT_EQ(s.frame->lvlId, 4);
    eng->stepSeconds(0.3, 0.02);  // closeTrigger cleared

    set(PrefKeys::kIsFreeRide, 1);
    s.frame->levelSelect(5);  // beyond the highest unlocked + 1: refused
    EXPECT_EQ(s.frame->lvlId, 4);
    EXPECT_EQ(get(PrefKeys::kIsFreeRide), 0);  // cleared even when refused
    s.buttons[0]->levelSelect(1);              // a list button is not the frame: refused
    EXPECT_EQ(s.frame->lvlId, 4);

    s.frame->levelSelect(2);
    EXPECT_EQ(s.frame->lvlId, 2);
    EXPECT_TRUE(s.frame->closeTrigger);
    s.frame->rightArrow();  // blocked while closeTrigger is set
    EXPECT_EQ(s.frame->lvlId, 2);
    // A quarter of a second is enough for closeTrigger to clear by itself; nothing here resets it
    // by hand.
    eng->stepSeconds(0.25, 0.02);
    EXPECT_FALSE(s.frame->closeTrigger);

    // Two of the four calls move the frame from 2 to 4 and the rest have no effect. They work
    // without frames in between, so an arrow step does not block the next one as levelSelect does.
    s.frame->rightArrow();
    s.frame->rightArrow();
    s.frame->rightArrow();
    s.frame->rightArrow();  // stops at the highest unlocked + 1
    EXPECT_EQ(s.frame->lvlId, 4);
    EXPECT_EQ(s.frame->selectedLevelTxt->text(), "2");  // arrows leave the number as it was
    // Three steps lead from 4 to 1; the other three test the lower bound.
    for (int i = 0; i < 6; ++i) s.frame->leftArrow();
    EXPECT_EQ(s.frame->lvlId, 1);  // stops at the lower bound

    // Moving the strip under the frame: a selectable button is selected, a locked one hides the frame.
    s.panel->setAnchoredPosition({-80.0f * 2, 80.0f});
    // The id follows from the strip's position: 160 / 80 + 1 = 3. One frame is enough for the
    // frame to notice.
    eng->step(1, 0.02);
    EXPECT_EQ(s.frame->lvlId, 3);
    s.panel->setAnchoredPosition({-80.0f * 6, 80.0f});
    eng->step(1, 0.02);
    // An offset of 480 puts id 7 under the frame, which is locked with season 1 at 3. The earlier
    // selection is kept and just its number is hidden.
    EXPECT_EQ(s.frame->lvlId, 3);
    EXPECT_FALSE(s.frame->selectedLevelTxt->gameObject()->activeSelf());
}

TEST_F(FrontendTest, PlayLoadsTheSeasonMapOrShowsTheDriftTutorial) {
    struct Case {
        int id;
        const char* scene;
        bool tutorial;
    };
    const Case cases[] = {{1, "Sezon_1_RallyMap", false},  {9, "Sezon_2_RallyMap", false},
                          {31, "Sezon_4_RallyMap", false}, {8, "Sezon_1_DriftMap", true},
                          {32, "Sezon_4_DriftMap", true},  {33, "Test", false}};
    for (const auto& c : cases) {
        // The previous pass ended in a map scene. Going back to "Test" matters most for id 33,
        // which loads nothing and would otherwise be judged by the scene left over from id 32.
        eng->loadSceneNow("Test");
        PlayerPrefs::UseMemory();
        set(PrefKeys::kOneTimeOnly, 1);
        Strip s = buildStrip();
        // The id is set directly, past the selection rules, so that levels still locked in the
        // empty store can be started too.
        s.frame->lvlId = c.id;
        s.frame->play();
        // The stored level counts from 0 and is written before it is known whether a map exists:
        // id 33 stores 32 and stays in "Test".
        EXPECT_EQ(get(PrefKeys::kSelectedLevel), c.id - 1);
        if (c.tutorial) {
            EXPECT_TRUE(s.frame->driftTutorialPanel->activeSelf());
            // For a drift level, play() stops the clock and shows the panel without asking for a
            // load, which the extra frame proves. The load comes with timescaleReset(), which also
            // starts the clock again.
            EXPECT_EQ(engine::Time::timeScale(), 0.0f);
            EXPECT_EQ(sceneAfterFrame(), "Test");
            s.frame->timescaleReset();
            EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        }
        EXPECT_EQ(sceneAfterFrame(), c.scene) << "id " << c.id;
    }
}

TEST_F(FrontendTest, FreeRidePlayMarksTheRunAndTheTournamentLoaderSkipsTheTutorial) {
    Strip s = buildStrip();
    s.frame->freeRidePlay(3);
    EXPECT_EQ(get(PrefKeys::kIsFreeRide), 1);
    EXPECT_EQ(get(PrefKeys::kSelectedLevel), 2);
    EXPECT_EQ(sceneAfterFrame(), "Sezon_1_RallyMap");

    auto* loader = GameObject::Create("Loader")->AddComponent<LoadTheLevel>();
    ASSERT_EQ(LoadTheLevel::ins.get(), loader);
    // The frame's free ride above stored its mark. An empty store makes sure that a mark found
    // below could come from the loader alone.
    PlayerPrefs::UseMemory();
    engine::Time::setTimeScale(0.0f);
    // Id 24 is the drift level of season 3. Where the frame's play() would stop at the tutorial,
    // the loader sets the drift mode, restores the clock and goes straight to the map.
    loader->freeRidePlay(24);
    EXPECT_TRUE(DriftRaceController::isDriftMode);
    EXPECT_EQ(get(PrefKeys::kSelectedLevel), 23);
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::kIsFreeRide));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(sceneAfterFrame(), "Sezon_3_DriftMap");
}

}  // namespace fronttest
