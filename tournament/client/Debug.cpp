/*
 * Filters log lines by kind and passes the rest to the platform log. The level is an exact choice,
 * not a threshold: Warning lets warnings through but not errors, and All lets every kind through.
 */
#include "tournament/client/Debug.h"

#include "platform/core/Log.h"

namespace Tolvyn::Common {

namespace {
bool lets(::Tolvyn::Common::LogLevel kind) {
    return Debug::LogLevel == kind || Debug::LogLevel == ::Tolvyn::Common::LogLevel::All;
}
}  // namespace

// The names stand in the order of the enum's values, as the index is cast: "Warning" and "2" both
// give 2. Case counts, and on failure `out` is left untouched.
bool ParseLogLevel(const std::string& text, ::Tolvyn::Common::LogLevel& out) {
    static const char* names[] = {"Debug", "Info", "Warning", "Error", "All", "None"};
    for (int i = 0; i < 6; ++i) {
        if (text == names[i] || text == std::to_string(i)) {
            out = static_cast<::Tolvyn::Common::LogLevel>(i);
            return true;
        }
    }
    return false;
}

bool Debug::DebugEnabled() {
    return lets(::Tolvyn::Common::LogLevel::Debug);
}

void Debug::Log(const std::string& message, const engine::Object*) {
    if (lets(::Tolvyn::Common::LogLevel::Debug)) engine::Log::Info(message);
}
void Debug::LogInfo(const std::string& message) {
    if (lets(::Tolvyn::Common::LogLevel::Info)) engine::Log::Info(message);
}
void Debug::LogWarning(const std::string& message, const engine::Object*) {
    if (lets(::Tolvyn::Common::LogLevel::Warning)) engine::Log::Warning(message);
}
void Debug::LogError(const std::string& message) {
    if (lets(::Tolvyn::Common::LogLevel::Error)) engine::Log::Error(message);
}
void Debug::LogMessage(const std::string& message) {
    engine::Log::Info(message);
}
void Debug::LogFormat(const std::string& format, const std::string& arg) {
    std::string out = format;
    // Searching resumes after the inserted text, so an argument that itself contains "{0}" cannot
    // loop forever.
    for (size_t pos = out.find("{0}"); pos != std::string::npos; pos = out.find("{0}", pos + arg.size()))
        out.replace(pos, 3, arg);
    engine::Log::Info(out);
}

}  // namespace Tolvyn::Common
