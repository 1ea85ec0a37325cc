/*
 * Turns a call trigger entered by the car into a panel animation, a picture, a voice clip and a
 * brake limit. The code read from the trigger indexes the picture, voice and limit lists alike.
 * `newnaviIndex` keeps that code until the next trigger, which shows it as the old call. The final
 * call sets `finishTrigger`, after which further triggers are ignored.
 */
#include "game/driving/navigatorColliderControl.h"

#include "game/driving/DriftRaceController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Animator.h"

namespace game {

namespace {
/// Shows only entry `index` of a picture list.
void showOnly(const std::vector<engine::Ref<engine::GameObject>>& pictures, int index) {
    // An index outside the list matches no entry, so all the pictures are hidden.
    for (size_t i = 0; i < pictures.size(); ++i)
        if (engine::GameObject* p = pictures[i].get()) p->SetActive(static_cast<int>(i) == index);
}
}  // namespace

void navigatorColliderControl::Awake() {
    if (!raceController) raceController = GetComponent<DriftRaceController>();
}

void navigatorColliderControl::OnTriggerEnter(engine::Collider& other) {
    DriftRaceController* rc = raceController.get();
    if ((rc && rc->isFreeRide) || finishTrigger || !other.CompareTag("NavigationObject")) return;
    const naviMini* call = other.GetComponent<naviMini>();
    if (!call) return;

    if (engine::Animator* panel = naviPanel.get()) panel->Play("navigationUiAnim", -1, 0.0f);
    // The old picture must be chosen before `newnaviIndex` is overwritten: code 3 followed by 7
    // shows old 3 and new 7. The first call has no predecessor and only sets the flag.
    if (firstOpen)
        showOnly(oldNaviImage, newnaviIndex);
    else
        firstOpen = true;
    newnaviIndex = call->naviCode;
    showOnly(newNaviImage, newnaviIndex);

    const auto& voices = womanSound ? naviSoundsWoman : naviSounds;
    if (engine::AudioSource* src = naviSources.get())
        if (newnaviIndex >= 0 && newnaviIndex < static_cast<int>(voices.size()) &&
            voices[static_cast<size_t>(newnaviIndex)])
            src->PlayOneShot(voices[static_cast<size_t>(newnaviIndex)]);

    if (newnaviIndex == kFinalCall) finishTrigger = true;

    if (rc) {
        rc->timerCheck = false;
        // A code without an entry in the list leaves the previous `brakeLimit` in force.
        if (newnaviIndex >= 0 && newnaviIndex < static_cast<int>(brakeLimits.size()))
            rc->brakeLimit = brakeLimits[static_cast<size_t>(newnaviIndex)];
    }
}

}  // namespace game
