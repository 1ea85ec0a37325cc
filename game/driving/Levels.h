#pragma once
// One level record of a map scene's LevelManager (indexed by "selectedLevel"), and the level
// weather names.

#include "platform/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

class waypointPath;

/// Weather of a level.
enum class lvlWeather {
    sunny1 = 0,
    sunny2 = 1,
    foggy1 = 2,
    foggy2 = 3,
    cloudy1 = 4,
    sunset1 = 5,
    sunny3 = 6
};

/// Index into the weather table of the scene (`weatherManager.weatherMode`) for a weather name.
int weatherTableIndex(lvlWeather w);

struct Levels {
    lvlWeather levelWeather = lvlWeather::sunny1;
    bool isDriftMode = false;
    float driftTime = 0.0f;
    engine::Ref<engine::GameObject> map;
    engine::Ref<engine::GameObject> levelStartObj;  // child 1 is hidden in free ride
    engine::Ref<engine::GameObject> spawnPoint;
    engine::Ref<waypointPath> wpoint;
    int startPoint = 0;
    int finishPoint = 0;  // checkpoints of the rally
    int timeBoardShowCount = 0;
    float levelTime = 0.0f;  // reference value of the rivals
    bool wrongWayPoint = false;
    engine::Ref<engine::GameObject> navgationColliders;
    engine::Ref<engine::GameObject> skyFake;  // optional
};

}  // namespace game
