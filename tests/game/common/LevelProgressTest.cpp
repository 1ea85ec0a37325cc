// Advancing the selected level from stored values at and past the ends of the level list.
#include <gtest/gtest.h>

#include <limits>

#include "game/common/LevelProgress.h"
#include "game/common/PrefKeys.h"
#include "platform/core/PlayerPrefs.h"

using engine::PlayerPrefs;
namespace LP = game::LevelProgress;

TEST(LevelProgress, AdvancingFromAnyStoredSelectionGivesAPlayableNextMap) {
    struct Case {
        int stored;
        int expectedAfter;
        const char* nextMap;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    const Case cases[] = {
        {0, 1, "Sezon_1_RallyMap"},       {6, 7, "Sezon_1_DriftMap"},
        {30, 31, "Sezon_4_DriftMap"},     {31, 32, "Sezon_1_RallyMap"},  // past the last level: level 1 again
        {kMax, kMax, "Sezon_1_RallyMap"},                                // a stored maximum does not overflow
    };
    for (const Case& c : cases) {
        PlayerPrefs::UseMemory();
        PlayerPrefs::SetInt(game::PrefKeys::kSelectedLevel, c.stored);
        EXPECT_EQ(LP::advanceSelectedLevel(), c.expectedAfter) << c.stored;
        EXPECT_EQ(PlayerPrefs::GetInt(game::PrefKeys::kSelectedLevel, -1), c.expectedAfter) << c.stored;
        EXPECT_EQ(LP::sceneAfterRace(c.expectedAfter), c.nextMap) << c.stored;
    }
}
