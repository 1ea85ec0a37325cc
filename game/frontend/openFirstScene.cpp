/*
 * Prepares the stored values at start-up, schedules the garage load and counts the start in the
 * rate key. The tutorial choices go straight to preferences, and the test drive also begins an
 * asynchronous scene load whose handle Update polls to show progress.
 */
#include "game/frontend/openFirstScene.h"

#include <cmath>

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/frontend/carSelectButton.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace game {

using engine::PlayerPrefs;

void openFirstScene::writeStartValues() {
    PlayerPrefs::SetInt(PrefKeys::carSkin(0, 0), 2);
    PlayerPrefs::SetInt(PrefKeys::kCar, 0);
    PlayerPrefs::SetInt(PrefKeys::kSkin, 0);
    PlayerPrefs::SetInt(PrefKeys::kLastLevel, 0);
    PlayerPrefs::SetInt(PrefKeys::kFirstOpen, 1);
}

void openFirstScene::Awake() {
    writeStartValues();
    if (Stored::GetInt(PrefKeys::kFirstOpen) == 1) {
        Invoke(
            "garage", [] { engine::SceneManager::LoadScene(1); }, kGarageDelay);
    } else if (tutoPanel) {
        tutoPanel->SetActive(true);
    }
    PlayerPrefs::SetInt(PrefKeys::kRate, Stored::GetInt(PrefKeys::kRate) + 1);
}

// This and the next three handlers store the index as passed, using the settings panel's
// numbering; for controls, 2 is tilt.
void openFirstScene::controlSelectTutorial(int no) {
    PlayerPrefs::SetInt(PrefKeys::kControlsSettings, no);
}
void openFirstScene::cameraSelectTutorial(int no) {
    PlayerPrefs::SetInt(PrefKeys::kCameraSettings, no);
}
void openFirstScene::copilotSelectTutorial(int no) {
    PlayerPrefs::SetInt(PrefKeys::kCopilotSettings, no);
}
void openFirstScene::brakeAssistSelectTutorial(int no) {
    PlayerPrefs::SetInt(PrefKeys::kAutoBrakeSettings, no);
}

void openFirstScene::testCarSelectTutorial(int no) {
    // Pairs of zero-based car and skin: choice 1 selects car 15, skin 4. Any index outside 0 to 2
    // returns before anything is stored.
    static const int cars[3][2] = {{14, 0}, {15, 4}, {17, 3}};
    if (no < 0 || no > 2) return;
    carSelectButton::selectStored(cars[no][0], cars[no][1]);
    PlayerPrefs::SetInt(PrefKeys::kQualtySettings, 1);
    PlayerPrefs::SetInt(PrefKeys::kSensitivitySettings, 1);
    // Zero-based like the value levelButton::play() stores, so 8 means level id 9.
    PlayerPrefs::SetInt(PrefKeys::kSelectedLevel, 8);
    loading_ = engine::SceneManager::LoadSceneAsync("Sezon_2_RallyMap");
}

void openFirstScene::Update() {
    // Before a test drive there is no handle, and once loading is done the last text stays. The
    // percentage is truncated: 0.456 shows as 45%.
    if (!loading_ || loading_->isDone()) return;
    if (m_Text)
        m_Text->setText(
            "Loading progress: " + std::to_string(static_cast<int>(loading_->progress() * 100.0f)) + "%");
}

}  // namespace game
