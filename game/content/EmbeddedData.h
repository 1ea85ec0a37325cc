#pragma once
// The data files compiled into the program (generated from assets/ at configure time).

namespace game::content {

const char* embeddedLevelsJson();
const char* embeddedCarsJson();

}  // namespace game::content
