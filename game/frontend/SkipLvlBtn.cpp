/*
 * Checks the stored free-ride flag on each enable and, when it is 1, deactivates its own object.
 */
#include "game/frontend/SkipLvlBtn.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"

namespace game {

void SkipLvlBtn::OnEnable() {
    if (Stored::GetInt(PrefKeys::kIsFreeRide) == 1) gameObject()->SetActive(false);
}

}  // namespace game
