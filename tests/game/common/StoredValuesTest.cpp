// Integer stored values: what a key holding another type reads as, and saturating additions.
#include <gtest/gtest.h>

#include <limits>

#include "game/common/StoredValues.h"
#include "platform/core/PlayerPrefs.h"

using engine::PlayerPrefs;

TEST(StoredValues, IntegerKeysConvertNumbersKeptAsTextOrFloat) {
    struct Case {
        const char* name;
        void (*store)();
        int expected;  // read with the default 7
    };
    // Text converts only when all of it is an integer, apart from spaces and a sign: "12 coins"
    // and "1.5" give the default. Values outside int are clamped, and floats are cut toward zero,
    // so -3.5 gives -3, not -4.
    const Case cases[] = {
        {"absent", [] {}, 7},
        {"integer", [] { PlayerPrefs::SetInt("k", 42); }, 42},
        {"integer 0", [] { PlayerPrefs::SetInt("k", 0); }, 0},
        {"integer 1", [] { PlayerPrefs::SetInt("k", 1); }, 1},
        {"text", [] { PlayerPrefs::SetString("k", "500"); }, 500},
        {"text with spaces and sign", [] { PlayerPrefs::SetString("k", "  -30 "); }, -30},
        {"text with plus", [] { PlayerPrefs::SetString("k", "+12"); }, 12},
        {"text beyond int", [] { PlayerPrefs::SetString("k", "99999999999999999999"); },
         std::numeric_limits<int>::max()},
        {"text below int", [] { PlayerPrefs::SetString("k", "-99999999999"); },
         std::numeric_limits<int>::min()},
        {"float", [] { PlayerPrefs::SetFloat("k", 12.75f); }, 12},
        {"negative float", [] { PlayerPrefs::SetFloat("k", -3.5f); }, -3},
        {"text that is no number", [] { PlayerPrefs::SetString("k", "lots"); }, 7},
        {"text with a number inside", [] { PlayerPrefs::SetString("k", "12 coins"); }, 7},
        {"text with a fraction", [] { PlayerPrefs::SetString("k", "1.5"); }, 7},
        {"empty text", [] { PlayerPrefs::SetString("k", ""); }, 7},
    };
    for (const Case& c : cases) {
        // The cases share the key "k", so each needs an empty store, or "absent"-like results
        // could come from an earlier value.
        PlayerPrefs::UseMemory();
        c.store();
        EXPECT_EQ(game::Stored::GetInt("k", 7), c.expected) << c.name;
    }
}

TEST(StoredValues, AdditionsSaturateAtTheLimitsOfInt) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int value;
        long long delta;
        int expected;
    };
    // 2147483600 + 100 is 2147483700, which is 53 above the largest int, so the result stays at
    // 2147483647. The long long extremes check that delta is not narrowed to int before the
    // addition.
    const Case cases[] = {
        {2147483600, 100, kMax},
        {kMax, 1, kMax},
        {kMin, -1, kMin},
        {-2147483600, -100, kMin},
        {100, -130, -30},
        {kMin, std::numeric_limits<long long>::max(), kMax},
        {kMax, std::numeric_limits<long long>::min(), kMin},
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::Stored::SaturatingAdd(c.value, c.delta), c.expected) << c.value << " + " << c.delta;

    PlayerPrefs::UseMemory();
    // Starts from text to show that AddInt converts before adding: "500" is read as 500, and 500 -
    // 30 is stored as 470.
    PlayerPrefs::SetString("MyCoins", "500");
    EXPECT_EQ(game::Stored::AddInt("MyCoins", -30), 470);
    EXPECT_EQ(PlayerPrefs::GetInt("MyCoins", -1), 470) << "written back as an integer";
}
