#include "game/driving/RaceFormat.h"

#include <cmath>
#include <cstdio>

namespace game::RaceFormat {

std::string RoundedText(float v) {
    const double r = std::nearbyint(static_cast<double>(v));  // default mode: halves to even
    return std::to_string(static_cast<long long>(r));
}

std::string Digits(double v, int minDigits) {
    const long long r = static_cast<long long>(std::round(v));
    const bool negative = r < 0;
    std::string digits = std::to_string(negative ? -r : r);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

// The clock is split from whole milliseconds, so its parts never show "60" seconds or "1000"
// milliseconds and always add up to the time shown.
static long long WholeMilliseconds(double t) {
    return std::llround(t * 1000.0);
}
std::string MinutesPart(double t) {
    return Digits(static_cast<double>(WholeMilliseconds(t) / 60000), 2);
}
std::string SecondsPart(double t) {
    return Digits(static_cast<double>((WholeMilliseconds(t) / 1000) % 60), 2);
}
std::string MillisecondsPart(double t) {
    return Digits(static_cast<double>(WholeMilliseconds(t) % 1000), 3);
}

std::string MinSecMs(double t) {
    return MinutesPart(t) + ":" + SecondsPart(t) + ":" + MillisecondsPart(t);
}
std::string SecMs(double t) {
    return SecondsPart(t) + ":" + MillisecondsPart(t);
}
std::string Gap(double gap, bool withMinutes) {
    return "+" + (withMinutes ? MinSecMs(gap) : SecMs(gap));
}

}  // namespace game::RaceFormat
