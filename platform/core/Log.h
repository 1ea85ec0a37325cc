#pragma once
// The engine log. Every diagnostic line goes through here, to standard error (or the sink that
// replaces it) and to the log file when one is set. Informational lines can be switched off
// (`Log::setEnabled(false)`); warnings, errors and exceptions are always written. Tests can
// capture lines with a sink.

#include <exception>
#include <functional>
#include <string>

namespace engine {

enum class LogType { Info, Warning, Error, Exception };

class Log {
public:
    using Sink = std::function<void(LogType, const std::string&)>;

    static void Info(const std::string& message);
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
    static void Exception(const std::exception& e, const std::string& where = {});

    /// When off, informational lines are dropped; warnings, errors and exceptions still go out.
    static void setEnabled(bool on);
    /// True while informational lines are written.
    static bool enabled();

    /// Replaces the sink (the default writes to standard error). Returns the previous one.
    static Sink setSink(Sink sink);
    /// Also appends every line to this file (empty path: no file).
    static void setFile(const std::string& path);

private:
    static void write(LogType type, const std::string& message);
};

}  // namespace engine
