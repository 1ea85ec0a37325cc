#pragma once
// The game's pause as the parts that cannot see the settings and pause panel reach it: the race
// controller pauses the game when the application is sent to the background. The panel
// (`gameSettings`) implements it and registers itself while it lives; without a registered
// panel nothing pauses.
//
// Game thread only.

namespace game {

class GamePause {
public:
    /// The registered panel (null without one).
    static GamePause* current();
    /// Pauses the game through the registered panel; does nothing without one.
    static void Request();

    /// Time scale 0 and silence until the panel resumes the game.
    virtual void pauseGame() = 0;

protected:
    GamePause() = default;
    virtual ~GamePause();
    /// Registers this panel as the current one (replacing any other).
    void registerPause();
    /// Forgets this panel when it is the current one.
    void unregisterPause();
};

}  // namespace game
