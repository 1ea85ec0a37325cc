#pragma once
// The game's sounds made by code, registered by clip name with the sound backend's ClipSource:
// "engine_1".."engine_18" (a loop per car, pitched by the car's size), "skid" (tyre squeal),
// "impact", "click", "crowd" and "race_music". The co-driver's calls are speech clips made by
// scripts/make-codriver-clips and kept in assets/audio.

#include <cstdint>
#include <vector>

#include "platform/audio/ClipSource.h"

namespace game::content {

void RegisterSoundBank();

/// The engine loop of one car (exposed for tests): a whole number of firing cycles of a
/// four-cylinder engine at idle, so it loops without a click. `baseHz` is the firing rate.
engine::PcmClip engineLoop(float baseHz, uint32_t seed);

}  // namespace game::content
