#pragma once
// Level set-up in a map scene: at creation it takes the record of "selectedLevel" and sets up
// the route, the clock, the spawn point, the co-driver triggers, the drift flag and the weather;
// when the race begins (`modeSelect`, called by the start countdown) it applies the driving
// parameters of a drift or a rally level.

#include <vector>

#include "game/driving/Levels.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/vehicle/ICarController.h"

namespace engine {
class GameObject;
}

namespace game {

class DriftRaceController;
class weatherManager;

class LevelManager : public engine::Component {
public:
    std::vector<Levels> level;  // indexed by "selectedLevel"
    int levelNo = 0;
    engine::Ref<engine::GameObject> tutorialFinish;
    engine::Ref<DriftRaceController> raceController;             // the player's race controller
    engine::Ref<engine::vehicle::ICarController> carController;  // the player's car
    engine::Ref<weatherManager> weatherMgr;

    /// The race begins: driving parameters of the level.
    void modeSelect();

    void Awake() override;

    /// Index of the weather table for the record's weather (see weatherTableIndex).
    static int weatherIndexFor(const Levels& r);

private:
    bool isFreeRide() const;
    bool setUp_ = false;
};

}  // namespace game
