#pragma once
// In the map scenes: the device back key (escape) and the application going to the background
// show the settings panel and pause the game through it (time scale 0 and silence, until the
// panel resumes).

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

class QuitAppplication : public engine::Component {
public:
    engine::Ref<engine::GameObject> SettingPanel;

    /// Shows the settings panel and pauses.
    void ShowPanelAndPause();

    void Update() override;
    void OnApplicationPause(bool paused) override;
};

}  // namespace game
