/*
 * Builds stored-value keys by joining fixed text with numbers or a timer name; changing any piece
 * would leave values saved under the old key unread.
 */
#include "game/common/PrefKeys.h"

namespace game::PrefKeys {

std::string carSkin(int car, int skin) {
    return "car" + std::to_string(car) + "skin" + std::to_string(skin);
}
std::string carSkinPrice(int car, int skin) {
    return carSkin(car, skin) + "price";
}
std::string seasonLevel(int season) {
    // Season 5, for example, gives an empty key.
    if (season < 1 || season > 4) return {};
    return "Season" + std::to_string(season) + "Level";
}
std::string targetTime(const std::string& timerCar) {
    return "targetTime" + timerCar;
}
std::string rewardTimerClass(const std::string& timerCar) {
    return "RewardTimerClass" + timerCar;
}
std::string notificationSet(const std::string& timerCar) {
    return "notification set" + timerCar;
}

}  // namespace game::PrefKeys
