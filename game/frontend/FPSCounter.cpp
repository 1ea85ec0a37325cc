/*
 * Each frame adds to a counter that is turned into a frame rate every half second of real time,
 * shown on the text and passed on as a sample. Samples that pass the conditions add up until a
 * full set is judged, which may move the quality level one step and restart the sum.
 */
#include "game/frontend/FPSCounter.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/frontend/gameSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace game {

std::string FPSCounter::displayText(int fps) {
    std::string text = display;
    return text.replace(text.find("{0}"), 3, std::to_string(fps));
}

void FPSCounter::Awake() {
    m_FpsNextPeriod = engine::Time::realtimeSinceStartup() + fpsMeasurePeriod;
    if (!m_Text) m_Text = GetComponent<engine::Text>();
}

void FPSCounter::Update() {
    m_FpsAccumulator += 1;
    if (engine::Time::realtimeSinceStartup() <= m_FpsNextPeriod) return;
    // Twenty frames in the half second give 20 / 0.5 = 40 FPS, so a sample is an even number.
    const int fps = static_cast<int>(m_FpsAccumulator / fpsMeasurePeriod);
    m_FpsAccumulator = 0;
    // The end moves on from the previous end, not from now. After a long stall the next frames
    // each close a sample of one frame, 2 FPS, which the minimum keeps out of the sum.
    m_FpsNextPeriod += fpsMeasurePeriod;
    m_CurrentFps = fps;
    if (engine::Text* t = m_Text.get()) t->setText(displayText(fps));
    takeSample(fps);
}

bool FPSCounter::usable(int fps) const {
    const gameSettings* panel = gameSttngs.get();
    return Stored::GetInt(PrefKeys::kAutoQualtySettings) == 0 && panel && panel->inMapScene() &&
           engine::Time::timeScale() == 1.0f && panel->autoQualty && fps >= kMinimumFps;
}

void FPSCounter::takeSample(int fps) {
    if (!usable(fps)) return;
    fpsAvarage += fps;
    fpsRecSec += 1;
    if (fpsRecSec >= kSamplesPerDecision) decide();
}

void FPSCounter::decide() {
    const int sum = fpsAvarage;
    // Cleared before the choice, so the early returns below also start a fresh set.
    fpsAvarage = 0;
    fpsRecSec = 0;
    const int quality = Stored::GetInt(PrefKeys::kQualtySettings);
    int next = quality;
    if (sum <= kLowerAtOrBelow) {
        if (quality == 2) {
            next = 1;
            engine::PlayerPrefs::SetInt(PrefKeys::kHighQualtyFail, 1);
        } else if (quality == 1) {
            next = 0;
            engine::PlayerPrefs::SetInt(PrefKeys::kMediumQualtyFail, 1);
        }
    } else if (sum >= kRaiseAtOrAbove) {
        if (quality == 0 && Stored::GetInt(PrefKeys::kMediumQualtyFail) == 0)
            next = 1;
        else if (quality == 1 && Stored::GetInt(PrefKeys::kHighQualtyFail) == 0)
            next = 2;
    }
    if (next == quality) return;
    gameSettings* panel = gameSttngs.get();
    if (!panel) return;
    panel->switchOn(panel->qualtyToggle, next);
    if (engine::GameObject* alert = alertText.get()) {
        // Switching off first makes the activation a real change even while the alert is still
        // showing.
        alert->SetActive(false);
        alert->SetActive(true);
    }
}

}  // namespace game
