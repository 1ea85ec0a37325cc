/*
 * Checks that the static Random generator repeats its sequence for a given seed and keeps its
 * draws within their bounds. Tests seed it with InitState before drawing, and the fixture resets
 * it afterwards because its state is shared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/core/Random.h"

using namespace engine;

namespace {

class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { Random::Reset(); }
};

// Mixes all three kinds of draw, 150 values in total, so a difference in any of them breaks the
// comparison. Integers below 1000 convert to float exactly.
std::vector<float> draws(std::uint32_t seed) {
    Random::InitState(seed);
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
        out.push_back(Random::Range(-5.0f, 5.0f));
        out.push_back(Random::value());
    }
    return out;
}

TEST_F(RandomTest, SameSeedSameSequence) {
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

TEST_F(RandomTest, IntegerRangeExcludesTheUpperBound) {
    Random::InitState(1);
    struct Case {
        int min, max;
        std::set<int> expected;  // every value that may come out, all of which must
    };
    const Case cases[] = {
        {0, 3, {0, 1, 2}}, {-2, 1, {-2, -1, 0}}, {5, 6, {5}}, {5, 5, {5}},  // empty range: min
        {3, 0, {1, 2, 3}},                                                  // reversed: (max, min]
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        // With at most three possible values, 2000 draws make it practically certain that each
        // appears.
        for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(c.min, c.max));
        EXPECT_EQ(seen, c.expected) << c.min << ".." << c.max;
    }
    for (int i = 0; i < 2000; ++i) {
        // The width of this range does not fit in an int, so it exercises the widest span.
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
    // A waypoint between 20 and count - 20: never the exclusive end.
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(20, 21);
        ASSERT_EQ(v, 20);
    }
}

TEST_F(RandomTest, FloatRangeStaysInsideBothBounds) {
    Random::InitState(3);
    struct Case {
        float min, max;
    };
    const Case cases[] = {{0.0f, 1.0f}, {-15.0f, 15.0f}, {2.5f, 2.5f}, {10.0f, -10.0f}, {1e-6f, 2e-6f}};
    for (const Case& c : cases) {
        const float lo = c.min < c.max ? c.min : c.max, hi = c.min < c.max ? c.max : c.min;
        // Each extreme starts at the opposite bound, so draws can only move it outwards.
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 5000; ++i) {
            const float v = Random::Range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // The draws spread over the whole range, not a corner of it.
        EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f) << c.min << ".." << c.max;
        // For -15 to 15 the margin is 0.3, so some draw must reach 14.7 or more.
        EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f) << c.min << ".." << c.max;
    }
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

}  // namespace
