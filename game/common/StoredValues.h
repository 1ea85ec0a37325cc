#pragma once
// Reading and changing the game's integer stored values.
//
// The game's integer keys are read through GetInt: an integer as stored; a value of the key kept
// as text that holds a whole number (" 500 ") or kept as a float is converted, not read as 0;
// any other value reads as the default, like an absent key. Amounts are added with a 64-bit
// check that saturates at the limits of int instead of wrapping round.

#include <string>

namespace game::Stored {

int GetInt(const std::string& key, int defaultValue = 0);

/// value + delta, held within the range of int.
int SaturatingAdd(int value, long long delta);

/// Adds `delta` to the integer key (converted as GetInt reads it), saturating; returns the new value.
int AddInt(const std::string& key, long long delta);

}  // namespace game::Stored
