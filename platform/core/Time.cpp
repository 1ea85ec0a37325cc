/*
 * Answers time queries from the running engine's TimeState, or from a static fallback when no
 * engine runs, looking the engine up anew on every access. During a fixed step deltaTime and time
 * switch to the fixed values; the unscaled and realtime readings do not.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

namespace engine {

namespace {
TimeState& ts() {
    static TimeState detached;  // read when no engine runs
    Engine* e = Engine::current();
    return e ? e->time() : detached;
}
}  // namespace

float Time::deltaTime() {
    return ts().inFixedStep ? ts().fixedDeltaTime : ts().deltaTime;
}
float Time::unscaledDeltaTime() {
    return ts().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return ts().fixedDeltaTime;
}
void Time::setFixedDeltaTime(float s) {
    // Zero, negative and NaN steps keep the former value.
    ts().fixedDeltaTime = s > 0 ? s : ts().fixedDeltaTime;
}
double Time::time() {
    return ts().inFixedStep ? ts().fixedTime : ts().time;
}
double Time::unscaledTime() {
    return ts().unscaledTime;
}
double Time::fixedTime() {
    return ts().fixedTime;
}
double Time::realtimeSinceStartup() {
    return ts().realtimeSinceStartup;
}
float Time::timeScale() {
    return ts().timeScale;
}
void Time::setTimeScale(float s) {
    // A scale of -0.5 is stored as 0.
    ts().timeScale = s < 0 ? 0 : s;
}
float Time::maximumDeltaTime() {
    return ts().maximumDeltaTime;
}
void Time::setMaximumDeltaTime(float s) {
    ts().maximumDeltaTime = s > 0 ? s : ts().maximumDeltaTime;
}
int64_t Time::frameCount() {
    return ts().frameCount;
}

}  // namespace engine
