#pragma once
// Registers every scene and resource of the game on an engine: the start-up scene (build
// index 0, "StartScene"), "garage" (1), the eight map scenes (2..9), the car models
// "c{N+1}v{M+1}" and the icons "carIcons/c{N+1}v{M+1}".
//
// A scene whose builder throws is not entered: what it built so far is destroyed before any of
// it wakes, the reason is logged as an error, and the game returns to the garage, which shows
// the reason once ("NoticePanel"). A garage that cannot be built stays empty, with the error
// logged.

#include <functional>
#include <string>

namespace engine {
class Engine;
}

/// Name of the start-up scene (build index 0).
inline constexpr const char* kStartSceneName = "StartScene";

void RegisterGameContent(engine::Engine& engine);

/// Name of the scene with this build index (null outside 0..9).
const char* GameSceneName(int buildIndex);

/// The builder of scene `name` with the failure handling above (every scene of the game is
/// registered through it).
std::function<void()> GuardedSceneBuilder(std::string name, std::function<void()> build);

/// The reason the last scene could not be entered, for the garage to show; empty when none.
/// Taking it clears it.
std::string TakeSceneFailure();
