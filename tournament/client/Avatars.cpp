/*
 * Converts avatar groups to and from text; unknown or empty text and any value other than human
 * come out as robot.
 */
#include "tournament/client/Avatars.h"

namespace Tolvyn::Common {

AvatarType AvatarTypeFromText(const std::string& text) {
    if (text == "robot" || text == "0") return AvatarType::robot;
    if (text == "human" || text == "1") return AvatarType::human;
    return AvatarType::robot;
}

const char* AvatarTypeName(AvatarType t) {
    return t == AvatarType::human ? "human" : "robot";
}

}  // namespace Tolvyn::Common
