/*
 * Keeps one pointer to the current panel, without owning it, so Request reaches whichever
 * registered last.
 */
#include "game/common/GamePause.h"

namespace game {

namespace {
GamePause*& registered() {
    static GamePause* panel = nullptr;
    return panel;
}
}  // namespace

GamePause::~GamePause() {
    unregisterPause();
}

GamePause* GamePause::current() {
    return registered();
}

void GamePause::Request() {
    if (GamePause* p = registered()) p->pauseGame();
}

void GamePause::registerPause() {
    registered() = this;
}

void GamePause::unregisterPause() {
    // A panel that was already replaced leaves its successor registered.
    if (registered() == this) registered() = nullptr;
}

}  // namespace game
