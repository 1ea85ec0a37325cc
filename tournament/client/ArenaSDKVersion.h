#pragma once
// The version of the tournament client: the string the facade logs when it starts and the client
// reports when it signs in, its number and its key.

#include <string>

namespace Tolvyn::Common {

struct ArenaSDKVersion {
    static inline const std::string VersionString = "2.2.7";
    static constexpr int VersionInt = 4114;
    static inline const std::string VersionKey = "0106";
};

}  // namespace Tolvyn::Common
