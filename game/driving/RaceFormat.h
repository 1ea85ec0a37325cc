#pragma once
// Number formats of the race displays.
//
// - RoundedText: the nearest whole number (halves to the even neighbour) in plain decimal,
//   as the speed and drift displays show it.
// - Digits(v, n): v rounded to the nearest whole number (halves away from zero), written with
//   at least n digits ("00", "000").
// - The clock and gap texts of the race board are built from three parts of a time t taken
//   in whole milliseconds (t × 1000 rounded): minutes as "00", seconds of the minute as "00",
//   milliseconds of the second as "000". Parts are never rounded up on their own, so the
//   clock never reads "00:60." or "1000".

#include <string>

namespace game::RaceFormat {

std::string RoundedText(float v);
std::string Digits(double v, int minDigits);

std::string MinutesPart(double t);       // whole minutes as "00"
std::string SecondsPart(double t);       // seconds of the minute as "00"
std::string MillisecondsPart(double t);  // (t × 1000) mod 1000 as "000"

/// "mm:ss:mmm" (an absolute time, or the clock on the board).
std::string MinSecMs(double t);
/// "ss:mmm".
std::string SecMs(double t);
/// "+" followed by "ss:mmm", or by "mm:ss:mmm" when withMinutes.
std::string Gap(double gap, bool withMinutes);

}  // namespace game::RaceFormat
