#pragma once
// The game's pass-through to the run's recording: start, add a sample (keyed by the elapsed
// time), stop. It listens to the replay player's data and stop events and does nothing with them
// (this game records only the start and the end of a run).

#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace game {

class GameReplaySystem : public engine::Component {
public:
    void StartRecording(const std::map<std::string, std::string>& gameData);
    void AddNewData(const std::string& data);
    void StopRecording();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventToken dataToken_ = 0, stopToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace game
