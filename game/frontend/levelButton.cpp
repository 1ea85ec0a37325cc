/*
 * Runs the garage's level strip: list buttons work out what is unlocked, and the play button turns
 * the strip's position, clicks and arrows into a selected id and then a scene load. The two roles
 * meet in the static LastUnlockedLvl, which list buttons raise in Awake and the play button reads
 * half a second after its Start. From then on Update watches which button lies under the frame,
 * while closeTrigger briefly holds off frame and arrow changes after a click.
 */
#include "game/frontend/levelButton.h"

#include <algorithm>
#include <cmath>

#include "game/common/LevelProgress.h"
#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/frontend/LevelSelector.h"
#include "game/frontend/LoadTheLevel.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

using engine::PlayerPrefs;

int levelButton::LastUnlockedLvl = 0;

// Spreads the single old progress value over the season keys: seasons below it get their last
// value (7, 15, 23), its own season gets the value itself, and later seasons are not written. A
// stored 12 gives season 1 = 7 and season 2 = 12. The flag is set before the key check, so an
// install without the old key is marked done too.
void levelButton::migrateOnce() {
    if (Stored::GetInt(PrefKeys::kOneTimeOnly, 0) != 0) return;
    PlayerPrefs::SetInt(PrefKeys::kOneTimeOnly, 1);
    if (!PlayerPrefs::HasKey(PrefKeys::kLastLevel)) return;
    const int L = Stored::GetInt(PrefKeys::kLastLevel);
    if (L <= 7) {
        PlayerPrefs::SetInt(PrefKeys::kSeason1Level, L);
    } else if (L <= 15) {
        PlayerPrefs::SetInt(PrefKeys::kSeason1Level, 7);
        PlayerPrefs::SetInt(PrefKeys::kSeason2Level, L);
    } else if (L <= 23) {
        PlayerPrefs::SetInt(PrefKeys::kSeason1Level, 7);
        PlayerPrefs::SetInt(PrefKeys::kSeason2Level, 15);
        PlayerPrefs::SetInt(PrefKeys::kSeason3Level, L);
    } else {
        PlayerPrefs::SetInt(PrefKeys::kSeason1Level, 7);
        PlayerPrefs::SetInt(PrefKeys::kSeason2Level, 15);
        PlayerPrefs::SetInt(PrefKeys::kSeason3Level, 23);
        PlayerPrefs::SetInt(PrefKeys::kSeason4Level, L);
    }
}

// The stored value must lie inside the season's band as well as be high enough. A stored 12 admits
// ids of its season up to 13, one past the stored value; an id without a season is refused.
bool levelButton::unlockedByProgress(int id) {
    const int s = LevelProgress::seasonOfId(id);
    if (s == 0) return false;
    const int stored = Stored::GetInt(PrefKeys::seasonLevel(s));
    return LevelProgress::inSeasonBand(s, stored) && id - 1 <= stored;
}

void levelButton::Awake() {
    migrateOnce();
    if (isPlayButton) return;
    const int s = LevelProgress::seasonOfId(lvlId);
    if (s == 0) return;
    const int stored = Stored::GetInt(PrefKeys::seasonLevel(s));
    if (!LevelProgress::inSeasonBand(s, stored)) return;  // a value outside the band leaves it untouched
    if (lvlId - 1 <= stored) {
        lastLevel = lvlId - 1;
        if (auto* img = GetComponent<engine::Image>()) img->setColor(lastLevelColor);
        if (transform()->childCount() > 0)
            if (auto* txt = transform()->GetChild(0)->GetComponent<engine::Text>())
                txt->setColor(lastLevelColor);
        // Taking the maximum makes the result independent of the order in which the buttons wake.
        LastUnlockedLvl = std::max(LastUnlockedLvl, lastLevel);
    } else if (LevelSelector::Instance) {
        // Despite its name, this list receives ids that are still locked; selectable() turns down
        // ids found in it.
        LevelSelector::Instance->UnlockedLvls.push_back(lvlId);
    }
}

void levelButton::Start() {
    if (!isPlayButton) return;
    if (stripButtons.empty() && levelsPanel) {
        for (engine::Transform* child : levelsPanel->transform()->children())
            if (auto* b = child->GetComponent<levelButton>(); b && !b->isPlayButton)
                stripButtons.push_back(b);
    }
    StartCoroutine(settleAfterBuild());
}

engine::Routine levelButton::settleAfterBuild() {
    co_await engine::WaitForSeconds{0.5};
    lastLevel = LastUnlockedLvl;
    // With LastUnlockedLvl 12 the strip goes to x = -960, which puts id 13 under the frame;
    // levelSelect(13) then passes its own check because lastLevel is already 12.
    if (levelsPanel)
        levelsPanel->setAnchoredPosition({-kButtonSpacing * static_cast<float>(LastUnlockedLvl), kStripY});
    levelSelect(lastLevel + 1);
    // Recorded before Update is let in, so the button already under the frame does not count as a
    // new entry.
    lastUnderFrame_ = buttonUnderFrame();
    settled_ = true;
}

