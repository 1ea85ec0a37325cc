#include "game/frontend/QuitAppplication.h"

#include "game/common/GamePause.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"

namespace game {

void QuitAppplication::ShowPanelAndPause() {
    if (engine::GameObject* panel = SettingPanel.get()) panel->SetActive(true);
    // The settings panel pauses (and later resumes); without one nothing could resume the game.
    GamePause::Request();
}

void QuitAppplication::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) ShowPanelAndPause();
}

void QuitAppplication::OnApplicationPause(bool paused) {
    if (paused) ShowPanelAndPause();
}

}  // namespace game
