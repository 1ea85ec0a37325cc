#pragma once
// The engine log. Every game-side diagnostic line goes through here; the whole log can be
// switched off (`Log::setEnabled(false)`), and tests can capture lines with a sink.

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

    /// When off, nothing is written to any sink.
    static void setEnabled(bool on);
    static bool enabled();

    /// Replaces the sink (the default writes to standard error). Returns the previous one.
    static Sink setSink(Sink sink);
    /// Also appends every line to this file (empty path: no file).
    static void setFile(const std::string& path);

private:
    static void write(LogType type, const std::string& message);
};

}  // namespace engine
