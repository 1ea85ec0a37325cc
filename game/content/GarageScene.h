#pragma once
// The garage (build index 1): the car on its turntable, the car-and-skin list, the purchase and
// unlock panels, the level strip with its play frame, the tournament entry and the level loader
// of the tournament hook-up.

namespace game::content {

void buildGarageScene();
/// Build index 0: the start-up scene.
void buildStartupScene();

}  // namespace game::content
