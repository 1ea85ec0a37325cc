#pragma once
// The tournament client's logging facade. Every line goes to the platform log (engine::Log), on
// the game thread. `LogLevel` picks which kind of line is written; LogMessage and LogFormat
// lines are always written.

#include <sstream>
#include <string>

#include "tournament/client/LogLevel.h"

namespace engine {
class Object;
}

namespace Tolvyn::Common {

class Debug {
public:
    /// Starts as None; set from TolvynSDKParams when that component is created.
    static inline ::Tolvyn::Common::LogLevel LogLevel = ::Tolvyn::Common::LogLevel::None;

    static void Log(const std::string& message, const engine::Object* context = nullptr);
    static void LogInfo(const std::string& message);
    static void LogWarning(const std::string& message, const engine::Object* context = nullptr);
    static void LogError(const std::string& message);
    static void LogMessage(const std::string& message);
    /// The format with "{0}" replaced by the argument's text.
    static void LogFormat(const std::string& format, const std::string& arg);
    template <class T>
    static void LogFormat(const std::string& format, const T& arg) {
        std::ostringstream s;
        s << arg;
        LogFormat(format, s.str());
    }

    /// Whether a `Log` (debug) line would be written; lets callers skip building costly lines.
    static bool DebugEnabled();
};

}  // namespace Tolvyn::Common
