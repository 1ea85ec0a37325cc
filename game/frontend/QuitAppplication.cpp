#include "game/frontend/QuitAppplication.h"

#include "game/common/GameLog.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"

namespace game {

void QuitAppplication::ShowPanelAndPause() {
    if (engine::GameObject* panel = SettingPanel.get()) panel->SetActive(true);
    engine::Time::setTimeScale(0.0f);
    engine::AudioListener::setVolume(0.0f);
    GameLog::Info("Pause calling");
}

void QuitAppplication::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) ShowPanelAndPause();
}

void QuitAppplication::OnApplicationPause(bool paused) {
    if (paused) ShowPanelAndPause();
}

}  // namespace game
