#include "game/common/StoredValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/PlayerPrefs.h"

namespace game::Stored {

namespace {

constexpr long long kMin = std::numeric_limits<int>::min();
constexpr long long kMax = std::numeric_limits<int>::max();

int clampToInt(long long v) {
    return static_cast<int>(v < kMin ? kMin : (v > kMax ? kMax : v));
}

/// A whole number written as text, with optional surrounding spaces and sign.
bool parseWhole(const std::string& text, long long& out) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    const size_t e = text.find_last_not_of(" \t\r\n") + 1;
    if (text[b] == '+') ++b;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    auto [p, ec] = std::from_chars(first, last, out);
    if (ec == std::errc::result_out_of_range) {
        out = (first < last && *first == '-') ? std::numeric_limits<long long>::min()
                                              : std::numeric_limits<long long>::max();
        return true;
    }
    return ec == std::errc() && p == last;
}

}  // namespace

int GetInt(const std::string& key, int defaultValue) {
    if (!engine::PlayerPrefs::HasKey(key)) return defaultValue;
    // An integer reads the same whatever the default; any other type gives the default back.
    const int asInt = engine::PlayerPrefs::GetInt(key, 0);
    if (asInt == engine::PlayerPrefs::GetInt(key, 1)) return asInt;
    const float asFloat = engine::PlayerPrefs::GetFloat(key, std::nanf(""));
    if (!std::isnan(asFloat))
        return clampToInt(static_cast<long long>(std::trunc(static_cast<double>(asFloat))));
    long long v = 0;
    if (parseWhole(engine::PlayerPrefs::GetString(key), v)) return clampToInt(v);
    return defaultValue;
}

int SaturatingAdd(int value, long long delta) {
    // Any delta beyond the width of int's range saturates anyway; clamping it first keeps the
    // 64-bit sum from overflowing.
    constexpr long long kSpan = kMax - kMin;
    if (delta > kSpan) delta = kSpan;
    if (delta < -kSpan) delta = -kSpan;
    return clampToInt(static_cast<long long>(value) + delta);
}

int AddInt(const std::string& key, long long delta) {
    const int v = SaturatingAdd(GetInt(key), delta);
    engine::PlayerPrefs::SetInt(key, v);
    return v;
}

}  // namespace game::Stored
