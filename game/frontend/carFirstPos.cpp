/*
 * Copies the local position once, in Awake; later moves leave firstPos unchanged.
 */
#include "game/frontend/carFirstPos.h"

#include "platform/core/Transform.h"

namespace game {

void carFirstPos::Awake() {
    firstPos = transform()->localPosition();
}

}  // namespace game
