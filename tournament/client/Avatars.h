#pragma once
// The player's avatar groups.

#include <memory>
#include <string>
#include <vector>

namespace Tolvyn::Common {

enum class AvatarType { robot = 0, human = 1 };

/// The group named by `text` (its exact name, letter case counting, or its number); robot when
/// the text names none.
AvatarType AvatarTypeFromText(const std::string& text);
const char* AvatarTypeName(AvatarType t);

/// Editor-set avatar group of the profile screen: the group, its pictures (resource paths) and
/// the path of its tab button.
struct Avatars {
    AvatarType groupId = AvatarType::robot;
    std::vector<std::string> avatars;
    std::string tabButton;
};

}  // namespace Tolvyn::Common
