#pragma once
// Registers every scene and resource of the game on an engine: the start-up scene (build
// index 0, "StartScene"), "garage" (1), the eight map scenes (2..9), the car models
// "c{N+1}v{M+1}" and the icons "carIcons/c{N+1}v{M+1}".

namespace engine {
class Engine;
}

/// Name of the start-up scene (build index 0).
inline constexpr const char* kStartSceneName = "StartScene";

void RegisterGameContent(engine::Engine& engine);

/// Name of the scene with this build index (null outside 0..9).
const char* GameSceneName(int buildIndex);
