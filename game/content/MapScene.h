#pragma once
// The eight map scenes: "Sezon_{s}_RallyMap" (the seven rally levels of season s) and
// "Sezon_{s}_DriftMap" (its drift level). Each holds the player's car rig with its race
// components and interface, the weather table, the record of every level of the game, the
// objects of the level being played (track, route, co-driver triggers, finish, drift guide;
// shown by the set-up) and the LevelManager that sets it up. The level played is the stored
// selection's, whichever map scene is loaded.

#include <string>
#include <vector>

namespace game::content {

struct MapSceneInfo {
    std::string name;
    int buildIndex;
    int season;  // 1..4
    bool drift;
};

/// The map scenes with their build indices (2..9).
const std::vector<MapSceneInfo>& mapScenes();

/// Builds the objects of a map scene into the scene being loaded.
void buildMapScene();

/// Co-driver speed limits (km/h) by call code 0..13.
const std::vector<int>& coDriverBrakeLimits();

}  // namespace game::content
