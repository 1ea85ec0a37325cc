#pragma once
// Game time of the running engine. Read through the static accessors (like a global clock);
// the values belong to Engine::current().

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;                  // game seconds since start (scaled)
    double unscaledTime = 0;          // real seconds since start, clamped per frame like deltaTime
    double realtimeSinceStartup = 0;  // real seconds since start, unclamped
    double fixedTime = 0;             // game seconds of completed fixed steps
    float deltaTime = 0;              // this frame's real time, clamped to maximumDeltaTime, times timeScale
    float unscaledDeltaTime = 0;      // this frame's real time, unclamped and unscaled
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

class Time {
public:
    /// Within FixedUpdate this is fixedDeltaTime, elsewhere the frame's scaled time.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float s);
    static double time();
    static double unscaledTime();
    static double fixedTime();
    static double realtimeSinceStartup();
    static float timeScale();
    static void setTimeScale(float s);
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float s);
    static int64_t frameCount();
};

}  // namespace engine
