#pragma once

#include <string>

namespace Tolvyn::Common {

/// Which lines of the tournament client reach the platform log. Not a threshold: each of the
/// first four lets exactly one kind of line through.
enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, All = 4, None = 5 };

/// "Debug", "Info", ... or the number; false when the text names no level.
bool ParseLogLevel(const std::string& text, LogLevel& out);

}  // namespace Tolvyn::Common
