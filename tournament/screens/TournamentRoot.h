#pragma once
// The tournament interface root of a game: the object that carries TolvynSDKParams (so the
// client's credentials, log level and service address come from the settings), an overlay canvas
// over the game's own interface under which every tournament screen is built, kept across scene
// loads. Creating it installs the screens. Create it before the first scene, so the tournament
// link finds the credentials when it starts the client.

#include "tournament/client/TolvynSettings.h"

namespace engine {
class GameObject;
}

namespace Tolvyn::Tourney::UI {

/// Sorting order of the tournament canvas: over the game's canvases.
inline constexpr int kTournamentCanvasOrder = 100;

engine::GameObject* CreateTournamentRoot(const Tolvyn::Common::TolvynSettings& settings);

}  // namespace Tolvyn::Tourney::UI
