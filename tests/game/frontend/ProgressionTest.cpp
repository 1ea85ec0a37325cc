// Level numbering, the progression after a won race, the level skip and the next-level mapping.

#include "FrontendFixture.h"

namespace fronttest {

using namespace game;

// Each season has eight ids, of which the last is the drift map: 24 gives season 23 / 8 + 1 = 3
// and is divisible by 8. Ids outside 1 to 32 give an empty name rather than a neighbouring map.
TEST_F(FrontendTest, MapSceneOfEveryLevelId) {
    struct Case {
        int id;
        const char* scene;
    };
    const Case cases[] = {{1, "Sezon_1_RallyMap"},
                          {7, "Sezon_1_RallyMap"},
                          {8, "Sezon_1_DriftMap"},
                          {9, "Sezon_2_RallyMap"},
                          {15, "Sezon_2_RallyMap"},
                          {16, "Sezon_2_DriftMap"},
                          {17, "Sezon_3_RallyMap"},
                          {24, "Sezon_3_DriftMap"},
                          {25, "Sezon_4_RallyMap"},
                          {31, "Sezon_4_RallyMap"},
                          {32, "Sezon_4_DriftMap"},
                          {0, ""},
                          {33, ""},
                          {-4, ""}};
    for (const auto& c : cases) EXPECT_EQ(LevelProgress::mapSceneForId(c.id), c.scene) << "id " << c.id;
}

// Winning level n, counted from 0, selects n + 1 and raises the key of the season whose band holds
// that new value, provided it is higher than the stored one. Winning 7 selects 8, which belongs to
// season 2, so season 1 stays at 7.
TEST_F(FrontendTest, WonRaceAdvancesAndRaisesOnlyTheSeasonOfTheNewLevel) {
    struct Case {
        int before;           // "selectedLevel" of the won race
        int seasonBefore[4];  // stored season keys before
        int seasonAfter[4];
        const char* label;  // next-level label
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}, {1, 0, 0, 0}, "2"},  // level 1 won: Season1Level = 1
        {5, {3, 0, 0, 0}, {6, 0, 0, 0}, "7"},
        {4, {6, 0, 0, 0}, {6, 0, 0, 0}, "6"},  // replaying an earlier level never lowers a key
        {7, {7, 0, 0, 0}, {7, 8, 0, 0}, "9"},  // the first drift level opens season 2
        {15, {7, 15, 0, 0}, {7, 15, 16, 0}, "17"},
        {23, {7, 15, 23, 0}, {7, 15, 23, 24}, "25"},
        {30, {7, 15, 23, 30}, {7, 15, 23, 31}, "32"},
        {31, {7, 15, 23, 31}, {7, 15, 23, 31}, "1"},  // the last level: no key changes
    };
    for (const auto& c : cases) {
        PlayerPrefs::UseMemory();
        set(PrefKeys::kSelectedLevel, c.before);
        for (int s = 0; s < 4; ++s)
            if (c.seasonBefore[s]) set(PrefKeys::seasonLevel(s + 1), c.seasonBefore[s]);
        // The label comes from the level just won, two above it because it names the next level
        // and counts from 1: 5 gives "7". After 31 it starts again at "1".
        EXPECT_EQ(LevelProgress::nextLevelLabel(c.before), c.label);
        LevelProgress::missionCompleted();
        // The selected level moves on even after the last one, from 31 to 32. That value lies in
        // no season's band, so the keys stay as they are.
        EXPECT_EQ(get(PrefKeys::kSelectedLevel), c.before + 1);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(get(PrefKeys::seasonLevel(s + 1)), c.seasonAfter[s])
                << "won " << c.before << " season " << s + 1;
    }
}

TEST_F(FrontendTest, LevelSkipRaisesTheSeasonKeyAndReturnsToTheGarage) {
    set(PrefKeys::kSelectedLevel, 30);
    set(PrefKeys::kSeason4Level, 30);
    // The clock is stopped beforehand to show that the skip starts it again; a garage loaded at
    // time scale 0 would stand still.
    engine::Time::setTimeScale(0.0f);
    LevelProgress::skipLevelReward();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(get(PrefKeys::kSelectedLevel), 31);
    EXPECT_EQ(get(PrefKeys::kSeason4Level), 31);
    EXPECT_EQ(sceneAfterFrame(), "garage");
}

TEST_F(FrontendTest, NextLevelMappingAfterARace) {
    // n is the new "selectedLevel" after the win.
    for (int n = 0; n <= 32; ++n) {
        // Past the last level the sequence wraps: 32 leads to id 1, the first rally map, whereas
        // 31 still leads to id 32.
        const int id = n >= 32 ? 1 : n + 1;
        const bool drift = id % 8 == 0;
        const std::string expected =
            "Sezon_" + std::to_string((id - 1) / 8 + 1) + (drift ? "_DriftMap" : "_RallyMap");
        EXPECT_EQ(LevelProgress::sceneAfterRace(n), expected) << "n " << n;
        // The tutorial belongs before the drift maps. These are ids 8, 16, 24 and 32, so the
        // levels counted from 0 are one lower.
        EXPECT_EQ(LevelProgress::driftTutorialBefore(n), n == 7 || n == 15 || n == 23 || n == 31)
            << "n " << n;
    }
}

TEST_F(FrontendTest, SeasonBands) {
    struct Case {
        int season, value;
        bool in;
    };
    // The bands join without overlapping: 1 to 7, 8 to 15, 16 to 23 and 24 to 31. Season 1 starts
    // at 1, not 0, because a missing key reads as 0 and must not count as progress.
    const Case cases[] = {{1, 0, false},  {1, 1, true},  {1, 7, true},  {1, 8, false},
                          {2, 7, false},  {2, 8, true},  {2, 15, true}, {3, 16, true},
                          {3, 24, false}, {4, 24, true}, {4, 31, true}, {4, 32, false}};
    for (const auto& c : cases)
        EXPECT_EQ(LevelProgress::inSeasonBand(c.season, c.value), c.in) << c.season << "/" << c.value;
}

// These strings are the names under which values are stored. A changed spelling would make
// existing saves read as empty, so they are compared letter by letter. A season outside the four
// gives an empty name.
TEST_F(FrontendTest, KeyFamilies) {
    EXPECT_EQ(PrefKeys::carSkin(3, 0), "car3skin0");
    EXPECT_EQ(PrefKeys::carSkinPrice(3, 0), "car3skin0price");
    EXPECT_EQ(PrefKeys::carSkin(17, 12), "car17skin12");
    EXPECT_EQ(PrefKeys::seasonLevel(4), "Season4Level");
    EXPECT_EQ(PrefKeys::seasonLevel(5), "");
    EXPECT_EQ(PrefKeys::targetTime("0"), "targetTime0");
    EXPECT_EQ(PrefKeys::rewardTimerClass("12"), "RewardTimerClass12");
    EXPECT_EQ(PrefKeys::notificationSet("3"), "notification set3");
}

}  // namespace fronttest
