#pragma once
// The player's profile as the screens show it; filled from every successful authentication.

#include <memory>
#include <string>

#include "tournament/client/Avatars.h"
#include "tournament/client/SingletonHolder.h"

namespace Tolvyn::Common {

class CommonUserData : public SingletonHolder<CommonUserData> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Common.CommonUserData";

    std::string userName;
    std::string MyAvatarURL;
    AvatarType AvatarGroup = AvatarType::robot;
    int AvatarIndex = 1;
    std::shared_ptr<std::string> avatarSprite;  // picture bytes, filled by the screens
};

}  // namespace Tolvyn::Common