void levelButton::playSound() {
    if (audSources) audSources->Play();
}

void levelButton::clearCloseTriggerLater() {
    // Dropping the earlier timer gives the newest click its full 0.2 s of hold.
    CancelInvoke("closeTrigger");
    closeTrigger = true;
    Invoke(
        "closeTrigger", [this] { closeTrigger = false; }, 0.2);
}

void levelButton::levelSelect(int clickedLvl) {
    // Cleared ahead of the check, so even a refused click ends free ride.
    PlayerPrefs::SetInt(PrefKeys::kIsFreeRide, 0);
    if (!isPlayButton || clickedLvl > lastLevel + 1) return;
    lvlId = clickedLvl;
    if (selectedLevelTxt) selectedLevelTxt->setText(std::to_string(lvlId));
    clearCloseTriggerLater();
    playSound();
}

bool levelButton::selectable(const levelButton& b) const {
    const bool locked = LevelSelector::Instance && LevelSelector::Instance->contains(b.lvlId);
    return !locked && b.lvlId <= lastLevel + 1;
}

void levelButton::frameEnter(levelButton& other) {
    if (!isPlayButton || other.isPlayButton) return;
    if (selectable(other)) {
        // A new selection waits for closeTrigger; hiding the frame over a locked button does not.
        if (closeTrigger) return;
        lvlId = other.lvlId;
        if (selectedLevelImg) selectedLevelImg->gameObject()->SetActive(true);
        if (selectedLevelTxt) {
            selectedLevelTxt->gameObject()->SetActive(true);
            selectedLevelTxt->setText(std::to_string(lvlId));
        }
        if (frameImage) frameImage->gameObject()->SetActive(true);
        if (audSources) {
            audSources->Stop();
            audSources->Play();
        }
    } else {
        if (selectedLevelImg) selectedLevelImg->gameObject()->SetActive(false);
        if (selectedLevelTxt) selectedLevelTxt->gameObject()->SetActive(false);
        if (frameImage) frameImage->gameObject()->SetActive(false);
    }
}

levelButton* levelButton::buttonUnderFrame() const {
    if (!levelsPanel) return nullptr;
    // The strip rests at x = -spacing * (id - 1) with button `id` under the frame.
    const float x = levelsPanel->anchoredPosition().x;
    // x = -960 gives 12 + 1 = 13. Rounding hands over to the neighbouring id halfway, 40 units
    // from rest.
    const int id = static_cast<int>(std::lround(-x / kButtonSpacing)) + 1;
    for (const auto& b : stripButtons)
        if (b && b->lvlId == id) return b.get();
    return nullptr;
}

void levelButton::Update() {
    if (!isPlayButton || !settled_) return;
    levelButton* under = buttonUnderFrame();
    if (under && under != lastUnderFrame_.get()) frameEnter(*under);
    // Stored even when null, so a button that leaves the frame and returns counts as entering
    // again.
    lastUnderFrame_ = under;
}

void levelButton::rightArrow() {
    if (lvlId + 1 <= levelCount[1] && lvlId + 1 <= lastLevel + 1 && !closeTrigger) {
        lvlId += 1;
        playSound();
    }
}

void levelButton::leftArrow() {
    if (lvlId - 1 >= levelCount[0] && !closeTrigger) {
        lvlId -= 1;
        playSound();
    }
}

void levelButton::play() {
    selectedCarOpen::carrySelectedModel();
    // The stored level is zero-based: id 13 is saved as 12.
    PlayerPrefs::SetInt(PrefKeys::kSelectedLevel, lvlId - 1);
    if (LevelProgress::isDriftLevelId(lvlId)) {
        if (driftTutorialPanel) driftTutorialPanel->SetActive(true);
        // The game stands still behind the panel until timescaleReset() restores the scale and
        // loads the scene.
        engine::Time::setTimeScale(0.0f);
        return;
    }
    loadLevelScene();
}

void levelButton::freeRidePlay(int clickedLvl) {
    PlayerPrefs::SetInt(PrefKeys::kIsFreeRide, 1);
    lvlId = clickedLvl;
    play();
}

void levelButton::timescaleReset() {
    if (TourneyManager::inTournamentRun() && LoadTheLevel::ins) lvlId = LoadTheLevel::ins->lvlId;
    engine::Time::setTimeScale(1.0f);
    loadLevelScene();
}

void levelButton::loadLevelScene() {
    const std::string scene = LevelProgress::mapSceneForId(lvlId);
    if (!scene.empty()) engine::SceneManager::LoadScene(scene);
}

}  // namespace game
