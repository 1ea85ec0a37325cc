#pragma once
// Masks the values of "appsecret", "token" and "refresh_token" in a text before it goes into a
// log line: `"token":"abc"` becomes `"token":"****"`, also inside escaped JSON text. The rest of
// the text is kept as it is.

#include <string>

namespace Tolvyn::Common {

inline constexpr const char* kSecretMask = "****";

std::string MaskSecrets(const std::string& text);

}  // namespace Tolvyn::Common
